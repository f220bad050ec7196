// The inspector's curve of the fade and flash over the whole run, asked for in
// the middle of a run: it holds every refresh of the full recording, its levels
// make the palettes the recording's frames carry, and the run goes on showing and
// playing exactly what the recording has, wherever it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/palette.h"
#include "driver/demo.h"
#include "inspect/capture.h"
#include "platform/machine.h"
#include "support/png_files.h"
#include "support/virtual_sound_clock.h"
#include "support/whole_run_files.h"
#include "video/display_tap.h"
#include "video/fade.h"

namespace {

struct Shown {
    std::vector<std::uint8_t> pixels;
    video::Palette palette;
    platform::Refresh info;
    std::vector<std::int16_t> music;
};

// A viewer who, at each refresh of `asks`, opens the inspector's curve (the levels
// forgotten first, so each ask makes the survey again) with a seek to the refresh
// shown, as the page does, and watches a few refreshes after arriving.
class CurveViewer final : public platform::Display {
  public:
    static constexpr int watched = 3;
    explicit CurveViewer(std::vector<std::uint64_t> asks) : asks_(std::move(asks)) {}

    std::vector<Shown> shown;
    std::vector<std::vector<video::RefreshLevels>> surveys;  // the levels after each ask
    testing_support::VirtualSoundClock soundClock;           // the run's sound device and clock

    std::string open() override { return ""; }
    int close() override { return 0; }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const platform::Refresh& info) override {
        if (asked_ && info.index == asks_[next_ - 1]) {
            asked_ = false;
            following_ = watched + 1;
            surveys.push_back(inspect::runLevels());
        }
        if (following_ > 0) {
            --following_;
            shown.push_back({{frame.begin(), frame.begin() + video::screenBytes},
                             palette,
                             info,
                             soundClock.music()});
        }
        at_ = info.index;
    }
    bool takeViewerInput() override { return !asked_ && following_ == 0 && next_ == asks_.size(); }
    std::optional<platform::Move> moveRequested() override {
        if (asked_ || following_ > 0 || next_ >= asks_.size() || at_ < asks_[next_])
            return std::nullopt;
        video::levelSurvey.levels.clear();
        inspect::wantRunLevels();
        asked_ = true;
        return platform::Move{platform::Move::Unit::to, static_cast<int>(asks_[next_++])};
    }

  private:
    std::vector<std::uint64_t> asks_;
    std::size_t next_ = 0;
    bool asked_ = false;
    int following_ = 0;
    std::uint64_t at_ = 0;
};

using testing_support::wholeRunMusic;
using testing_support::wholeRunTimeline;

testing_support::IndexedImage recorded(std::uint64_t refresh) {
    return testing_support::readIndexedPng(testing_support::wholeRunFrame(refresh));
}

int sceneOf(const std::string& timelineLine) {
    return std::stoi(timelineLine.substr(timelineLine.rfind(',') + 1));
}

class LevelSurvey : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        timeline = new std::vector<std::string>(wholeRunTimeline());
        if (timeline->size() < 6000) return;
        // In the title, before the objects' geometry is first made, and in the twin
        // scene, whose object and tables the survey's later scenes overwrite.
        const auto firstOf = [](int scene) {
            return static_cast<std::uint64_t>(
                std::find_if(timeline->begin(), timeline->end(),
                             [&](const std::string& l) { return sceneOf(l) == scene; }) -
                timeline->begin());
        };
        viewer = new CurveViewer({300, firstOf(4) + 200});
        const platform::Machine saved = platform::machine;
        platform::machine = {viewer, &viewer->soundClock, &viewer->soundClock};
        EXPECT_EQ(driver::runDemo(), 0);
        platform::machine = saved;
    }
    static void TearDownTestSuite() {
        delete viewer;
        delete timeline;
        viewer = nullptr;
        timeline = nullptr;
        video::levelSurvey = {};
    }
    void SetUp() override {
        ASSERT_GT(timeline->size(), 6000u) << "no recorded run in " << VORLA_WHOLE_RUN_DIR;
        ASSERT_EQ(viewer->surveys.size(), 2u) << "both asks arrived";
    }
    static const std::vector<video::RefreshLevels>& levels() { return viewer->surveys[0]; }
    static std::vector<std::string>* timeline;
    static CurveViewer* viewer;
};
std::vector<std::string>* LevelSurvey::timeline = nullptr;
CurveViewer* LevelSurvey::viewer = nullptr;

