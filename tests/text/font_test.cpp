// Text drawing: each letter against the font strip, the advances and the
// centring of a line, transparency and colours, and the block-end clip.
#include "text/font.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/font.h"
#include "support/work_blocks.h"
#include "text/glyph_offsets.h"

namespace {

// Letters can only write 249 to 255 and 0 to 7, so a pixel still holding 0x77 was left alone.
constexpr std::uint8_t ground = 0x77;  // what the target holds before the text

// The letter as the font format defines it, written into expected: row r, byte j of the
// letter gives pixels start + r*320 + 2j and + 1; nibble 0 leaves the pixel; nothing at or
// beyond byte 65,536.
void referenceGlyph(video::Block& expected, int glyph, std::size_t start) {
    // Offsets count nibbles, one per pixel, and halving gives whole bytes. A letter 25 wide gets
    // 12 bytes, so 24 columns are drawn and the odd one is lost. The entry after the glyph's own
    // is read too, so the table needs one more entry than there are letters.
    const std::size_t w = (text::glyphOffsets[glyph + 1] - text::glyphOffsets[glyph]) / 2;
    const std::size_t first = 2 + text::glyphOffsets[glyph] / 2;
    for (std::size_t r = 0; r < 34; ++r) {
        for (std::size_t j = 0; j < w; ++j) {
            // The strip stores all letters side by side: 34 rows of 247 bytes, with a letter's
            // rows 247 bytes apart.
            const std::uint8_t byte = data::fontBitmap[r * 247 + first + j];
            // The high nibble is the left pixel of the pair.
            const std::uint8_t nibbles[2] = {static_cast<std::uint8_t>(byte >> 4),
                                             static_cast<std::uint8_t>(byte & 15)};
            for (std::size_t k = 0; k < 2; ++k) {
                const std::size_t at = start + r * 320 + 2 * j + k;
                // The index is wider than 16 bits, so a pixel beyond the block is dropped here and
                // does not come back at the top.
                if (nibbles[k] != 0 && at < expected.size()) {
                    // Nibble 1 gives 249 and 7 gives 255; 8 reaches 256 and becomes 0, and 15
                    // becomes 7.
                    expected[at] = static_cast<std::uint8_t>((nibbles[k] + 248) % 256);
                }
            }
        }
    }
}

std::unique_ptr<video::Block> groundBlock() {
    auto block = std::make_unique<video::Block>();
    block->fill(ground);
    return block;
}

// The length must fit its single byte, so this holds for strings of up to 255 characters.
std::vector<std::uint8_t> lengthPrefixed(const std::string& s) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(s.size())};
    bytes.insert(bytes.end(), s.begin(), s.end());
    return bytes;
}

TEST(FontColours, NibblesMapToTheTopOfThePaletteAndEightToZero) {
    struct Case {
        std::uint8_t nibble, index;
    };
    for (const Case c : {Case{1, 249}, Case{4, 252}, Case{6, 254}, Case{7, 255}, Case{8, 0},
                         Case{9, 1}, Case{15, 7}}) {
        EXPECT_EQ(text::colourOfNibble(c.nibble), c.index) << int(c.nibble);
    }
}

TEST(DrawGlyph, EveryLetterMatchesTheStripAndLeavesTransparentPixels) {
    testing_blocks::ScopedWorkBlocks blocks(ground);
    for (int glyph = 0; glyph < 26; ++glyph) {
        // Each letter starts from a clean ground, or the previous letter's pixels would count as
        // this one's.
        blocks.target().fill(ground);
        auto expected = groundBlock();
        // Row 40, column 100: the 34 rows end at row 73, so clipping plays no part here.
        const std::size_t start = 40 * 320 + 100;
        text::drawGlyph(static_cast<std::uint8_t>(glyph), start);
        referenceGlyph(*expected, glyph, start);
        // The whole block is compared, so a stray write far from the letter fails as well.
        ASSERT_EQ(blocks.target(), *expected) << "letter " << char('a' + glyph);
    }
}

