// The rules that decide the 3D scenes' pictures: the fixed row generator of the
// names, the planar map coordinates, distances and rocking angles, the darkening
// table and the overlap mask of the shadow, and the final fade by song row.
#include "scenes/object_scene_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "data/palette.h"
#include "render3d/geometry.h"
#include "video/screen.h"

namespace {

using render3d::Vec3;
using scenes::MapCoord;

// The angle at which the sine table holds value, or -1.
int angleWithSine(int value) {
    // The scan returns the lowest matching index, though a full turn can hold the same sine twice.
    // It reads the shared table, so the table must be filled before the call. Callers check for -1
    // before casting to uint16_t, because the cast would turn it into 65535.
    for (int i = 0; i < render3d::angleSteps; ++i) {
        if (render3d::SineTable[i] == value) return i;
    }
    return -1;
}

class ObjectSceneRules : public ::testing::Test {
  protected:
    // Runs once, before the first test of this fixture. Tests whose rules read the sine or cosine
    // tables use TEST_F for this reason; the purely arithmetic ones use plain TEST.
    static void SetUpTestSuite() { render3d::initGeometry(); }
};

TEST(RandomBelow, FirstSixteenRowsFromProgramStart) {
    // The seed is global and advances on every call, so the row repeats only from a known start.
    // It is put back to 0 at the end so that no other test inherits the advanced seed.
    scenes::randomSeed = 0;
    // The second value, traced: the first call moves the seed from 0 to 1, the next to 134775814,
    // and 134775814 * 170 / 2^32 = 5.33, which gives 5.
    const std::uint32_t rows[] = {0, 5, 146, 34, 46, 114, 54, 27, 63, 72, 13, 80, 11, 142, 10, 49};
    for (std::uint32_t expected : rows) EXPECT_EQ(scenes::randomBelow(170), expected);
    scenes::randomSeed = 0;
}

TEST(RandomBelow, StepsTheSeedThenTakesTheHighWordOfSeedTimesN) {
    struct Case {
        std::uint32_t seedBefore, n, seedAfter, result;
    };
    // The seed becomes seed * 134775813 + 1 modulo 2^32 before the result is taken, which is why
    // seed 0 with n = 170 yields 0 from a seed of 1. The product with n needs 64 bits: in the last
    // case 0x80000001 * 0xFFFFFFFF has the high word 0x80000000.
    const Case cases[] = {
        {0, 170, 1, 0},
        {1, 1000, 134775814, 31},                              // 134775814 * 1000 / 2^32 = 31.38
        {0xFFFFFFFFu, 170, 4160191484u, 164},                  // the step wraps: -134775813 + 1
        {12345, 1, 12345u * 134775813u + 1u, 0},               // n = 1 always gives 0
        {0x80000000u, 0xFFFFFFFFu, 0x80000001u, 0x80000000u},  // the whole 32-bit range
    };
    for (const Case& c : cases) {
        scenes::randomSeed = c.seedBefore;
        EXPECT_EQ(scenes::randomBelow(c.n), c.result) << "seed " << c.seedBefore << ", n " << c.n;
        EXPECT_EQ(scenes::randomSeed, c.seedAfter) << "seed " << c.seedBefore;
    }
    scenes::randomSeed = 0;
}

TEST(GreetingsMapCoord, DividesByTwelveTowardZeroThenSumsInSixteenBits) {
    struct Case {
        Vec3 vertex;
        MapCoord coord;
    };
    // The first coordinate is x / 12 + y / 12 and the second x / 12 + z / 12. Each quotient is
    // truncated before the sum: -2898 / 12 = -241.5 becomes -241 and 966 / 12 = 80.5 becomes 80,
    // giving -161. Dividing the sum instead could differ by one.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0}},
        {{24, 36, -48}, {2 + 3, 2 - 4}},
        {{-11, -23, 11}, {0 - 1, 0 + 0}},  // -11 / 12 is 0, not -1
        {{-2898, 966, 575}, {-241 + 80, -241 + 47}},
        {{240000, 240000, -240000}, {static_cast<std::int16_t>(40000), 0}},  // 40,000 wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::greetingsMapCoord(c.vertex), c.coord)
            << c.vertex.x << ", " << c.vertex.y << ", " << c.vertex.z;
    }
}