TEST_F(LevelSurvey, HoldsEveryRefreshOfTheRunAtItsSongPointWhereverItWasAsked) {
    ASSERT_EQ(levels().size(), timeline->size());
    for (std::size_t k = 0; k < levels().size(); ++k) {
        const video::RefreshLevels& l = levels()[k];
        const std::string point = std::to_string(l.position) + "," + std::to_string(l.row) + ",";
        ASSERT_EQ((*timeline)[k].rfind(point, 0), 0u) << "refresh " << k;
        ASSERT_TRUE(l.fade >= 0 && l.fade <= 64 && l.flash >= 0 && l.flash <= 64)
            << "refresh " << k;
        const video::RefreshLevels& again = viewer->surveys[1][k];
        ASSERT_TRUE(again.fade == l.fade && again.flash == l.flash) << "refresh " << k;
    }
}

TEST_F(LevelSurvey, LevelsMakeThePalettesOfTheRecordedFrames) {
    // Where the loaded palette is the base palette faded by the level and then
    // inverted by the flash: the first refresh of each case that the survey says
    // is part way through its ramp.
    struct Case {
        const char* what;
        int scene;
        bool (*inRamp)(const video::RefreshLevels&);
        std::size_t firstByte;  // bytes before it are left as they were
    };
    const Case cases[] = {
        {"greetings fade in", 2, [](const auto& l) { return l.fade > 0 && l.fade < 64; }, 3},
        {"first tunnel fades in", 3, [](const auto& l) { return l.fade > 0 && l.fade < 64; }, 3},
        {"first tunnel's flash", 3, [](const auto& l) { return l.flash == 64; }, 3},
        {"second tunnel's flash decays", 5,
         [](const auto& l) { return l.flash > 0 && l.flash < 48; }, 3},
        {"final object fades in", 6,
         [](const auto& l) { return l.fade > 0 && l.fade < 64 && l.position < 16; }, 0},
        {"final fade follows the row", 6,
         [](const auto& l) { return l.fade > 0 && l.fade < 48 && l.position == 17; }, 0},
    };
    for (const Case& c : cases) {
        std::size_t k = 0;
        while (k < levels().size() &&
               !(sceneOf((*timeline)[k]) == c.scene && c.inRamp(levels()[k])))
            ++k;
        ASSERT_LT(k, levels().size()) << c.what << ": no refresh of the run is in it";
        const video::RefreshLevels& l = levels()[k];
        video::Palette faded{}, expected{};
        video::scalePalette(faded, data::basePalette, l.fade, c.firstByte);
        video::blendTowardInverse(expected, faded, l.flash, c.firstByte);
        const testing_support::IndexedImage png = recorded(k);
        ASSERT_EQ(png.palette.size(), video::paletteBytes);
        for (std::size_t i = c.firstByte; i < video::paletteBytes; ++i) {
            ASSERT_EQ(png.palette[i], video::widenComponent(expected[i]))
                << c.what << " at refresh " << k << " (fade " << l.fade << ", flash " << l.flash
                << "), palette byte " << i;
        }
    }
}

TEST_F(LevelSurvey, RunGoesOnShowingAndPlayingTheRecordingAfterTheSurvey) {
    const std::vector<std::int16_t> music = wholeRunMusic();
    ASSERT_EQ(viewer->shown.size(), 2u * (CurveViewer::watched + 1));
    for (const Shown& s : viewer->shown) {
        EXPECT_EQ(testing_support::differenceFromWholeRun(s.info, s.pixels, s.palette, s.music,
                                                          *timeline, music),
                  "")
            << "refresh " << s.info.index;
    }
}

}  // namespace