TEST(DrawGlyph, OddWidthLetterDrawsOneColumnLessAndZDrawsNothing) {
    struct Case {
        char letter;
        std::size_t columns;  // pixel columns the letter may touch
    };
    testing_blocks::ScopedWorkBlocks blocks(ground);
    for (const Case c : {Case{'a', 24}, Case{'b', 24}, Case{'c', 22}, Case{'z', 0}}) {
        blocks.target().fill(ground);
        const std::size_t start = 20 * 320 + 50;
        text::drawGlyph(static_cast<std::uint8_t>(c.letter - 'a'), start);
        std::size_t rightmost = 0;
        bool drew = false;
        for (std::size_t i = 0; i < video::blockBytes; ++i) {
            if (blocks.target()[i] == ground) continue;
            drew = true;
            // The column is counted from the letter's left edge. A pixel one to the left of that
            // edge on a lower row gives 319, which also breaks the limit.
            const std::size_t col = (i - start) % 320;
            ASSERT_LT(col, c.columns) << c.letter << " wrote byte " << i;
            rightmost = std::max(rightmost, col);
        }
        EXPECT_EQ(drew, c.columns > 0) << c.letter;
    }
}

TEST(Advances, SpaceTenLetterWidthPlusOneZOne) {
    struct Case {
        std::uint8_t character;
        std::uint16_t advance;
    };
    // The advance uses the full width although drawing loses an odd column: a is 25 wide, draws 24
    // columns and advances 26. The letter z has width 0, which leaves only the 1.
    for (const Case c : {Case{'a', 26}, Case{'b', 25}, Case{'c', 23}, Case{'i', 7}, Case{'y', 21},
                         Case{'z', 1}, Case{' ', 10}}) {
        EXPECT_EQ(text::advanceOf(c.character), c.advance) << char(c.character);
    }
}

// Each case: a text, start and centred flag, and where its letters must land.
TEST(DrawText, PlacesEachLetterAtItsPenPosition) {
    struct Placed {
        char letter;
        std::size_t start;
    };
    struct Case {
        std::string text;
        std::uint16_t start, centred;
        std::vector<Placed> letters;
        const char* why;
    };
    const std::size_t row = 50 * 320;
    // The advances of a, b and c are 26, 25 and 23, together 74, and (320 - 74) / 2 = 123 is the
    // centred start. The next pens are 123 + 26 = 149 and 149 + 25 = 174. In "a b" the second
    // letter lands at 26 + 10 = 36.
    const std::vector<Case> cases = {
        {"abc", 0, 1, {{'a', 123}, {'b', 149}, {'c', 174}}, "total 74 centred at column 123"},
        {"abc", row, 1, {{'a', row + 123}, {'b', row + 149}, {'c', row + 174}}, "centred row 50"},
        {"abc", row + 7, 2, {{'a', row + 7}, {'b', row + 33}, {'c', row + 58}}, "2 is not 1"},
        {"abc", row + 7, 0, {{'a', row + 7}, {'b', row + 33}, {'c', row + 58}}, "not centred"},
        {"a b", row, 0, {{'a', row}, {'b', row + 36}}, "a space adds exactly 10"},
        {"za", row, 0, {{'a', row + 1}}, "z draws nothing and advances 1"},
        {"   ", row, 0, {}, "spaces only draw nothing"},
        {"   ", row, 1, {}, "spaces only draw nothing, centred"},
        {"", row, 0, {}, "empty"},
        {"", row, 1, {}, "empty, centred"},
    };
    testing_blocks::ScopedWorkBlocks blocks;
    for (const Case& c : cases) {
        blocks.target().fill(ground);
        auto expected = groundBlock();
        // The expected picture uses the positions written in the table, not advanceOf, so a wrong
        // advance cannot cancel itself out.
        for (const Placed& p : c.letters) referenceGlyph(*expected, p.letter - 'a', p.start);
        text::drawText(lengthPrefixed(c.text), c.start, c.centred);
        EXPECT_EQ(blocks.target(), *expected) << '"' << c.text << "\": " << c.why;

        // The ground is laid again because the first call already drew the same text; otherwise a
        // string_view overload that drew nothing would pass.
        blocks.target().fill(ground);
        text::drawText(std::string_view(c.text), c.start, c.centred);
        EXPECT_EQ(blocks.target(), *expected) << '"' << c.text << "\" from a string_view";
    }
}

TEST(DrawText, ReadsNoMoreCharactersThanTheLengthByteOrTheSpanHold) {
    testing_blocks::ScopedWorkBlocks blocks;
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    // Both cases must show just a and b: the first stops at its length byte, the second at the end
    // of the span, whichever comes first.
    const Case cases[] = {
        {{2, 'a', 'b', 'c'}, "length 2 of a longer buffer"},
        {{9, 'a', 'b'}, "a length byte beyond the span"},
    };
    for (const Case& c : cases) {
        blocks.target().fill(ground);
        auto expected = groundBlock();
        referenceGlyph(*expected, 0, 100);
        // The pen for b is 100 plus the advance of a, 26.
        referenceGlyph(*expected, 1, 126);
        text::drawText(c.bytes, 100, 0);
        EXPECT_EQ(blocks.target(), *expected) << c.why;
    }
    blocks.target().fill(ground);
    // An empty span lacks even the length byte, and asking for centring covers that path as well.
    text::drawText(std::span<const std::uint8_t>(), 100, 1);
    EXPECT_EQ(blocks.target(), *groundBlock()) << "an empty span";
}

