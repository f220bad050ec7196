// Nothing is allocated per frame: once a scene has set itself up, its passes
// (and the recorder around them) run on memory that already exists.
#include <gtest/gtest.h>

#include <vector>

#include "driver/demo.h"
#include "platform/machine.h"
#include "platform/offline/recorder.h"
#include "support/allocation_counter.h"
#include "video/screen.h"

namespace {

struct FrameMark {
    int scene;
    std::uint64_t allocations;  // allocations made before this refresh was shown
};

// Remembers, for every refresh, how many allocations the program had made by then.
class CountingSink final : public platform::FrameSink {
  public:
    explicit CountingSink(std::vector<FrameMark>& marks) : marks_(marks) {}
    std::string begin() override { return ""; }
    void frame(std::uint64_t, const video::Block&, const video::Palette&,
               const platform::Refresh& info) override {
        if (marks_.size() < marks_.capacity())
            marks_.push_back({info.scene, testing_support::allocationCount()});
    }
    void audio(std::span<const std::int16_t>) override {}
    void finish(bool) override {}
    std::string error() const override { return ""; }

  private:
    std::vector<FrameMark>& marks_;
};

TEST(FrameAllocations, NoSceneAllocatesOnceItsLoopIsRunning) {
    std::vector<FrameMark> marks;
    marks.reserve(8000);
    platform::Recorder recorder(std::make_unique<CountingSink>(marks), 0, false);
    const platform::Machine saved = platform::machine;
    platform::machine = {&recorder.display(), &recorder.sound(), &recorder.clock()};
    ASSERT_EQ(driver::runDemo(), 0);
    platform::machine = saved;
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;

    // A scene's first refreshes may still see its set-up; after that, none may allocate.
    constexpr std::size_t settling = 3;
    std::size_t sceneStart = 0;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        if (marks[i].scene != marks[i - 1].scene) sceneStart = i;
        if (i < sceneStart + settling) continue;
        EXPECT_EQ(marks[i].allocations, marks[i - 1].allocations)
            << "refresh " << i << " of scene " << marks[i].scene;
        if (HasFailure()) break;
    }
}

}  // namespace
