// The display operations: exactly which bytes the fills and copies touch,
// the widening of palette components, and palettes recolouring without redraw.
#include "video/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using video::Block;

std::unique_ptr<Block> filledBlock(std::uint8_t value) {
    auto block = std::make_unique<Block>();
    block->fill(value);
    return block;
}

TEST(ClearBuffer, ClearsWholeFourByteGroupsOnly) {
    struct Case {
        std::uint16_t count;
        std::size_t cleared;
    };
    // The count is rounded down to a multiple of four: 64,003 clears 64,000 bytes and 7 clears 4,
    // while 0 clears nothing.
    for (const Case c : {Case{64000, 64000}, Case{64003, 64000}, Case{0, 0}, Case{7, 4}}) {
        auto block = filledBlock(0xAA);
        video::clearBuffer(*block, c.count);
        // With a fill of 0xAA, the offset of the first byte that is not 0 equals the number of
        // bytes cleared from the front.
        const auto firstKept =
            std::find_if(block->begin(), block->end(), [](auto b) { return b != 0; });
        EXPECT_EQ(static_cast<std::size_t>(firstKept - block->begin()), c.cleared) << c.count;
        // Everything after that point must be untouched, which rules out a second cleared stretch
        // further on.
        EXPECT_TRUE(std::all_of(firstKept, block->end(), [](auto b) { return b == 0xAA; }))
            << c.count;
    }
}

TEST(ClearVideoMemory, KeepsTheLastFourBytesOfTheBlock) {
    video::videoMemory.fill(0x55);
    video::clearVideoMemory();
    // The block has 65,536 bytes and the clear stops at 65,532, which is also what the largest
    // 16-bit count, 65,535, gives when rounded down to groups of four.
    EXPECT_TRUE(std::all_of(video::videoMemory.begin(), video::videoMemory.begin() + 65532,
                            [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(video::videoMemory.begin() + 65532, video::videoMemory.end(),
                            [](auto b) { return b == 0x55; }));
}

TEST(PresentBuffer, CopiesOnlyTheVisibleBytes) {
    video::videoMemory.fill(0x11);
    auto source = filledBlock(0x22);
    video::presentBuffer(*source);
    // The picture is 320 * 200 = 64,000 bytes; the 1,536 bytes behind it keep their old value
    // although the source block has them too.
    EXPECT_TRUE(std::all_of(video::videoMemory.begin(), video::videoMemory.begin() + 64000,
                            [](auto b) { return b == 0x22; }));
    EXPECT_TRUE(std::all_of(video::videoMemory.begin() + 64000, video::videoMemory.end(),
                            [](auto b) { return b == 0x11; }));
}

TEST(SetPalette, RecoloursWithoutTouchingThePicture) {
    video::videoMemory.fill(7);
    video::Palette black{};
    video::Palette colours{};
    // Components stay within 0 to 63, the 6-bit range that widenComponent takes.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i % 64);
    // Loading black first means the second call has to change the loaded palette, whatever an
    // earlier test left there.
    video::setPalette(black);
    EXPECT_EQ(video::loadedPalette, black);
    video::setPalette(colours);
    EXPECT_EQ(video::loadedPalette, colours);
    EXPECT_TRUE(std::all_of(video::videoMemory.begin(), video::videoMemory.end(),
                            [](auto b) { return b == 7; }));
}

TEST(WidenComponent, MapsSixBitsOntoTheFullEightBitRange) {
    struct Case {
        std::uint8_t in, out;
    };
    // The results match (v << 2) | (v >> 4): 16 gives 64 + 1 = 65 and 62 gives 248 + 3 = 251.
    // Shifting alone would stop at 252, so 63 would never reach full 255.
    for (const Case c :
         {Case{0, 0}, Case{1, 4}, Case{16, 65}, Case{32, 130}, Case{62, 251}, Case{63, 255}}) {
        EXPECT_EQ(video::widenComponent(c.in), c.out) << int(c.in);
    }
}

}  // namespace
