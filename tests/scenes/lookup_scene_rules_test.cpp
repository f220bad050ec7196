// The rules that decide the lookup scenes' pictures: the title warp's scroll,
// which credit lines show at which row, the twist table, the second tunnel's
// scroll values, and the tunnels' per-pass palette (fades and the one-shot flash).
#include "scenes/lookup_scene_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/palette.h"
#include "driver/frame_clock.h"
#include "video/fade.h"
#include "video/screen.h"

namespace {

// The scroll is 256 * s + c kept to 16 bits, where s is 128 sin and c is 256 cos of the angle
// (1024 to a turn), each cut toward zero before they are joined.
TEST(TitleWarpScroll, JoinsTruncatedSineAndCosineInOneSixteenBitSum) {
    struct Case {
        std::uint16_t angle;
        std::uint16_t scroll;
        const char* why;
    };
    // Angle 640 traced: s = -90 and c = -181, so the sum is -90 * 256 - 181 = -23221, which wraps
    // to 42315. A borrow from the low byte has to reach the high byte, so the two parts can't be
    // packed as separate bytes.
    const Case cases[] = {
        {0, 0x0100, "s = 0, c = 256: one row ahead, column shift 0"},
        {1, 255, "256 cos(pi/512) = 255.99 truncates to 255, 128 sin = 0.79 to 0"},
        {1023, 255, "128 sin = -0.79 truncates toward zero to 0, not -1"},
        {128, 90 * 256 + 181, "an eighth turn: 90.5 and 181.02 truncated"},
        {256, 0x8000, "a quarter turn: s = 128, c = 0"},
        {512, 0xFF00, "half a turn: s = 0, c = -256 wraps to one row back"},
        {640, 65536 - (90 * 256 + 181), "both parts negative, as one wrapped 16-bit sum"},
        {768, 0x8000, "three quarters: s = -128 gives the same row half a strip away"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::titleWarpScroll(c.angle), c.scroll)
            << "angle " << c.angle << ": " << c.why;
    }
}

// Gathers the texts in the order of creditLines, and the vectors are compared in order, so
// reordering that table would fail the cases below even if the same lines show. Copying into
// std::string makes the comparison go by characters, not by pointer.
std::vector<std::string> creditsShownAt(std::uint16_t position, std::uint16_t row) {
    std::vector<std::string> shown;
    for (const scenes::CreditLine& line : scenes::creditLines) {
        if (scenes::creditShows(line, position, row)) shown.emplace_back(line.text);
    }
    return shown;
}

TEST(TitleCredits, LinesShowByRowOfPositionOneOnly) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::uint16_t position, row;
        Lines shown;
    };
    // Each change is pinned from both sides: rows 13 and 14, 17 and 18, 27 and 28, 31 and 32.
    // Positions 0 and 2 use rows at which position 1 does show lines, so a rule that looked at the
    // row alone would fail.
    const Case cases[] = {
        {0, 20, {}},
        {0, 63, {}},
        {1, 0, {"quenta ro"}},
        {1, 13, {"quenta ro"}},
        {1, 14, {"quenta ro", "dorn"}},
        {1, 17, {"quenta ro", "dorn"}},
        {1, 18, {"quenta ro", "dornwasp"}},
        {1, 27, {"quenta ro", "dornwasp"}},
        {1, 28, {"quenta ro", "dornwasp", "ka"}},
        {1, 31, {"quenta ro", "dornwasp", "ka"}},
        {1, 32, {"quenta ro", "dornwasp", "kalup"}},
        {1, 48, {"quenta ro", "dornwasp", "kalup"}},
        {1, 63, {"quenta ro", "dornwasp", "kalup"}},
        {2, 0, {}},
        {2, 30, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(creditsShownAt(c.position, c.row), c.shown)
            << "position " << c.position << ", row " << c.row;
    }
}

// A short text gives way to the longer one on the same topRow, as "dorn" does to "dornwasp" at row
// 18. If their row ranges overlapped, both would be up on one line.
TEST(TitleCredits, APrefixAndItsFullNameNeverShareTheirLine) {
    for (std::uint16_t row = 0; row < 64; ++row) {
        for (const scenes::CreditLine& a : scenes::creditLines) {
            for (const scenes::CreditLine& b : scenes::creditLines) {
                // Lines are told apart by address, so two entries with equal text would still be
                // checked against each other. Lines with different topRow may show together.
                if (&a == &b || a.topRow != b.topRow) continue;
                EXPECT_FALSE(scenes::creditShows(a, 1, row) && scenes::creditShows(b, 1, row))
                    << "\"" << a.text << "\" and \"" << b.text << "\" both at row " << row;
            }
        }
    }
}

