// Frames become screen pixels in one place: each index through its palette
// colour, components widened from 6 to 8 bits, each pixel a whole square.
#include "platform/frame_expander.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST(FrameExpander, EveryPixelIsItsColourWidenedAndRepeatedAsASquare) {
    video::Block frame{};
    // The multiplier is odd, so the low byte of i * 7 runs through all 256 values in any 256 bytes
    // in a row, and every palette entry gets used.
    for (std::size_t i = 0; i < video::screenBytes; ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7);
    // The last bytes of the block are never shown.
    frame[video::screenBytes] = 255;
    video::Palette palette{};
    // For example, entry 13 is 65, which the expected colour below masks to 1.
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(i * 5);  // also values above 63: the top bits go
    struct Case {
        int scale;
        platform::PixelLayout layout;
        std::size_t padding;  // bytes past each row's pixels
    };
    const Case cases[] = {
        {1, platform::PixelLayout::rgb24, 0},    {3, platform::PixelLayout::rgb24, 5},
        {1, platform::PixelLayout::xrgb8888, 0}, {2, platform::PixelLayout::xrgb8888, 12},
        {4, platform::PixelLayout::xrgb8888, 0}, {5, platform::PixelLayout::xrgb8888, 4},
        {1, platform::PixelLayout::rgba32, 0},   {3, platform::PixelLayout::rgba32, 8}};
    for (const Case& c : cases) {
        const std::size_t bytes = platform::bytesPerPixel(c.layout);
        const std::size_t width = video::screenWidth * c.scale,
                          height = video::screenHeight * c.scale;
        const std::size_t pitch = width * bytes + c.padding;
        // The fill value lets the padding check further down notice a write past a row's pixels.
        std::vector<std::uint8_t> pixels(pitch * height, 0xAB);
        platform::expandFrame(frame, palette, c.scale, c.layout, pixels.data(), pitch);
        std::size_t wrong = 0;
        // Stopping after the first bad row keeps a failure quick, so the count reported is that
        // row's alone, not the whole picture's.
        for (std::size_t y = 0; y < height && wrong == 0; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                // Dividing by the scale maps a screen pixel back to its source: at scale 3, x = 7
                // and y = 4 come from column 2 of row 1.
                const std::uint8_t index = frame[(y / c.scale) * video::screenWidth + x / c.scale];
                const std::uint8_t r = video::widenComponent(palette[3 * index] & 63);
                const std::uint8_t g = video::widenComponent(palette[3 * index + 1] & 63);
                const std::uint8_t b = video::widenComponent(palette[3 * index + 2] & 63);
                const std::uint8_t* p = &pixels[y * pitch + x * bytes];
                if (c.layout == platform::PixelLayout::rgb24) {
                    wrong += p[0] != r || p[1] != g || p[2] != b;
                } else if (c.layout == platform::PixelLayout::rgba32) {
                    wrong += p[0] != r || p[1] != g || p[2] != b || p[3] != 255;
                } else {
                    // The pixel is compared as one 32-bit word in the machine's own byte order,
                    // unlike the byte-by-byte layouts above; the copy avoids reading a byte buffer
                    // through a pointer of another type.
                    std::uint32_t word;
                    std::memcpy(&word, p, sizeof word);
                    wrong +=
                        word != (0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
                }
            }
            // The padding of each row is left as it was.
            for (std::size_t k = width * bytes; k < pitch; ++k)
                wrong += pixels[y * pitch + k] != 0xAB;
        }
        EXPECT_EQ(wrong, 0u) << "scale " << c.scale << ", " << bytes << " bytes a pixel, padding "
                             << c.padding;
    }
}

// A window redraws only the rows that changed: the others keep what they show.
TEST(FrameExpander, OnlyTheRowsAskedForAreWritten) {
    video::Block frame{};
    // Indices stay within 1 to 200, so an index copied raw into the pixels would match neither the
    // 0 of an untouched byte nor the 255 of a written one.
    for (std::size_t i = 0; i < video::screenBytes; ++i)
        frame[i] = static_cast<std::uint8_t>(1 + i % 200);
    video::Palette palette{};
    palette.fill(63);  // every colour white: a written pixel is 0xFFFFFFFF
    constexpr int scale = 3;
    // With no padding, every byte of a line belongs to a pixel, so the check below can cover the
    // whole pitch.
    constexpr std::size_t pitch = video::screenWidth * scale * 4;
    std::vector<std::uint8_t> pixels(pitch * video::screenHeight * scale, 0);
    platform::FrameRows rows;
    // These are rows of the frame, not lines of the window: the first and last, two neighbours and
    // one alone.
    for (const std::size_t y : {0, 1, 57, 199}) rows.set(y);
    platform::expandFrame(frame, palette, scale, platform::PixelLayout::xrgb8888, pixels.data(),
                          pitch, rows);
    for (std::size_t line = 0; line < video::screenHeight * scale; ++line) {
        const bool asked = rows[line / scale];
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(line * pitch);
        EXPECT_TRUE(
            std::all_of(first, first + pitch, [&](auto b) { return b == (asked ? 255 : 0); }))
            << "line " << line << (asked ? " not written" : " written");
    }
}

}  // namespace