TEST(DrawText, GreetingsEntriesPassStraightIn) {
    testing_blocks::ScopedWorkBlocks blocks;
    for (const auto& entry : data::greetingsTable) {
        // Byte 0 of an entry is its length and the letters follow from byte 1.
        const std::string name(entry.begin() + 1, entry.begin() + 1 + entry[0]);
        auto expected = groundBlock();
        // drawText writes wherever renderTarget points, so the same routine draws the expected
        // picture into its own block first.
        video::renderTarget = expected.get();
        text::drawText(text::makeText(name), 80 * 320, 1);
        // The pointer must go back before the second drawing, and before expected is freed at the
        // end of the pass.
        video::renderTarget = &blocks.target();
        blocks.target().fill(ground);
        text::drawText(entry, 80 * 320, 1);
        EXPECT_EQ(blocks.target(), *expected) << name;
    }
}

TEST(MakeText, PrefixesTheLengthAndKeepsAtMost255Characters) {
    const text::TextBytes abc = text::makeText("abc");
    EXPECT_EQ(abc[0], 3);
    EXPECT_EQ(abc[1], 'a');
    EXPECT_EQ(abc[3], 'c');
    EXPECT_EQ(abc[4], 0);
    // A length byte can hold at most 255, so 300 characters are cut to 255. The last one kept sits
    // at index 255, after the length at index 0.
    const text::TextBytes longest = text::makeText(std::string(300, 'a'));
    EXPECT_EQ(longest[0], 255);
    EXPECT_EQ(longest[255], 'a');
}

// The target sits directly in front of a guard block, so a write past the end shows.
struct GuardedTarget {
    // The order of the two members matters: the guard has to follow the target in memory.
    video::Block target;
    video::Block guard;
};

TEST(DrawText, RunsIntoTheHiddenBytesButNeverPastTheBlock) {
    struct Case {
        std::uint16_t start;
        bool reachesHidden;
        const char* why;
    };
    // Only 1,536 / 320 = 4.8 rows lie below the picture, so a 34-row letter fits
    // whole in the block with its top on row 171 at most.
    const Case cases[] = {
        {166 * 320 + 100, false, "top row 166: the descenders end on the last visible row"},
        {171 * 320 + 0, true, "top row 171: the descenders run into the hidden bytes"},
        {190 * 320 + 40, true, "top row 190: rows below the block end are dropped"},
        {65535 - 10 * 320, true, "started so low that most of the letter is clipped"},
        {65535, false, "the last byte: p clipped away, the pen wraps and y lands on top"},
    };
    testing_blocks::ScopedWorkBlocks blocks;
    auto guarded = std::make_unique<GuardedTarget>();
    // Padding between the members would take a short overrun unnoticed, so the size must be
    // exactly two blocks.
    static_assert(sizeof(GuardedTarget) == 2 * video::blockBytes);
    for (const Case& c : cases) {
        guarded->target.fill(ground);
        guarded->guard.fill(ground);
        video::renderTarget = &guarded->target;
        text::drawText(text::makeText("py"), c.start, 0);
        auto expected = groundBlock();
        referenceGlyph(*expected, 'p' - 'a', c.start);
        // The pen is a 16-bit pixel index: past the last byte it wraps to the top.
        referenceGlyph(*expected, 'y' - 'a', (c.start + text::advanceOf('p')) % video::blockBytes);
        EXPECT_EQ(guarded->target, *expected) << c.why;
        EXPECT_EQ(guarded->guard, *groundBlock()) << c.why << ": wrote past the block";
        bool hidden = false;
        // The bytes from 64,000 to 65,535 are in the block but not in the picture.
        for (std::size_t i = video::screenBytes; i < video::blockBytes; ++i) {
            hidden = hidden || guarded->target[i] != ground;
        }
        EXPECT_EQ(hidden, c.reachesHidden) << c.why;
    }
    // The guarded target is freed before the fixture ends, so the pointer is first moved back to a
    // block that is still alive.
    video::renderTarget = &blocks.target();
}

}  // namespace