TEST_F(ObjectSceneRules, GreetingsDistanceSwingsAroundElevenHundred) {
    // The distance is 1100 plus twice the sine. The sine of angle 129 is 182, so 1100 + 364 =
    // 1464; a quarter turn, 256, gives 1100 + 512.
    EXPECT_EQ(scenes::greetingsDistance(129), 1464) << "the first pass";
    EXPECT_EQ(scenes::greetingsDistance(256), 1612) << "nearest: sine 256";
    EXPECT_EQ(scenes::greetingsDistance(768), 588);
    EXPECT_EQ(scenes::greetingsDistance(0), 1100);
}

TEST(WobbleAmplitude, GrowsByTheRefreshesThatPassedUpToItsLimit) {
    struct Case {
        std::int16_t amplitude;
        std::uint16_t delta;
        std::int16_t limit, result;
    };
    // The sum is reduced modulo 1024 first and capped second: 1020 + 10 = 1030 wraps to 6, which
    // is under the limit of 127. Capping first would give 127 instead.
    const Case cases[] = {
        {0, 1, 64, 1},      {63, 1, 64, 64},    {64, 1, 64, 64},    {60, 7, 64, 64},
        {120, 5, 127, 125}, {127, 3, 127, 127}, {1020, 10, 127, 6},  // the 10-bit wrap comes before
                                                                     // the limit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::stepWobbleAmplitude(c.amplitude, c.delta, c.limit), c.result)
            << c.amplitude << " + " << c.delta << ", limit " << c.limit;
    }
}

TEST_F(ObjectSceneRules, GreetingsRockTruncatesTowardZero) {
    // 246 * 64 / 128 is exactly 123, so this pair shows that both signs scale alike. Rounding is
    // tested separately at angle 1023.
    const int up = angleWithSine(246);
    const int down = angleWithSine(-246);
    ASSERT_GE(up, 0);
    ASSERT_GE(down, 0);
    EXPECT_EQ(scenes::greetingsRock(static_cast<std::uint16_t>(up), 64), 123);
    EXPECT_EQ(scenes::greetingsRock(static_cast<std::uint16_t>(down), 64), -123);
    EXPECT_EQ(scenes::greetingsRock(256, 64), 128) << "the full eighth of a turn";
    EXPECT_EQ(scenes::greetingsRock(768, 64), -128);
    EXPECT_EQ(scenes::greetingsRock(1023, 64), 0) << "-64 / 128 truncates to 0, not -1";
    EXPECT_EQ(scenes::greetingsRock(256, 1), 2);
}

TEST_F(ObjectSceneRules, TwinRockStartsNearAnEighthAndStaysWithinThreeEighths) {
    EXPECT_EQ(scenes::twinRock(1), 127 + 1) << "cosine(2) / 2 + sine(1)";
    EXPECT_EQ(scenes::twinRock(0), 128);
    // The cosine takes the doubled angle: 2 * 256 = 512 is half a turn, so -256 / 2 = -128. At 768
    // the doubled angle is 1536, which has to wrap to 512 to give the same -128.
    EXPECT_EQ(scenes::twinRock(256), -128 + 256);
    EXPECT_EQ(scenes::twinRock(768), -128 - 256);
    int lowest = 0, highest = 0;
    // Walks one whole turn, so the extremes are those of every possible phase. The low one is
    // reached at 768, where both terms are at their most negative together.
    for (std::uint16_t p = 0; p < render3d::angleSteps; ++p) {
        lowest = std::min<int>(lowest, scenes::twinRock(p));
        highest = std::max<int>(highest, scenes::twinRock(p));
    }
    EXPECT_EQ(lowest, -384);
    EXPECT_LE(highest, 384);
}

// The slow, obvious form of the darkening table: all distances, then the first minimum.
scenes::RemapTable referenceRemap(const video::Palette& p) {
    scenes::RemapTable table{};
    for (int c = 0; c < 256; ++c) {
        // Three byte differences add up to at most 765, so the filler 1000 is larger than any real
        // distance and entry 0 loses to all the others.
        std::vector<int> distance(256, 1000);  // entry 0 can never win
        for (int j = 1; j < 256; ++j) {
            distance[j] = std::abs(p[3 * c] / 5 - p[3 * j]) +
                          std::abs(p[3 * c + 1] / 5 - p[3 * j + 1]) +
                          std::abs(p[3 * c + 2] / 5 - p[3 * j + 2]);
        }
        // min_element returns the first of equal minima, which is what makes the lowest entry win
        // a tie.
        table[c] = static_cast<std::uint8_t>(std::min_element(distance.begin(), distance.end()) -
                                             distance.begin());
    }
    return table;
}

