// The title scene as recorded, refresh by refresh: black until row 6, the warp
// cross-fading from inverse to normal colours, the credit lines at their rows,
// the fade to black from row 48 of position 1, and a cleared screen at its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "scenes/lookup_scene_rules.h"
#include "scenes/scene_frames.h"
#include "scenes/scenes.h"
#include "text/font.h"
#include "video/screen.h"

namespace {

using namespace scene_frames;

constexpr int titleScene = 1;
constexpr std::uint16_t waitRow = 6;   // nothing is drawn before this row of position 0
constexpr std::uint16_t fadeRow = 48;  // the fade to black starts at this row of position 1

class TitleScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        rec = new InProcessRecording(
            [](std::uint64_t, const platform::Refresh& info) { return info.scene == titleScene; });
        rec->setUp();
        driver::enterScene(titleScene);
        scenes::runTitleScene();
        screenAfter =
            new std::vector<std::uint8_t>(video::videoMemory.begin(), video::videoMemory.end() - 4);
        targetAfter = video::renderTarget;
        // The first picture: every earlier refresh is checked to be black.
        for (const auto& [refresh, frame] : rec->kept) {
            if (!allZero(frame.pixels)) {
                firstPicture = refresh;
                break;
            }
        }
    }
    static void TearDownTestSuite() {
        delete rec;
        delete screenAfter;
        rec = nullptr;
        screenAfter = nullptr;
    }

    // The pass that drew the picture of a refresh, counted from 1 for the first
    // drawing pass; the recorder's clock gives every pass a delta of 1.
    static std::vector<std::uint64_t> picturesDuring(std::uint16_t position) {
        std::vector<std::uint64_t> out;
        for (std::uint64_t r : drawnDuring(*rec, titleScene, position)) {
            if (r >= firstPicture) out.push_back(r);
        }
        return out;
    }

    static int passOf(std::uint64_t refresh) {
        return static_cast<int>(refresh - firstPicture) + 1;
    }

    // The warp the pass drew, with the credits named: what the scene must show.
    static std::vector<std::uint8_t> expectedPicture(int pass,
                                                     const std::vector<std::string>& lines) {
        const std::uint16_t tops[] = {10, 70, 120};
        return drawnIntoScratch([&] {
            effects::drawLookupToTarget(
                effects::quadrantBase2,
                scenes::titleWarpScroll(static_cast<std::uint16_t>(pass % 1024)));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].empty()) continue;
                text::drawText(lines[i], static_cast<std::uint16_t>(tops[i] * video::screenWidth),
                               text::centredFlag);
            }
        });
    }

    static InProcessRecording* rec;
    static std::vector<std::uint8_t>* screenAfter;
    static video::Block* targetAfter;
    static std::uint64_t firstPicture;
};
InProcessRecording* TitleScene::rec = nullptr;
std::vector<std::uint8_t>* TitleScene::screenAfter = nullptr;
video::Block* TitleScene::targetAfter = nullptr;
std::uint64_t TitleScene::firstPicture = 0;

TEST_F(TitleScene, StaysBlackUntilTheSongReachesRowSix) {
    ASSERT_GT(firstPicture, 1u) << "no picture was ever shown";
    std::uint64_t firstRowSix = 0;
    while (rec->timeline[firstRowSix].row < waitRow) ++firstRowSix;
    EXPECT_EQ(rec->timeline[firstRowSix].position, 0);
    // The wait ends on the first refresh of row 6; the first pass waits once more and
    // draws, and the refresh after that shows it.
    EXPECT_EQ(firstPicture, firstRowSix + 2);
    for (std::uint64_t r = 0; r < firstPicture; ++r) {
        EXPECT_TRUE(allZero(rec->kept.at(r).pixels)) << "refresh " << r;
        EXPECT_EQ(rec->kept.at(r).palette, data::basePalette)
            << "the normal colours are loaded over the black frame, refresh " << r;
    }
}

TEST_F(TitleScene, InverseColoursTurnNormalOverSixtyFourRefreshes) {
    const std::vector<std::uint64_t> refreshes = picturesDuring(0);
    ASSERT_GT(refreshes.size(), 100u);
    ASSERT_EQ(refreshes.front(), firstPicture);
    for (std::size_t i = video::keepColourZero; i < video::paletteBytes; ++i) {
        const int inverse = video::componentMax - data::basePalette[i];
        EXPECT_NEAR(rec->kept.at(firstPicture).palette[i], inverse, 1)
            << "the first picture is almost inverse, byte " << i;
    }
    for (std::uint64_t r : refreshes) {
        const int amount = std::max(0, video::levelFull - passOf(r));
        EXPECT_EQ(rec->kept.at(r).palette,
                  towardInverse(data::basePalette, static_cast<std::int16_t>(amount)))
            << "refresh " << r << " (pass " << passOf(r) << ")";
    }
    EXPECT_EQ(rec->kept.at(firstPicture + 63).palette, data::basePalette)
        << "normal after 64 passes";
    EXPECT_NE(rec->kept.at(firstPicture + 62).palette, data::basePalette);
}