using TwistTable = std::array<std::uint8_t, effects::twistEntries>;

// Entry i is floor(3 * c * i / 128) modulo 256. For c = 256 and i = 43 that is 33024 / 128 = 258,
// stored as 2.
TEST(TwistTable, ShiftsEachDistanceByThreeCOverOneHundredTwentyEightRoundedDown) {
    struct Case {
        std::int32_t cosine;
        std::size_t index;
        std::uint8_t shift;
        const char* why;
    };
    const Case cases[] = {
        {256, 0, 0, "distance 0 never turns"},
        {256, 1, 6, "the tight spiral: 6 rows per distance unit"},
        {256, 43, 2, "258 wraps to 2"},
        {256, 255, 250, "1530 mod 256"},
        {-1, 0, 0, "distance 0 never turns"},
        {-1, 1, 255, "floor(-3/128) = -1, not 0"},
        {-1, 128, 253, "floor(-384/128) = -3"},
        {-100, 1, 253, "floor(-300/128) = -3 (truncation would give -2)"},
        {100, 1, 2, "floor(300/128) = 2"},
        {-256, 1, 250, "the other way round: -6"},
        {-256, 255, 6, "-1530 wraps to 6"},
    };
    for (const Case& c : cases) {
        TwistTable table{};
        scenes::fillTwistTable(table, c.cosine);
        EXPECT_EQ(table[c.index], c.shift)
            << "c = " << c.cosine << ", entry " << c.index << ": " << c.why;
    }
}

TEST(TwistTable, ZeroCosineStraightensTheSpiral) {
    // The table starts with a nonzero pattern, so an entry that fillTwistTable left unwritten
    // would show up as 0x5A instead of passing as a zero.
    TwistTable table;
    table.fill(0x5A);
    scenes::fillTwistTable(table, 0);
    EXPECT_EQ(table, TwistTable{});
}

TEST(TwistTable, MatchesFloorDivisionForEveryCosineAndDistance) {
    for (std::int32_t cosine = -256; cosine <= 256; ++cosine) {
        TwistTable table{};
        scenes::fillTwistTable(table, cosine);
        for (std::int32_t i = 0; i < 256; ++i) {
            const std::int32_t product = 3 * cosine * i;
            std::int32_t quotient = product / 128;
            // C++ division cuts toward zero, so a negative product with a remainder needs one
            // less: -300 / 128 gives -2 and becomes -3. An exact quotient such as -384 / 128 = -3
            // must stay as it is.
            if (product % 128 != 0 && product < 0) --quotient;  // round down, not toward zero
            // The % operator keeps the sign of its left side, so 256 is added before the second
            // one: -3 becomes 253. The largest product, 3 * 256 * 255 = 195840, is far inside 32
            // bits.
            const auto expected = static_cast<std::uint8_t>(((quotient % 256) + 256) % 256);
            ASSERT_EQ(table[i], expected) << "c = " << cosine << ", entry " << i;
        }
    }
}

// Outward is trunc(sine / 2) * 256 + cosine and inward subtracts the cosine instead, both modulo
// 65536. For sine -255 and cosine 10 the common part is -127 * 256 = -32512, giving -32502 and
// -32522.
TEST(SecondTunnelScroll, TruncatesHalfTheSineAndAddsOrSubtractsTheCosine) {
    struct Case {
        std::int32_t sine, cosine;
        std::uint16_t outward, inward;
        const char* why;
    };
    const Case cases[] = {
        {0, 256, 0x0100, 0xFF00, "tunnel angle 0: one row ahead, or one row back"},
        {-255, 0, 0x8100, 0x8100, "-255 / 2 is -127, not -128"},
        {255, 0, 0x7F00, 0x7F00, "255 / 2 is 127"},
        {-1, 0, 0, 0, "-1 / 2 is 0, not -1"},
        {256, 0, 0x8000, 0x8000, "a quarter turn: 128 rows"},
        {-255, 10, 65536 - 32502, 65536 - 32522, "the column part joins the row part by carry"},
        {0, -256, 0xFF00, 0x0100, "half a turn: the radial part changes sign"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenes::secondTunnelScroll(c.sine, c.cosine), c.outward)
            << "sine " << c.sine << ", cosine " << c.cosine << ": " << c.why;
        EXPECT_EQ(scenes::secondTunnelReversedScroll(c.sine, c.cosine), c.inward)
            << "sine " << c.sine << ", cosine " << c.cosine << ": " << c.why;
    }
}

