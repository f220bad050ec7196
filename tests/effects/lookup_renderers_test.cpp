// The lookup renderers: which atlas cell a pixel's table entries select (the
// 16-bit carry, backward scrolls, bases, the twist), which cells they can
// reach at all, and that every visible pixel is written and nothing beyond.
#include "effects/lookup_renderers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "effects/atlas.h"
#include "support/work_blocks.h"

namespace {

// Plants known values in the distance, angle and twist tables and in the atlas, runs a renderer,
// then reads the block it draws into. Single-pixel tests put a marker in the one atlas cell a
// pixel should select. Area tests paint whole quadrants in distinct values, so the output tells
// which quadrant was sampled. The tables and the atlas have to be filled before the draw call, and
// the twist table is a global that each twisted-tunnel test resets itself.
constexpr std::uint8_t marker = 0xAB;
constexpr std::uint8_t untouched = 0xEE;

struct Renderer {
    const char* name;
    std::function<void(std::uint16_t base, std::uint16_t scroll)> draw;
    // Takes the case's blocks because the target block belongs to them, while screen output goes
    // to the global video memory.
    std::function<video::Block&(testing_blocks::ScopedWorkBlocks&)> destination;
};

const std::vector<Renderer>& lookupRenderers() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<Renderer> renderers = {
        {"drawLookupToScreen", effects::drawLookupToScreen,
         [](testing_blocks::ScopedWorkBlocks&) -> video::Block& { return video::videoMemory; }},
        {"drawLookupToTarget", effects::drawLookupToTarget,
         [](testing_blocks::ScopedWorkBlocks& b) -> video::Block& { return b.target(); }},
    };
    return renderers;
}

// A fixed LCG: the same tables on every run.
void fillPseudoRandom(video::Block& block, std::uint32_t seed) {
    // Stops at the visible bytes; the rest of the block keeps what it held.
    for (std::size_t i = 0; i < video::screenBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of a generator that wraps at a power of two
        // repeat after short periods.
        block[i] = static_cast<std::uint8_t>(seed >> 24);
    }
}

TEST(LookupRenderers, PixelShowsTheCellItsEntriesAndScrollSelect) {
    struct Case {
        std::uint8_t distance, angle;
        std::uint16_t base, scroll;
        std::size_t row, col;
        const char* why;
    };
    // The expected cells follow from position = angle * 256 + distance + scroll, cut to 16 bits,
    // then to seven row and seven column bits, plus the base. For 200, 10 and scroll 0x0080: 2760
    // + 128 = 2888 = 11 * 256 + 72, hence row 11, column 72. For 255, 255 and scroll 0xFFFF the
    // sum wraps to 0xFFFE, the mask leaves 0x7F7E, and base 32768 moves that to row 255, column
    // 126.
    const Case cases[] = {
        {5, 10, 0, 0, 10, 5, "no scroll: row = angle, column = distance"},
        {5, 200, 0, 0, 72, 5, "angle above 127 wraps in the quadrant"},
        {200, 10, 0, 0, 10, 72, "distance above 127 wraps in the quadrant"},
        {200, 10, 0, 0x0080, 11, 72, "column sum 328 carries one into the row"},
        {255, 127, 0, 0x0001, 0, 0, "the carry out of 0x7FFF wraps both to 0"},
        {0, 0, 0, 0xFF00, 127, 0, "0xFF00 is one row back"},
        {9, 0, 0, 0xFF00, 127, 9, "0xFF00 leaves the column alone"},
        {3, 4, 128, 0, 4, 131, "base 128: quadrant 1"},
        {3, 4, 32768, 0, 132, 3, "base 32768: quadrant 2"},
        {255, 255, 32768, 0xFFFF, 255, 126, "the last cell any sampler reaches, almost"},
        {0, 0, 0, 0x0100, 1, 0, "the title warp's scroll at angle 0"},
    };
    for (const Renderer& r : lookupRenderers()) {
        for (const Case& c : cases) {
            testing_blocks::ScopedWorkBlocks blocks;
            const std::size_t i = 12345;
            blocks.distance()[i] = c.distance;
            blocks.angle()[i] = c.angle;
            blocks.atlas()[c.row * 256 + c.col] = marker;
            r.draw(c.base, c.scroll);
            EXPECT_EQ(r.destination(blocks)[i], marker) << r.name << ": " << c.why;
        }
    }
}

