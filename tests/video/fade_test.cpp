// The palette fades: the transforms' arithmetic and truncation, the first-byte
// rule, the clamped level steps, and the one-shot flash of the tunnels.
#include "video/fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "video/screen.h"

namespace {

using video::Palette;

// The value is a raw component, and tests use 0x2A (42) as a filler that differs from the results
// they expect, so an unwritten byte shows.
Palette filled(std::uint8_t value) {
    Palette p;
    p.fill(value);
    return p;
}

// Every component value 0..63 in turn, so a byte-for-byte comparison covers them all.
Palette ramp() {
    Palette p;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i % 64);
    return p;
}

TEST(ScalePalette, MultipliesByLevelAndTruncates) {
    struct Case {
        std::uint8_t source;
        std::int16_t level;
        std::uint8_t expected;
    };
    // The result is source * level / 64 with the fraction dropped: 63 * 32 / 64 = 31.5 gives 31,
    // and 1 * 63 / 64 gives 0. Only level 64 keeps 63 at 63.
    for (const Case c : {Case{63, 64, 63}, Case{63, 0, 0}, Case{63, 32, 31}, Case{63, 63, 62},
                         Case{10, 32, 5}, Case{1, 63, 0}, Case{0, 64, 0}}) {
        Palette out = filled(0x2A);
        video::scalePalette(out, filled(c.source), c.level, video::allColours);
        EXPECT_EQ(out, filled(c.expected)) << int(c.source) << " at level " << c.level;
    }
}

TEST(ScalePalette, FullLevelReproducesTheSourceByteForByte) {
    Palette out = filled(0x2A);
    // The ramp holds a different value in neighbouring bytes, so a copy shifted by one byte fails,
    // which a single-valued palette could not show.
    video::scalePalette(out, ramp(), video::levelFull, video::allColours);
    EXPECT_EQ(out, ramp());
}

TEST(BlendTowardInverse, MovesEachComponentTowardItsInverseAndTruncates) {
    struct Case {
        std::uint8_t source;
        std::int16_t amount;
        std::uint8_t expected;
    };
    // The values fit (source * (64 - amount) + (63 - source) * amount) / 64, truncated once at the
    // end. For 10 by 32 that is (320 + 1696) / 64 = 31.5, so 31. For 63 by 1 it is 3969 / 64, so
    // 62; truncating the change alone toward zero would leave 63.
    for (const Case c : {Case{0, 64, 63}, Case{63, 64, 0}, Case{10, 64, 53}, Case{10, 32, 31},
                         Case{10, 0, 10}, Case{0, 1, 0}, Case{0, 63, 62}, Case{63, 1, 62}}) {
        Palette out = filled(0x2A);
        video::blendTowardInverse(out, filled(c.source), c.amount, video::allColours);
        EXPECT_EQ(out, filled(c.expected)) << int(c.source) << " by " << c.amount;
    }
}

TEST(BlendTowardInverse, AmountZeroCopiesTheSourceByteForByte) {
    Palette out = filled(0x2A);
    video::blendTowardInverse(out, ramp(), video::levelNone, video::allColours);
    EXPECT_EQ(out, ramp());
}

// Both transforms, at levels that would change colour 0 if they touched it.
TEST(PaletteTransforms, FirstByteThreeKeepsColourZeroAndZeroRewritesIt) {
    using Transform = std::function<void(Palette&, const Palette&, std::size_t)>;
    struct Case {
        const char* name;
        Transform apply;
        std::uint8_t rewritten;  // what every byte of a source of 40s becomes
    };
    // From a source of 40, scaling to level 0 gives 0 and the full inverse gives 63 - 40 = 23.
    // Both differ from the filler 42, so kept and rewritten bytes can be told apart.
    const std::vector<Case> cases = {
        {"scale to black",
         [](Palette& d, const Palette& s, std::size_t f) { video::scalePalette(d, s, 0, f); }, 0},
        {"full inverse",
         [](Palette& d, const Palette& s, std::size_t f) {
             video::blendTowardInverse(d, s, video::levelFull, f);
         },
         23},
    };
    for (const Case& c : cases) {
        Palette kept = filled(0x2A);
        c.apply(kept, filled(40), video::keepColourZero);
        for (std::size_t i = 0; i < video::paletteBytes; ++i) {
            // Colour 0 is the first three bytes, one per component, so the transform begins at
            // byte 3.
            EXPECT_EQ(kept[i], i < 3 ? 0x2A : c.rewritten) << c.name << " byte " << i;
        }
        Palette all = filled(0x2A);
        // Starting at byte 0 must rewrite those three bytes too, which shows that the argument
        // decides it and not the transform.
        c.apply(all, filled(40), video::allColours);
        EXPECT_EQ(all, filled(c.rewritten)) << c.name;
    }
}

