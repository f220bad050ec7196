// The video's planes: one 256-entry table per plane, made once per frame from
// the palette, then each source row looked up once and copied down for the
// rest of its square, as the frame expander does for packed pixels.
#include "platform/offline/video_sink_planes.h"

#include <cstring>
#include <vector>

namespace platform {

namespace {

using PlaneTable = std::array<std::uint8_t, video::colourCount>;

// n / d rounded to the nearest whole number, halves away from zero; d > 0.
constexpr std::int64_t roundedQuotient(std::int64_t n, std::int64_t d) {
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// BT.709's luma weights in ten-thousandths (they sum to 10,000), and the
// divisors that scale B - Y' and R - Y' to -0.5..0.5: 2 (1 - Kb) and 2 (1 - Kr).
constexpr std::int64_t kr = 2126, kg = 7152, kb = 722, whole = 10000;
constexpr std::int64_t cbDivisor = 2 * (whole - kb), crDivisor = 2 * (whole - kr);
// Studio range: Y' spans 219 steps from 16, Cb and Cr 224 steps around 128.
constexpr std::int64_t lumaBlack = 16, lumaSteps = 219, chromaZero = 128, chromaSteps = 224;
constexpr std::int64_t fullScale = 255;

// Every colour of plane k of the picture (in gbrp: 0 green, 1 blue, 2 red;
// in yuv420p: 0 Y', 1 Cb, 2 Cr).
std::array<PlaneTable, 3> planeTables(const video::Palette& palette, PlaneLayout layout) {
    const video::RgbPalette rgb = video::expandPalette(palette);
    std::array<PlaneTable, 3> tables{};
    for (std::size_t c = 0; c < video::colourCount; ++c) {
        if (layout == PlaneLayout::gbrp) {
            tables[0][c] = rgb[c].g;
            tables[1][c] = rgb[c].b;
            tables[2][c] = rgb[c].r;
        } else {
            const StudioYCbCr v = toStudioYCbCr(rgb[c]);
            tables[0][c] = v.y;
            tables[1][c] = v.cb;
            tables[2][c] = v.cr;
        }
    }
    return tables;
}

// One plane of the frame through table, each pixel a scale x scale square.
void expandPlane(const video::Block& frame, const PlaneTable& table, int scale, std::uint8_t* out) {
    const std::size_t s = static_cast<std::size_t>(scale);
    const std::size_t width = video::screenWidth * s;
    for (int y = 0; y < video::screenHeight; ++y) {
        const std::uint8_t* source =
            frame.data() + static_cast<std::size_t>(y) * video::screenWidth;
        std::uint8_t* row = out;
        for (int x = 0; x < video::screenWidth; ++x, row += s)
            std::memset(row, table[source[x]], s);
        for (std::size_t r = 1; r < s; ++r) std::memcpy(out + r * width, out, width);
        out += s * width;
    }
}

// One chroma plane at half the picture's width and height, each sample the
// rounded mean of the four pixels it covers; for an odd scale, where a sample
// may straddle two source pixels in either direction.
void averagePlane(const video::Block& frame, const PlaneTable& table, int scale,
                  std::uint8_t* out) {
    const int width = video::screenWidth * scale / 2, height = video::screenHeight * scale / 2;
    std::vector<int> left(static_cast<std::size_t>(width)), right(left.size());
    for (int x = 0; x < width; ++x) {
        left[static_cast<std::size_t>(x)] = 2 * x / scale;
        right[static_cast<std::size_t>(x)] = (2 * x + 1) / scale;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top =
            frame.data() + static_cast<std::size_t>(2 * y / scale) * video::screenWidth;
        const std::uint8_t* bottom =
            frame.data() + static_cast<std::size_t>((2 * y + 1) / scale) * video::screenWidth;
        for (std::size_t x = 0; x < left.size(); ++x) {
            const int sum = table[top[left[x]]] + table[top[right[x]]] + table[bottom[left[x]]] +
                            table[bottom[right[x]]];
            *out++ = static_cast<std::uint8_t>((sum + 2) / 4);
        }
    }
}

}  // namespace

StudioYCbCr toStudioYCbCr(video::Rgb colour) {
    const std::int64_t r = colour.r, g = colour.g, b = colour.b;
    const std::int64_t luma = kr * r + kg * g + kb * b;  // Y' x 10,000, 0..255 x 10,000
    const auto y = lumaBlack + roundedQuotient(lumaSteps * luma, fullScale * whole);
    const auto cb =
        chromaZero + roundedQuotient(chromaSteps * (whole * b - luma), fullScale * cbDivisor);
    const auto cr =
        chromaZero + roundedQuotient(chromaSteps * (whole * r - luma), fullScale * crDivisor);
    return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(cb),
            static_cast<std::uint8_t>(cr)};
}

void expandPlanes(const video::Block& frame, const video::Palette& palette, int scale,
                  PlaneLayout layout, std::uint8_t* planes) {
    const auto tables = planeTables(palette, layout);
    const std::size_t full = static_cast<std::size_t>(video::screenBytes) * scale * scale;
    expandPlane(frame, tables[0], scale, planes);
    planes += full;
    for (std::size_t k = 1; k < 3; ++k) {
        if (layout == PlaneLayout::gbrp) {
            expandPlane(frame, tables[k], scale, planes);
            planes += full;
        } else if (scale % 2 == 0) {
            // Every sample lies inside one source pixel: a plain square of half the size.
            expandPlane(frame, tables[k], scale / 2, planes);
            planes += full / 4;
        } else {
            averagePlane(frame, tables[k], scale, planes);
            planes += full / 4;
        }
    }
}

}  // namespace platform