TEST(LookupRenderers, BaseConfinesEveryPixelToItsQuadrant) {
    struct Case {
        std::uint16_t base;
        std::uint8_t shade;  // the value quadrant 0, 1, 2 holds in this test
    };
    for (const Renderer& r : lookupRenderers()) {
        for (const Case c : {Case{effects::quadrantBase0, 10}, Case{effects::quadrantBase1, 11},
                             Case{effects::quadrantBase2, 12}}) {
            testing_blocks::ScopedWorkBlocks blocks;
            for (std::size_t cell = 0; cell < video::blockBytes; ++cell) {
                const bool lower = cell / 256 >= 128, right = cell % 256 >= 128;
                // Quadrant 3 gets 13, a shade no case expects, so a sample that strays there fails
                // for each base.
                blocks.atlas()[cell] = lower ? (right ? 13 : 12) : (right ? 11 : 10);
            }
            // The seeds differ so that distance and angle are not the same sequence; equal tables
            // would visit cells on the diagonal alone.
            fillPseudoRandom(blocks.distance(), 1);
            fillPseudoRandom(blocks.angle(), 2);
            // These scrolls push sums across both byte boundaries: 0x8080 sets the two bits the
            // mask drops, and 0xFFFF steps back by one cell.
            for (const std::uint16_t scroll : {0x0000, 0x0100, 0xFF00, 0x8080, 0xFFFF}) {
                r.draw(c.base, scroll);
                const video::Block& out = r.destination(blocks);
                for (std::size_t i = 0; i < video::screenBytes; ++i) {
                    ASSERT_EQ(out[i], c.shade)
                        << r.name << " base " << c.base << " scroll " << scroll << " pixel " << i;
                }
            }
        }
    }
}

TEST(TwistedTunnel, RowIsAngleTurnedByTheDistancesTwistColumnIsDistanceMod128) {
    struct Case {
        std::uint8_t distance, angle, twist;
        std::size_t row, col;
        const char* why;
    };
    // The row is (angle + twist) mod 256 and is not cut to 128, so it runs on from quadrant 0 into
    // quadrant 2 below it. Angle 250 with twist 10 gives 260 - 256 = 4, and distance 130 gives
    // column 130 - 128 = 2.
    const Case cases[] = {
        {5, 10, 0, 10, 5, "no twist: the angle is the row"},
        {200, 128, 0, 128, 72, "angle 128 and above: tile 2's rows"},
        {130, 250, 10, 4, 2, "the row wraps as a byte"},
        {239, 0, 250, 250, 111, "a backward twist of 6 rows"},
    };
    for (const Case& c : cases) {
        testing_blocks::ScopedWorkBlocks blocks;
        // Clears entries left by an earlier case, so that where the twist is not 0, a lookup at
        // the wrong distance picks another row and misses the marker.
        effects::twistTable.fill(0);
        effects::twistTable[c.distance] = c.twist;
        const std::size_t i = 54321;
        blocks.distance()[i] = c.distance;
        blocks.angle()[i] = c.angle;
        blocks.atlas()[c.row * 256 + c.col] = marker;
        effects::drawTwistedTunnel();
        EXPECT_EQ(video::videoMemory[i], marker) << c.why;
    }
}

TEST(TwistedTunnel, ZeroTwistShowsTileZeroBelowAngle128AndTileTwoFromThere) {
    testing_blocks::ScopedWorkBlocks blocks;
    for (std::size_t cell = 0; cell < video::blockBytes; ++cell) {
        // Columns 128..255 hold a value that no pixel may show.
        blocks.atlas()[cell] = cell % 256 >= 128 ? untouched : (cell / 256 >= 128 ? 2 : 0);
    }
    fillPseudoRandom(blocks.distance(), 3);
    fillPseudoRandom(blocks.angle(), 4);
    // With no twist the row is the angle itself, so the angle entry alone decides between the two
    // halves of the atlas.
    effects::twistTable.fill(0);
    effects::drawTwistedTunnel();
    for (std::size_t i = 0; i < video::screenBytes; ++i) {
        ASSERT_EQ(video::videoMemory[i], blocks.angle()[i] >= 128 ? 2 : 0) << "pixel " << i;
    }
}

TEST(LookupRenderers, WriteAllVisiblePixelsAndNothingBeyond) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        // Chooses which block must be filled; the other one must keep its filler throughout.
        bool toTarget;
    };
    const Case cases[] = {
        {"drawTwistedTunnel", [] { effects::drawTwistedTunnel(); }, false},
        {"drawLookupToScreen", [] { effects::drawLookupToScreen(0, 0x1234); }, false},
        {"drawLookupToTarget", [] { effects::drawLookupToTarget(32768, 0xFF00); }, true},
    };
    for (const Case& c : cases) {
        testing_blocks::ScopedWorkBlocks blocks;
        // A uniform atlas makes the result independent of the tables, scroll and twist: a written
        // pixel is 7 wherever it was sampled, and an unwritten one stays 0xEE.
        blocks.atlas().fill(7);
        blocks.target().fill(untouched);
        video::videoMemory.fill(untouched);
        fillPseudoRandom(blocks.distance(), 5);
        fillPseudoRandom(blocks.angle(), 6);
        effects::twistTable.fill(3);
        c.draw();
        // Both are references to the live blocks, so they show what the draw has just done.
        const video::Block& out = c.toTarget ? blocks.target() : video::videoMemory;
        const video::Block& other = c.toTarget ? video::videoMemory : blocks.target();
        EXPECT_EQ(out[0], 7) << c.name;
        EXPECT_EQ(out[video::screenBytes - 1], 7) << c.name;
        for (std::size_t i = 0; i < video::blockBytes; ++i) {
            ASSERT_EQ(out[i], i < video::screenBytes ? 7 : untouched) << c.name << " byte " << i;
            ASSERT_EQ(other[i], untouched) << c.name << " wrote the other block, byte " << i;
        }
    }
}

}  // namespace
