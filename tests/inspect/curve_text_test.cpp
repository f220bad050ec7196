// The window's summary of the fade and flash over the whole run: each ramp told
// once from its first to its last refresh, a stepped fade (one step a song row)
// as one ramp, and the values at the refresh shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/summary.h"

namespace {

// Fade: 64 held, down to 0 over four refreshes, held, then down from 3 in steps of
// one every five refreshes. Flash: one shot, fired to 64 and decayed by 32 a refresh.
std::vector<video::RefreshLevels> fixture() {
    std::vector<std::int16_t> fade = {64, 64, 48, 32, 16, 0, 0, 0};
    for (std::int16_t level = 3; level > 0; --level) fade.insert(fade.end(), 5, level);
    fade.insert(fade.end(), 2, 0);
    std::vector<video::RefreshLevels> levels(fade.size());
    for (std::size_t k = 0; k < fade.size(); ++k) levels[k].fade = fade[k];
    levels[9].flash = 64;
    levels[10].flash = 32;
    return levels;
}

TEST(CurveText, TellsEachRampOnceAndTheLevelsAtTheRefreshShown) {
    EXPECT_EQ(inspect::curveText(fixture(), 10),
              "  fade over the run: 64->0 #1-#5, 0->3 #7-#8, 3->0 #12-#23\n"
              "  flash over the run: 0->64 #8-#9, 64->0 #9-#11\n"
              "  at #10 of 25: fade 3, flash 32\n");
}

TEST(CurveText, SaysWhenTheRunsLevelsAreNotKnownYet) {
    EXPECT_EQ(inspect::curveText({}, 0),
              "  fade and flash over the run: not known yet (found at the next seek)\n");
}

}  // namespace