// The palette step writes the shared palettes; each test sets what it needs and puts
// them back.
class TunnelPalette : public ::testing::Test {
  protected:
    // Starting from level 0 with black palettes lets the tests predict every level by adding up
    // deltas. The zeroed colour 0 also matters: the step leaves it alone, and whole palettes are
    // later compared with ones built from black.
    void SetUp() override {
        saved_ = {video::fadeLevel, video::workPalette, video::auxPalette, video::loadedPalette};
        video::fadeLevel = video::levelNone;
        video::workPalette.fill(0);
        video::auxPalette.fill(0);
        flash.reset();
    }
    // Runs even when an assertion has ended the test early, so a failure here can't leak a
    // half-faded palette into the tests that follow.
    void TearDown() override {
        video::fadeLevel = saved_.fade;
        video::workPalette = saved_.work;
        video::auxPalette = saved_.aux;
        video::loadedPalette = saved_.loaded;
    }

    // Plays one pass of a tunnel scene as if it had just seen this song place. The fade and the
    // flash both move by delta, so one call with delta 64 covers a whole fade.
    void pass(std::uint16_t position, std::uint16_t row, std::uint16_t delta = 1) {
        driver::Refresh now{};
        now.position = position;
        now.row = row;
        now.delta = delta;
        scenes::stepTunnelPalette(now, flash, flashPosition);
    }

    // Colour 0 stays black here because scalePalette skips it and p starts zeroed, which matches
    // the work palette only while that still holds SetUp's zeros.
    static video::Palette scaled(std::int16_t level) {
        video::Palette p{};
        video::scalePalette(p, data::basePalette, level, video::keepColourZero);
        return p;
    }
    static video::Palette flashed(const video::Palette& faded, std::int16_t amount) {
        video::Palette p{};
        video::blendTowardInverse(p, faded, amount, video::keepColourZero);
        return p;
    }

    static constexpr std::uint16_t flashPosition = 7;
    video::Flash flash;

  private:
    // SetUp fills this by position, so the order of the members must stay fade, work, aux, loaded;
    // the three palettes share a type and a swap would compile.
    struct Saved {
        std::int16_t fade;
        video::Palette work, aux, loaded;
    } saved_{};
};

TEST_F(TunnelPalette, FadesInBeforeTheFlashPositionAndLoadsTheBlendedCopy) {
    struct Step {
        std::uint16_t position, row, delta;
        std::int16_t fade;
    };
    // The level adds up the deltas and stops at full: 0 + 1 = 1, + 3 = 4, + 1 = 5, then 5 + 70 is
    // held at 64 and stays there.
    const Step steps[] = {
        {5, 60, 1, 1}, {5, 61, 3, 4}, {6, 0, 1, 5}, {6, 10, 70, 64}, {6, 11, 1, 64}};
    for (const Step& s : steps) {
        pass(s.position, s.row, s.delta);
        EXPECT_EQ(video::fadeLevel, s.fade) << "at " << s.position << ":" << s.row;
        EXPECT_EQ(video::workPalette, scaled(s.fade)) << "at " << s.position << ":" << s.row;
        EXPECT_EQ(video::auxPalette, video::workPalette) << "no flash yet";
        EXPECT_EQ(video::loadedPalette, video::auxPalette);
    }
}

TEST_F(TunnelPalette, FlashFiresOnceOnFirstPassOfItsPosition) {
    struct Step {
        std::uint16_t position, row, delta;
        std::int16_t flashLevel;
    };
    // The firing pass shows the full 64 without taking off its own delta. Later passes subtract
    // theirs: 63, 61, 60, then 60 - 60 = 0, where it stays. The second pass at 7:0 decays and does
    // not fire again.
    const Step steps[] = {
        {6, 63, 1, 0}, {7, 0, 1, 64}, {7, 0, 1, 63}, {7, 1, 2, 61},
        {7, 2, 1, 60}, {7, 5, 60, 0}, {7, 6, 1, 0},  {7, 7, 1, 0},
    };
    pass(6, 0, 64);  // up to full colours first
    for (const Step& s : steps) {
        pass(s.position, s.row, s.delta);
        EXPECT_EQ(flash.level, s.flashLevel) << "at " << s.position << ":" << s.row;
        EXPECT_EQ(video::auxPalette, flashed(scaled(video::levelFull), s.flashLevel))
            << "at " << s.position << ":" << s.row;
    }
    // The flag outlasts the decay, which is what keeps the remaining passes of position 7 from
    // starting a second flash.
    EXPECT_TRUE(flash.fired);
}

