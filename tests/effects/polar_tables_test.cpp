// The polar table builders: named pixels whose entries are fixed exactly,
// exactly, the ranges of every entry, and the blocks' hidden bytes left alone.
#include "effects/polar_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/work_blocks.h"

namespace {

// Runs one of three table builders over blocks preset to a filler byte and reads back the distance
// and angle entries it wrote. Some tests compare single pixels with values worked out by hand,
// others sweep the whole screen for ranges. The builder is passed as an enumerator, which selects
// both the function to run and the name shown in failure messages. A builder overwrites the tables
// of the one before, so entries have to be checked before the next build.
constexpr std::uint8_t unwritten = 0xEE;

enum class Builder { firstTunnel, secondTunnel, titleWarp };

const char* nameOf(Builder b) {
    switch (b) {
        case Builder::firstTunnel:
            return "first tunnel";
        case Builder::secondTunnel:
            return "second tunnel";
        case Builder::titleWarp:
            return "title warp";
    }
    // Reached just for a value that is none of the enumerators; it gives that path a return value
    // too.
    return "?";
}

void build(Builder b) {
    switch (b) {
        case Builder::firstTunnel:
            effects::buildFirstTunnelTables();
            break;
        case Builder::secondTunnel:
            effects::buildSecondTunnelTables();
            break;
        case Builder::titleWarp:
            effects::buildTitleWarpTables();
            break;
    }
}

// Row-major index on a 320-wide screen: (160, 100) is 100 * 320 + 160 = 32160. Nothing is checked,
// so x must be 0..319 and y 0..199.
std::size_t pixel(int x, int y) {
    return static_cast<std::size_t>(y * 320 + x);
}

struct Named {
    int x, y;
    int distance;  // -1: not fixed by this case
    int angle;     // -1: not fixed by this case
    const char* why;
};

// Builds once and checks all the cases against the same tables. Entries are bytes, so -1 can mark
// a value to skip without hiding a real one.
void expectNamedPixels(Builder b, std::initializer_list<Named> cases) {
    testing_blocks::ScopedWorkBlocks blocks(unwritten);
    build(b);
    for (const Named& c : cases) {
        const std::size_t i = pixel(c.x, c.y);
        if (c.distance >= 0) {
            EXPECT_EQ(blocks.distance()[i], c.distance)
                << nameOf(b) << " distance at " << c.x << "," << c.y << ": " << c.why;
        }
        if (c.angle >= 0) {
            EXPECT_EQ(blocks.angle()[i], c.angle)
                << nameOf(b) << " angle at " << c.x << "," << c.y << ": " << c.why;
        }
    }
}

TEST(FirstTunnelTables, NamedPixels) {
    // With (160, 100) as the centre, the distances fit 70 + floor(100 * r / 111). At 100 units
    // right that is 70 + 90 = 160, and at the corner r is about 188.7, giving 70 + 169 = 239. The
    // points at column 105, row 36 are exact too, as 105² + 36² = 111². An angle is rounded before
    // it wraps: -258 + 512 = 254.
    expectNamedPixels(Builder::firstTunnel,
                      {
                          {160, 100, 70, 128, "centre"},
                          // Exactly 111 units out: floor(100 * 111 / 111) is 100, not 99.
                          {271, 100, 170, -1, "col 111"},
                          {49, 100, 170, -1, "col -111"},
                          {265, 136, 170, -1, "col 105, row 36"},
                          {55, 136, 170, -1, "col -105, row 36"},
                          {265, 64, 170, -1, "col 105, row -36"},
                          {55, 64, 170, -1, "col -105, row -36"},
                          {260, 100, 160, 0, "100 right: angle 0"},
                          {259, 199, -1, 64, "down-right diagonal: 82 * pi / 4 rounds to 64"},
                          {60, 100, -1, 254, "100 left: -82 * pi rounds to -258 and wraps"},
                          {0, 0, 239, -1, "corner col -160, row -100: the far end"},
                      });
}

TEST(FirstTunnelTables, CentreColumnAngleIs128OnEveryRow) {
    testing_blocks::ScopedWorkBlocks blocks(unwritten);
    effects::buildFirstTunnelTables();
    // On this column the horizontal offset is 0, where row divided by column has no value. The
    // entry must be 128 above and below the centre alike.
    for (int y = 0; y < 200; ++y) EXPECT_EQ(blocks.angle()[pixel(160, y)], 128) << "row " << y;
}

TEST(SecondTunnelTables, NamedPixels) {
    // The centre is (159, 100) here, and angles wrap to a byte before they are halved. Straight up
    // is -41 * pi / 2, rounded to -64, which wraps to 192 and halves to 96; straight left wraps
    // from -129 to 127 and halves to 63.
    expectNamedPixels(Builder::secondTunnel,
                      {
                          {159, 100, 0, 32, "centre: row 0 counts as not negative"},
                          {159, 0, 85, 96, "straight up: 100 - 15"},
                          {159, 199, -1, 32, "straight down"},
                          {259, 100, -1, 0, "straight right"},
                          {59, 100, -1, 63, "straight left: -pi * 41 rounds to -129"},
                      });
}

TEST(TitleWarpTables, NamedPixels) {
    // Here the distance also takes a jitter that depends on the row, and the angle one that
    // depends on the column, added before the halving. At column -100 the sum is -125, which wraps
    // to 131 and halves to 65.
    expectNamedPixels(Builder::titleWarp,
                      {
                          {159, 100, 0, 32, "centre"},
                          {158, 99, 254, -1, "just above the centre: 1 + 3 - 6 wraps"},
                          {159, 99, 254, -1, "just above the centre"},
                          {160, 99, 254, -1, "just above the centre"},
                          {160, 100, -1, 3, "col 1: 0 + trunc(8 sin 1) = 6, halved"},
                          {164, 100, -1, 124, "col 5: 0 - 7 wraps to 249, halved"},
                          {59, 100, -1, 65, "col -100: -129 + 4 wraps to 131, halved"},
                      });
}

// Along row 0 of the ripple tables the radius is the column itself and the title
// warp's row jitter is sin(0) = 0, so the entry is radius + ripple term alone.
TEST(RippleTerms, ExactAtMultiplesOfSixteen) {
    struct Case {
        int radius;
        int secondTunnelTerm;
        int titleWarpTerm;
    };
    // The ripple repeats every 64 units, so multiples of 16 fall on its zeros and peaks, where the
    // term is a whole number: 0 or plus or minus 40 for the tunnel, 32 for the warp. Radius 48
    // thus gives 48 - 40 = 8 and 48 - 32 = 16.
    const Case cases[] = {{16, 40, 32},  {32, 0, 0}, {48, -40, -32},  {64, 0, 0},
                          {80, 40, 32},  {96, 0, 0}, {112, -40, -32}, {128, 0, 0},
                          {144, 40, 32}, {160, 0, 0}};
    testing_blocks::ScopedWorkBlocks blocks(unwritten);
    effects::buildSecondTunnelTables();
    for (const Case c : cases) {
        EXPECT_EQ(blocks.distance()[pixel(159 + c.radius, 100)], c.radius + c.secondTunnelTerm)
            << "second tunnel radius " << c.radius;
    }
    // Radius 176 lies off the row: col 145, row -100 (sum of squares 31,025).
    EXPECT_EQ(blocks.distance()[pixel(159 + 145, 0)], 176 - 40);
    // Replaces the second tunnel's tables in the same blocks, which is why those were checked
    // first.
    effects::buildTitleWarpTables();
    for (const Case c : cases) {
        EXPECT_EQ(blocks.distance()[pixel(159 + c.radius, 100)], c.radius + c.titleWarpTerm)
            << "title warp radius " << c.radius;
    }
}

TEST(PolarTables, EntriesStayInTheirRangesAndHiddenBytesAreKept) {
    struct Case {
        Builder builder;
        int distanceMin, distanceMax;
        int angleMax;
    };
    for (const Case c :
         {Case{Builder::firstTunnel, 70, 239, 255}, Case{Builder::secondTunnel, 0, 185, 127},
          Case{Builder::titleWarp, 0, 184, 127}}) {
        testing_blocks::ScopedWorkBlocks blocks(unwritten);
        build(c.builder);
        int wrapped = 0;
        for (std::size_t i = 0; i < video::screenBytes; ++i) {
            const int d = blocks.distance()[i];
            // The three pixels just above the centre wrap below zero to 254. They are counted
            // here, because they would break the upper limit of 184.
            if (c.builder == Builder::titleWarp && d == 254) {
                ++wrapped;
                continue;
            }
            ASSERT_GE(d, c.distanceMin) << nameOf(c.builder) << " pixel " << i;
            // For the second tunnel and the title warp this also catches a pixel never written,
            // since the filler 238 is above 185 and 184.
            ASSERT_LE(d, c.distanceMax) << nameOf(c.builder) << " pixel " << i;
            ASSERT_LE(blocks.angle()[i], c.angleMax) << nameOf(c.builder) << " pixel " << i;
        }
        EXPECT_EQ(wrapped, c.builder == Builder::titleWarp ? 3 : 0) << nameOf(c.builder);
        for (std::size_t i = video::screenBytes; i < video::blockBytes; ++i) {
            ASSERT_EQ(blocks.distance()[i], unwritten) << nameOf(c.builder) << " byte " << i;
            ASSERT_EQ(blocks.angle()[i], unwritten) << nameOf(c.builder) << " byte " << i;
        }
    }
}

}  // namespace