TEST_F(TitleScene, WarpTurnsByOneAngleUnitPerRefreshWithNoTextInPositionZero) {
    for (std::uint64_t r : picturesDuring(0)) {
        const std::vector<std::uint8_t> expected = expectedPicture(passOf(r), {});
        ASSERT_EQ(firstDifference(rec->kept.at(r).pixels, expected), -1)
            << "refresh " << r << " is not the plain warp of pass " << passOf(r);
    }
}

TEST_F(TitleScene, CreditLinesShowAtTheirRowsOfPositionOne) {
    struct Case {
        std::uint16_t row;
        std::vector<std::string> lines;  // top, middle, bottom
    };
    const Case cases[] = {
        {0, {"quenta ro", "", ""}},
        {13, {"quenta ro", "", ""}},
        {14, {"quenta ro", "dorn", ""}},
        {17, {"quenta ro", "dorn", ""}},
        {18, {"quenta ro", "dornwasp", ""}},
        {27, {"quenta ro", "dornwasp", ""}},
        {28, {"quenta ro", "dornwasp", "ka"}},
        {31, {"quenta ro", "dornwasp", "ka"}},
        {32, {"quenta ro", "dornwasp", "kalup"}},
        {48, {"quenta ro", "dornwasp", "kalup"}},
        {63, {"quenta ro", "dornwasp", "kalup"}},
    };
    const std::vector<std::uint64_t> refreshes = picturesDuring(1);
    for (const Case& c : cases) {
        int checked = 0;
        for (std::uint64_t r : refreshes) {
            if (drawnBy(*rec, r).row != c.row) continue;
            ++checked;
            const std::vector<std::uint8_t> expected = expectedPicture(passOf(r), c.lines);
            const long at = firstDifference(rec->kept.at(r).pixels, expected);
            EXPECT_EQ(at, -1) << "row " << c.row << ", refresh " << r << ": first wrong pixel at x "
                              << at % video::screenWidth << ", y " << at / video::screenWidth;
        }
        EXPECT_GE(checked, 5) << "row " << c.row << " spans 5 or 6 refreshes";
    }
}

TEST_F(TitleScene, FadesToBlackFromRowFortyEightOfPositionOne) {
    int fadePass = 0;
    for (std::uint64_t r : picturesDuring(1)) {
        const video::Palette& shown = rec->kept.at(r).palette;
        const std::uint16_t row = drawnBy(*rec, r).row;
        if (row < fadeRow) {
            EXPECT_EQ(shown, data::basePalette) << "row " << row << " keeps the normal colours";
            continue;
        }
        ++fadePass;
        const auto level = static_cast<std::int16_t>(std::max(0, video::levelFull - fadePass));
        EXPECT_EQ(shown, scaledBase(level)) << "row " << row << ", fade pass " << fadePass;
    }
    EXPECT_GT(fadePass, video::levelFull) << "rows 48..63 outlast the 64-refresh fade";
    EXPECT_EQ(rec->kept.rbegin()->second.palette, video::Palette{}) << "black at the end";
}

TEST_F(TitleScene, ColourZeroStaysBlackThroughout) {
    for (const auto& [refresh, frame] : rec->kept) {
        EXPECT_TRUE(colourZeroBlack(frame.palette)) << "refresh " << refresh;
    }
}

TEST_F(TitleScene, EndsAfterOnePassInPositionTwoWithTheScreenCleared) {
    ASSERT_GE(rec->timeline.size(), 2u);
    EXPECT_EQ(rec->timeline.back().position, 2);
    EXPECT_EQ(rec->timeline[rec->timeline.size() - 2].position, 1);
    EXPECT_TRUE(allZero(*screenAfter)) << "bytes 0..65531 of the displayed frame";
    EXPECT_EQ(targetAfter, nullptr) << "no reference to the released title buffer is left";
}

}  // namespace

TEST(TitleSceneEntry, ASongAlreadyPastRowSixEndsTheWaitAfterItsFirstWait) {
    InProcessRecording late(
        [](std::uint64_t, const platform::Refresh& info) { return info.scene == titleScene; });
    late.setUp();
    driver::enterScene(0);
    while (driver::waitFrame().row < 10) {
    }
    const std::size_t entry = late.timeline.size();  // the title's first wait
    driver::enterScene(titleScene);
    scenes::runTitleScene();
    // One wait for the waiting phase, then the first pass waits and draws: its
    // picture is the second refresh after the first wait, and the one before is black.
    EXPECT_TRUE(allZero(late.kept.at(entry + 1).pixels));
    EXPECT_FALSE(allZero(late.kept.at(entry + 2).pixels));
}
