// The recorder's progress line: it must fit the terminal it is drawn on, or
// every redraw wraps and scrolls a new line.
#include <gtest/gtest.h>

#include "platform/offline/recorder.h"

namespace {

// Two states are drawn at each width: one under way, and one with every frame done but the file
// still being finished.
TEST(ProgressLine, FitsEveryTerminalWidthAndKeepsWhatMattersMost) {
    const platform::Progress running{"encoding", 2712, 6461, 12.0, false};
    const platform::Progress finishing{"encoding", 6461, 6461, 30.0, true};
    for (const int columns : {20, 30, 40, 50, 60, 80, 100, 132, 200, 400}) {
        for (const auto& p : {running, finishing}) {
            const std::string line = platform::progressLine(p, columns);
            // The last column stays free, so at 20 columns the line has at most 19 characters, 15
            // of them the prefix checked next.
            EXPECT_LE(line.size(), static_cast<std::size_t>(columns - 1))
                << columns << ": " << line;
            EXPECT_EQ(line.rfind("vorla: encoding", 0), 0u) << line;
            if (columns >= 40) {
                // 2712 of 6461 frames is 41.98 per cent, and 41% is expected: the share is cut
                // down, not rounded, so 100% can't show early.
                EXPECT_NE(line.find(p.finishing ? "100%" : "41%"), std::string::npos) << line;
            }
            if (columns >= 50 && p.finishing) {
                EXPECT_NE(line.find("finishing"), std::string::npos) << line;
            }
        }
    }
    // On an ordinary terminal: the bar, elapsed and remaining time, and the speed.
    const std::string line = platform::progressLine(running, 80);
    EXPECT_NE(line.find("[#"), std::string::npos) << line;
    EXPECT_NE(line.find("0:12 elapsed"), std::string::npos) << line;
    // 12.0 s for 2712 frames leaves 12.0 * 3749 / 2712 = 16.6 s for the other 3749, shown as 0:17.
    EXPECT_NE(line.find("0:17 left"), std::string::npos) << line;
    EXPECT_NE(line.find("x real time"), std::string::npos) << line;
}

TEST(ProgressLine, TheSummarySaysFramesSecondsSpeedAndSize) {
    EXPECT_EQ(
        platform::progressSummary(6461, 10.0, 812'400'000),
        "vorla: 6461 frames (92.2 s of the demo) in 10.0 s, 9.2x real time, 812.4 MB written");
    // With zero bytes written the size is left out altogether, along with its comma.
    EXPECT_EQ(platform::progressSummary(70, 0.5, 0),
              "vorla: 70 frames (1.0 s of the demo) in 0.5 s, 2.0x real time");
}

TEST(ProgressLine, TheSummaryFitsTheTerminalWithWholeWords) {
    struct Case {
        int columns;
        std::string line;
    };
    // Parts drop out whole as the width shrinks. The full line has 83 characters, so at 80 the
    // demo's seconds go; the 62 left are too many for 60, so the size goes; the 44 left are too
    // many for 40, so the speed goes.
    const Case cases[] = {
        {132,
         "vorla: 6461 frames (92.2 s of the demo) in 10.0 s, 9.2x real time, 812.4 MB written"},
        {80, "vorla: 6461 frames in 10.0 s, 9.2x real time, 812.4 MB written"},
        {60, "vorla: 6461 frames in 10.0 s, 9.2x real time"},
        {40, "vorla: 6461 frames in 10.0 s"},
        {20, "vorla: 6461 frames"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::progressSummary(6461, 10.0, 812'400'000, c.columns), c.line)
            << c.columns;
    }
}

}  // namespace