TEST(RemapTable, EmbeddedPaletteMatchesTheReferenceNeverZero) {
    scenes::buildRemapTable();
    EXPECT_EQ(scenes::remapTable, referenceRemap(data::basePalette));
    EXPECT_EQ(scenes::remapTable[0], 249) << "black maps to the font's black";
    // A darkened pixel must not become colour 0, because the overlap mask and the darkening both
    // treat 0 as a special value.
    for (int c = 0; c < 256; ++c) EXPECT_NE(scenes::remapTable[c], 0) << "colour " << c;
}

TEST(RemapTable, TiesGoToTheLowestEntryAndEntryZeroIsNeverChosen) {
    video::Palette p{};
    // Filling with 63 keeps the unset entries far away: from (10, 10, 10) they are 3 * 53 = 159
    // off, so only the entries set below compete.
    p.fill(63);
    const auto set = [&p](int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        p[3 * entry] = r;
        p[3 * entry + 1] = g;
        p[3 * entry + 2] = b;
    };
    set(0, 10, 10, 10);   // an exact match, but entry 0 never counts
    set(3, 11, 10, 10);   // distance 1
    set(4, 10, 11, 10);   // distance 1 too: a tie
    set(10, 50, 54, 52);  // divided by 5: (10, 10, 10)
    scenes::RemapTable table{};
    scenes::fillRemapTable(table, p);
    EXPECT_EQ(table[10], 3);
    EXPECT_EQ(table, referenceRemap(p));

    // The table still holds the previous results, so this also shows that all 256 entries are
    // written again.
    video::Palette black{};
    scenes::fillRemapTable(table, black);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(table[c], 1) << "all tied: the lowest entry, 1";
}

TEST(BrightenPalette, AddsFiveUpToSixtyThreeAndKeepsColourZero) {
    video::Palette source{};
    // The bytes cycle through 0..63, so both sides of the cap occur: 57 becomes 62, while 58 and
    // above all end at 63.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i % 64);
    video::Palette out{};
    // These markers differ from the 5, 6, 7 that brightening source bytes 0, 1, 2 would give, so a
    // write to colour 0 would show.
    out[0] = 7;
    out[1] = 8;
    out[2] = 9;
    scenes::brightenPalette(out, source);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(out[2], 9);
    for (std::size_t i = 3; i < out.size(); ++i) {
        EXPECT_EQ(out[i], std::min(source[i] + 5, 63)) << "byte " << i;
    }
}

TEST(OverlapMask, DarkensOnlyWhereBothCopiesAreDrawnAndTheSecondIsNearer) {
    struct Case {
        std::uint8_t first, second, mask;
        const char* why;
    };
    // Shade 0 means not drawn, a larger shade is nearer, and a mask of 0 means darken. The pair
    // (0, 100) needs its own check for an undrawn first copy, since comparing the shades alone
    // would darken it.
    const Case cases[] = {
        {0, 0, 1, "neither copy"},
        {100, 0, 1, "only the first copy"},
        {0, 100, 1, "only the second copy"},
        {100, 100, 1, "equal depth"},
        {100, 99, 1, "the first is nearer"},
        {100, 101, 0, "the second is nearer"},
        {10, 250, 0, "the extremes of the shades"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::overlapMask(c.first, c.second), c.mask) << c.why;
    }
}

