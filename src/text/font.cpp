// Letters from the packed 4-bit font strip, two pixels per byte, placed by a
// linear pixel index into the render target's 65,536-byte block.
#include "text/font.h"

#include <algorithm>

#include "common/int_rules.h"
#include "data/font.h"
#include "text/glyph_offsets.h"
#include "video/screen.h"

namespace text {

namespace {

constexpr std::size_t glyphAreaByte = 2;  // letters start at byte 2 (pixel column 4) of a row
constexpr std::uint8_t firstLetter = 'a';
constexpr std::uint8_t lastLetter = 'z';
constexpr std::uint8_t space = ' ';
constexpr std::uint8_t transparent = 0;
constexpr std::uint8_t nibbleBits = 4;
constexpr std::uint8_t nibbleMask = 0x0F;
constexpr std::size_t pixelsPerByte = 2;  // high nibble the left pixel, low nibble the right
constexpr int colourOffset = 248;  // nibble n is palette index (n + 248) mod 256: 1..7 -> 249..255

bool isLetter(std::uint8_t c) {
    return c >= firstLetter && c <= lastLetter;
}

std::uint16_t imageWidth(std::uint8_t glyph) {
    return static_cast<std::uint16_t>(glyphOffsets[glyph + 1] - glyphOffsets[glyph]);
}

}  // namespace

std::uint8_t colourOfNibble(std::uint8_t nibble) {
    return common::wrap8(nibble + colourOffset);
}

std::uint16_t advanceOf(std::uint8_t character) {
    if (character == space) return spaceAdvance;
    if (!isLetter(character)) return 0;
    return static_cast<std::uint16_t>(imageWidth(character - firstLetter) + 1);
}

void drawGlyph(std::uint8_t glyph, std::uint16_t start) {
    if (static_cast<std::size_t>(glyph) + 1 >= glyphOffsets.size()) return;
    // An odd image width loses its last column: the strip holds whole bytes only.
    const std::size_t w = imageWidth(glyph) / pixelsPerByte;
    if (w == 0) return;
    std::uint8_t* block = video::renderTarget->data();
    const std::size_t firstByte = glyphAreaByte + glyphOffsets[glyph] / pixelsPerByte;
    for (std::size_t r = 0; r < data::fontRows; ++r) {
        const std::size_t rowStart = start + r * video::screenWidth;
        // Callers keep letters inside the block; this cheap clip at its end keeps a
        // letter started too low from writing past it all the same.
        if (rowStart >= video::blockBytes) break;
        const std::size_t room = video::blockBytes - rowStart;
        const std::uint8_t* source = &data::fontBitmap[r * data::fontRowBytes + firstByte];
        for (std::size_t j = 0; j < w; ++j) {
            const std::size_t x = pixelsPerByte * j;
            const std::uint8_t left = source[j] >> nibbleBits;
            const std::uint8_t right = source[j] & nibbleMask;
            if (left != transparent && x < room) block[rowStart + x] = colourOfNibble(left);
            if (right != transparent && x + 1 < room)
                block[rowStart + x + 1] = colourOfNibble(right);
        }
    }
}

void drawText(std::span<const std::uint8_t> text, std::uint16_t start, std::uint16_t centred) {
    if (text.empty()) return;
    const auto characters = text.subspan(1, std::min<std::size_t>(text[0], text.size() - 1));
    if (centred == centredFlag) {
        std::int32_t total = 0;
        for (const std::uint8_t c : characters) total += advanceOf(c);
        // Half the spare width, truncated toward zero; the pen is a 16-bit index and wraps.
        start = common::wrap16(start + common::div32(video::screenWidth - total, 2));
    }
    for (const std::uint8_t c : characters) {
        if (isLetter(c)) drawGlyph(static_cast<std::uint8_t>(c - firstLetter), start);
        start = common::wrap16(start + advanceOf(c));
    }
}

void drawText(std::string_view text, std::uint16_t start, std::uint16_t centred) {
    const TextBytes bytes = makeText(text);
    drawText(std::span<const std::uint8_t>(bytes), start, centred);
}

}  // namespace text
