// One recorded run of a 3D scene for its tests: the song brought to the scene's
// entry position without drawing, the scene run on the recorder, and the refreshes
// of each pass found in the timeline.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/frame_clock.h"
#include "render3d/geometry.h"
#include "scenes/scene_frames.h"

namespace object_scene_run {

using scene_frames::InProcessRecording;
using scene_frames::ShownFrame;

/// Waits refresh by refresh, outside any scene, until the song reaches position;
/// the recorder gives every wait one refresh, so the song is where a full run would be.
inline void skipTo(std::uint16_t position) {
    driver::enterScene(0);
    while (driver::waitFrame().position < position) {
    }
}

/// A recording of one scene, entered as the song reaches its position. Pass n of
/// the scene's loop (from 1) waits at entry + n; entry is the set-up's wait.
class SceneRun {
  public:
    template <typename RunScene>
    SceneRun(int scene, std::uint16_t entryPosition, RunScene run)
        : scene_(scene),
          rec_(std::make_unique<InProcessRecording>(
              [scene](std::uint64_t, const platform::Refresh& info) {
                  return info.scene == scene;
              })) {
        rec_->setUp();
        skipTo(entryPosition);
        render3d::initGeometry();
        entry_ = rec_->timeline.size();
        driver::enterScene(scene);
        run();
        passes_ = static_cast<int>(rec_->timeline.size() - entry_) - 1;
    }

    InProcessRecording& rec() { return *rec_; }
    /// The passes of the loop; the last one saw the end position.
    int passes() const { return passes_; }
    std::uint64_t entry() const { return entry_; }
    /// What the wait at entry + n reported (n = 0: the set-up's wait).
    const platform::Refresh& sawAt(int n) const { return rec_->timeline.at(entry_ + n); }
    /// The refresh shown by the wait at entry + n.
    const ShownFrame& shownAt(int n) const { return rec_->kept.at(entry_ + n); }
    int scene() const { return scene_; }

  private:
    int scene_;
    std::unique_ptr<InProcessRecording> rec_;
    std::uint64_t entry_ = 0;
    int passes_ = 0;
};

}  // namespace object_scene_run