// At flash level 64 nothing of the faded colour is left: each component is componentMax minus its
// base value. This needs the fade already at full, hence the first pass with delta 64.
TEST_F(TunnelPalette, FirstFlashPassShowsTheInverseColoursWithColourZeroKept) {
    pass(6, 0, 64);
    video::auxPalette[0] = 0;
    pass(7, 0);
    for (std::size_t i = video::keepColourZero; i < video::paletteBytes; ++i) {
        ASSERT_EQ(video::loadedPalette[i], video::componentMax - data::basePalette[i])
            << "byte " << i;
    }
    EXPECT_EQ(video::loadedPalette[0], 0);
    EXPECT_EQ(video::loadedPalette[1], 0);
    EXPECT_EQ(video::loadedPalette[2], 0);
}

// Position 8 is past the flash position without ever matching it, so the trigger has to test for
// equality; "at or after" would fire here.
TEST_F(TunnelPalette, ASceneEnteredAfterItsFlashPositionNeverFlashes) {
    pass(8, 0);
    pass(8, 1);
    EXPECT_FALSE(flash.fired);
    EXPECT_EQ(flash.level, 0);
}

TEST_F(TunnelPalette, FadeOutStartsAtRowFortyNine) {
    pass(6, 0, 64);
    pass(7, 0, 64);  // the flash fires
    pass(7, 1, 64);  // and has decayed
    struct Step {
        std::uint16_t row;
        std::int16_t fade;
    };
    // Row 48 still holds 64 however many passes see it, and from row 49 each pass takes off its
    // delta: 63, 62, 62 - 32 = 30, then 30 - 40 is held at 0.
    const Step steps[] = {{47, 64}, {48, 64}, {48, 64}, {49, 63},
                          {49, 62}, {55, 30}, {63, 0},  {63, 0}};
    for (const Step& s : steps) {
        pass(7, s.row, s.row == 55 ? 32 : (s.row == 63 ? 40 : 1));
        EXPECT_EQ(video::fadeLevel, s.fade) << "row " << s.row;
        EXPECT_EQ(video::loadedPalette, scaled(s.fade)) << "row " << s.row;
    }
}

TEST_F(TunnelPalette, TheLastPassResetsTheLevelButKeepsThePreviousColours) {
    pass(6, 0, 64);
    pass(7, 0, 64);
    pass(7, 1, 64);
    pass(7, 60, 20);  // fading out: level 44
    const video::Palette before = video::loadedPalette;
    ASSERT_EQ(video::fadeLevel, 44);
    // Leaving the flash position only sets the level back to 0, so the next fade counts from
    // there. Neither palette is recomputed, otherwise this pass would jump from level 44 to black.
    pass(8, 0);
    EXPECT_EQ(video::fadeLevel, 0);
    EXPECT_EQ(video::workPalette, scaled(44));
    EXPECT_EQ(video::loadedPalette, before);
}

// Different markers in the two palettes also show that the copy from work to aux skips colour 0; a
// plain copy would turn the 9 into a 7.
TEST_F(TunnelPalette, NeverWritesColourZeroOfEitherPalette) {
    video::workPalette[0] = video::workPalette[1] = video::workPalette[2] = 7;
    video::auxPalette[0] = video::auxPalette[1] = video::auxPalette[2] = 9;
    // The walk passes through each kind of step: two fading in, the flash firing, its decay, the
    // fade-out after row 48, and the last pass at position 8.
    const std::uint16_t walk[][2] = {{5, 60}, {6, 0}, {7, 0}, {7, 30}, {7, 50}, {8, 0}};
    for (const auto& at : walk) {
        pass(at[0], at[1], 30);
        EXPECT_EQ(video::workPalette[0], 7);
        EXPECT_EQ(video::workPalette[2], 7);
        EXPECT_EQ(video::auxPalette[0], 9);
        EXPECT_EQ(video::auxPalette[2], 9);
    }
}

}  // namespace