TEST(LevelSteps, MoveByFrameDeltaAndClampToZeroAndSixtyFour) {
    struct Case {
        bool raise;
        std::int16_t from;
        std::uint16_t delta;
        std::int16_t expected;
    };
    // Besides ordinary steps such as 60 + 7 stopping at 64, a delta of 65,535 is tried both ways.
    // Narrowed to a signed 16-bit number it would be -1 and move the level the wrong way.
    for (const Case c :
         {Case{true, 60, 7, 64}, Case{true, 0, 1, 1}, Case{true, 64, 1, 64}, Case{true, 63, 1, 64},
          Case{true, 0, 65535, 64}, Case{false, 3, 5, 0}, Case{false, 64, 1, 63},
          Case{false, 0, 1, 0}, Case{false, 1, 1, 0}, Case{false, 64, 65535, 0}}) {
        std::int16_t level = c.from;
        if (c.raise) {
            video::raiseLevel(level, c.delta);
        } else {
            video::lowerLevel(level, c.delta);
        }
        EXPECT_EQ(level, c.expected)
            << (c.raise ? "raise " : "lower ") << c.from << " by " << c.delta;
    }
}

// One tunnel pass's flash steps 1 and 2 for the given song position.
void flashPass(video::Flash& flash, std::uint16_t position, std::uint16_t flashPosition) {
    // Decay comes first, so the pass that fires ends at the full 64; in the other order it would
    // already show 63.
    flash.decay(1);
    flash.fireAt(position, flashPosition);
}

TEST(Flash, FiresOnceOnFirstPassOfItsPosition) {
    video::Flash flash;
    flash.reset();
    // Before its position the flash only decays, and a level of 0 has to stay at 0.
    for (int pass = 0; pass < 3; ++pass) {
        flashPass(flash, 6, 7);
        EXPECT_EQ(flash.level, 0);
        EXPECT_FALSE(flash.fired);
    }
    flashPass(flash, 7, 7);
    EXPECT_EQ(flash.level, 64);
    EXPECT_TRUE(flash.fired);
    // Later passes still see position 7 but only let the level decay.
    for (int pass = 1; pass <= 10; ++pass) {
        flashPass(flash, 7, 7);
        // The position still matches on these passes, so it is the fired flag that stops the level
        // from jumping back to 64.
        EXPECT_EQ(flash.level, 64 - pass);
    }
}

TEST(Flash, DecaysFromSixtyFourToZeroInSixtyFourPasses) {
    video::Flash flash;
    // There is no reset here, so a newly made Flash must already be dark and ready to fire.
    flashPass(flash, 13, 13);
    ASSERT_EQ(flash.level, 64);
    // After 63 passes the level is 1, still above 0; the pass after the loop is the 64th.
    for (int pass = 1; pass < 64; ++pass) {
        flashPass(flash, 13, 13);
        ASSERT_GT(flash.level, 0) << "pass " << pass;
    }
    flashPass(flash, 13, 13);
    EXPECT_EQ(flash.level, 0);
    // One more pass at the same position neither goes below 0 nor fires again.
    flashPass(flash, 13, 13);
    EXPECT_EQ(flash.level, 0);
}

TEST(Flash, SceneEnteredAfterItsPositionNeverFlashes) {
    video::Flash flash;
    flash.reset();
    // Only an equal position fires. Positions 8 and 9 are already past 7, so a late entry leaves
    // the flash unfired.
    for (const std::uint16_t position : {8, 8, 9}) flashPass(flash, position, 7);
    EXPECT_EQ(flash.level, 0);
    EXPECT_FALSE(flash.fired);
}

TEST(Flash, ResetArmsItAgainForTheNextScene) {
    video::Flash flash;
    flashPass(flash, 7, 7);
    // Both parts of the reset matter: the level drops from 64 to 0 at once, and clearing the flag
    // lets position 13 fire below.
    flash.reset();
    EXPECT_EQ(flash.level, 0);
    EXPECT_FALSE(flash.fired);
    flashPass(flash, 13, 13);
    EXPECT_EQ(flash.level, 64);
}

TEST(Flash, ShowLoadsTheBlendedPaletteWithColourZeroKept) {
    // The loaded palette is shared by the whole program, so it is saved here and put back at the
    // end for the tests that follow.
    const Palette savedLoaded = video::loadedPalette;
    video::Flash flash;
    flash.level = video::levelFull;
    const Palette faded = ramp();
    Palette shown = filled(0);
    flash.show(faded, shown);
    for (std::size_t i = 0; i < video::paletteBytes; ++i) {
        // Byte 0 of the ramp is 0, whose inverse is 63, so the 0 kept from the earlier fill proves
        // that colour 0 was skipped.
        EXPECT_EQ(shown[i], i < 3 ? 0 : 63 - faded[i]) << "byte " << i;
    }
    EXPECT_EQ(video::loadedPalette, shown);

    flash.level = video::levelNone;
    flash.show(faded, shown);
    // The check starts at byte 3 because colour 0 is not copied either: byte 1 stays 0 where the
    // ramp has 1.
    for (std::size_t i = 3; i < video::paletteBytes; ++i) EXPECT_EQ(shown[i], faded[i]);
    video::loadedPalette = savedLoaded;
}

}  // namespace
