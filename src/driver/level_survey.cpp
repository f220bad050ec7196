// The whole-run survey of the levels. A pass without drawing costs a few
// microseconds, so the six scenes replay in well under a second; the levels a
// refresh shows are those the pass before it left, read as its wait returns.
#include "driver/level_survey.h"

#include <limits>
#include <vector>

#include "driver/frame_clock.h"
#include "driver/scene_table.h"
#include "driver/seek.h"
#include "effects/lookup_tap.h"
#include "render3d/geometry.h"
#include "render3d/mesh_tap.h"
#include "video/display_tap.h"
#include "video/fade.h"

namespace driver {

namespace {

// Notes each refresh the replay reaches with the fade level and the flash (0 if none)
// the pass before it left; nothing is shown while replaying.
class LevelsSeen final : public video::DisplayTap {
  public:
    std::vector<video::RefreshLevels> levels;

    void presented() override {}
    void flashShown(std::int16_t level) override { flash_ = level; }
    void passEnded() override {}
    void refreshShown(const video::Refresh&) override {}
    void refreshReplayed(const video::Refresh& r) override {
        if (r.index < levels.size())
            levels[r.index] = {r.position, r.row, video::fadeLevel, flash_};
        flash_ = 0;
    }

  private:
    std::int16_t flash_ = 0;
};

// The inspector's taps, set aside while the survey replays and put back after it.
struct TapsAside {
    video::DisplayTap* display = video::displayTap;
    render3d::MeshTap* mesh = render3d::meshTap;
    effects::LookupTap* lookup = effects::lookupTap;
    explicit TapsAside(video::DisplayTap& survey) {
        video::displayTap = &survey;
        render3d::meshTap = nullptr;
        effects::lookupTap = nullptr;
    }
    ~TapsAside() {
        video::displayTap = display;
        render3d::meshTap = mesh;
        effects::lookupTap = lookup;
    }
    TapsAside(const TapsAside&) = delete;
    TapsAside& operator=(const TapsAside&) = delete;
};

// A target the survey's replay never reaches: every pass stays undrawn, and the run
// ends where the last scene returns.
constexpr std::uint64_t neverReached = std::numeric_limits<std::uint64_t>::max();

}  // namespace

void surveyLevelsIfWanted() {
    video::LevelSurvey& survey = video::levelSurvey;
    if (!survey.wanted) return;
    survey.wanted = false;
    LevelsSeen seen;
    seen.levels.resize(runRefreshes());
    {
        const TapsAside aside(seen);
        restoreForSeek(0);
        beginReplay(0, neverReached);
        for (const SceneEntry& s : sceneTable) {
            if (s.number == 2) render3d::initGeometry();
            enterScene(s.number);
            sceneBegins(s.number);
            s.run();
        }
    }
    survey.levels = std::move(seen.levels);
}

}  // namespace driver