TEST(Darkening, RemapsMaskedPixelsButNeverColourZero) {
    scenes::RemapTable table{};
    // Entry 0 holds 255, so remapping colour 0 by mistake would be visible. Entry 40 holds 255 -
    // 20 = 235.
    for (int c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(255 - c / 2);
    EXPECT_EQ(scenes::darkenedPixel(0, 0, table), 0) << "colour 0 stays, whatever the mask";
    EXPECT_EQ(scenes::darkenedPixel(0, 1, table), 0);
    EXPECT_EQ(scenes::darkenedPixel(40, 0, table), 235);
    EXPECT_EQ(scenes::darkenedPixel(40, 1, table), 40);
}

TEST(Darkening, WholeFrameLoopsTouchOnlyTheVisiblePixels) {
    auto mask = std::make_unique<video::Block>();
    auto picture = std::make_unique<video::Block>();
    auto second = std::make_unique<video::Block>();
    mask->fill(50);
    second->fill(60);
    picture->fill(70);
    // The first block is both input and output: its shades, 50 against 60, are replaced by the
    // mask, here 0 for each visible pixel.
    scenes::makeOverlapMask(*mask, *second);
    EXPECT_EQ((*mask)[0], 0);
    EXPECT_EQ((*mask)[video::screenBytes - 1], 0);
    EXPECT_EQ((*mask)[video::screenBytes], 50) << "the hidden bytes keep what they held";
    // darkenMasked reads the shared remapTable, so the table has to be built before the call.
    scenes::buildRemapTable();
    scenes::darkenMasked(*picture, *mask);
    EXPECT_EQ((*picture)[0], scenes::remapTable[70]);
    EXPECT_EQ((*picture)[video::screenBytes - 1], scenes::remapTable[70]);
    EXPECT_EQ((*picture)[video::screenBytes], 70);
}

TEST(FinalMapCoord, DividesByFortyAndLiftsZBySixtyFour) {
    struct Case {
        Vec3 vertex;
        MapCoord coord;
    };
    // A common term c = z / 40 + 64 is added to x / 40 and to y / 40. For (400, -800, 120), c is 3
    // + 64 = 67, giving 77 and 47. With z = -3750, c is -93 + 64 = -29, so coordinates may be
    // negative.
    const Case cases[] = {
        {{0, 0, 0}, {64, 64}},
        {{400, -800, 120}, {10 + 67, -20 + 67}},
        {{-39, 39, -39}, {0 + 64, 0 + 64}},     // truncation toward zero
        {{0, 0, -3750}, {-93 + 64, -93 + 64}},  // the bottom hub: c below 0
        {{3720, 3720, 3720}, {93 + 157, 93 + 157}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::finalMapCoord(c.vertex), c.coord)
            << c.vertex.x << ", " << c.vertex.y << ", " << c.vertex.z;
    }
}

TEST(PanelMapCoord, TakesXAndZDividedBySixty) {
    // y plays no part. The quotients truncate toward zero: -3750 / 60 = -62.5 becomes -62, and
    // below -59 / 60 becomes 0.
    EXPECT_EQ(scenes::panelMapCoord({-3750, -3720, -3750}), (MapCoord{-62, -62}));
    EXPECT_EQ(scenes::panelMapCoord({1890, -3720, -59}), (MapCoord{31, 0}));
    EXPECT_EQ(scenes::panelMapCoord({3750, -3720, 3750}), (MapCoord{62, 62}));
}

TEST(FinalFade, PictureLevelAndMusicVolumeFollowTheRow) {
    struct Case {
        std::uint16_t row;
        std::int16_t level;
        int volume;
    };
    // The level is 64 - row and the volume three quarters of it, rounded down: level 63 gives
    // 47.25, so 47. Level 1 gives 0, so the music is silent one row before the picture level
    // reaches 0.
    const Case cases[] = {{0, 64, 48}, {1, 63, 47}, {32, 32, 24}, {48, 16, 12},
                          {62, 2, 1},  {63, 1, 0},  {64, 0, 0}};
    for (const Case& c : cases) {
        const std::int16_t level = scenes::finalFadeLevelOfRow(c.row);
        EXPECT_EQ(level, c.level) << "row " << c.row;
        EXPECT_EQ(scenes::finalVolumeOfLevel(level), c.volume) << "row " << c.row;
    }
}

TEST_F(ObjectSceneRules, FinalRockShiftsRoundingTowardMinusInfinity) {
    const int minusOne = angleWithSine(-1);
    ASSERT_GE(minusOne, 0);
    // The rock is sine * amplitude >> 6: -256 * 127 / 64 = -508. Unlike greetingsRock, which
    // divides, the shift rounds negative products down, so the two are not interchangeable.
    EXPECT_EQ(scenes::finalRock(768, 127), -508);
    EXPECT_EQ(scenes::finalRock(256, 127), 508);
    EXPECT_EQ(scenes::finalRock(static_cast<std::uint16_t>(minusOne), 127), -2)
        << "-127 >> 6 is -2, not -1";
    EXPECT_EQ(scenes::finalRock(1, 127), 1);
    EXPECT_EQ(scenes::finalRock(256, 0), 0);
}

TEST_F(ObjectSceneRules, CrossLiftIsTenTimesTheSine) {
    // The expected value is read from the table, so this checks the factor of ten whatever the
    // table holds at 190; the quarter turns below pin the absolute size.
    EXPECT_EQ(scenes::crossLift(190), 10 * render3d::SineTable[190]) << "the first pass";
    EXPECT_EQ(scenes::crossLift(256), 2560);
    EXPECT_EQ(scenes::crossLift(768), -2560);
}

}  // namespace
