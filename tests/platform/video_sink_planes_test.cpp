// What a video's encoder is sent: every pixel a square of its palette colour,
// as planar RGB for the lossless file and as BT.709 studio-range Y'CbCr 4:2:0
// for the other, whose chroma samples take the mean of the pixels they cover.
#include "platform/offline/video_sink_planes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PlaneLayout;
using platform::StudioYCbCr;

TEST(VideoPlanes, ColoursConvertToStudioRangeBt709) {
    struct Case {
        video::Rgb colour;
        StudioYCbCr expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {16, 128, 128}},        {{255, 255, 255}, {235, 128, 128}},
        {{128, 128, 128}, {126, 128, 128}}, {{255, 0, 0}, {63, 102, 240}},
        {{0, 255, 0}, {173, 42, 26}},       {{0, 0, 255}, {32, 240, 118}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::toStudioYCbCr(c.colour), c.expected)
            << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
    }
}

// A frame whose neighbouring pixels all differ, through a palette of distinct colours.
struct Fixture {
    video::Block frame{};
    video::Palette palette{};
    video::RgbPalette rgb{};
    Fixture() {
        for (int y = 0; y < video::screenHeight; ++y) {
            for (int x = 0; x < video::screenWidth; ++x)
                frame[static_cast<std::size_t>(y * video::screenWidth + x)] =
                    static_cast<std::uint8_t>(x * 5 + y * 11);
        }
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = static_cast<std::uint8_t>((i * 37 + i / 3) % 64);
        rgb = video::expandPalette(palette);
    }
    // The colour of output pixel (x, y) at scale.
    video::Rgb at(int x, int y, int scale) const {
        return rgb[frame[static_cast<std::size_t>(y / scale * video::screenWidth + x / scale)]];
    }
};

TEST(VideoPlanes, PlanarRgbIsGreenBlueRedPlanesOfSquares) {
    const Fixture f;
    for (const int scale : {1, 2, 3}) {
        const int width = video::screenWidth * scale, height = video::screenHeight * scale;
        std::vector<std::uint8_t> planes(planeBytes(PlaneLayout::gbrp, width, height), 0xAB);
        platform::expandPlanes(f.frame, f.palette, scale, PlaneLayout::gbrp, planes.data());
        const std::size_t plane = static_cast<std::size_t>(width) * height;
        std::size_t wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const video::Rgb c = f.at(x, y, scale);
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                wrong +=
                    planes[i] != c.g || planes[plane + i] != c.b || planes[2 * plane + i] != c.r;
            }
        }
        EXPECT_EQ(wrong, 0u) << "scale " << scale;
    }
}

TEST(VideoPlanes, ChromaSamplesAreTheRoundedMeanOfThePixelsTheyCover) {
    const Fixture f;
    // Even scales keep every sample inside one source pixel; odd ones straddle
    // a source pixel's edge at every other sample.
    for (const int scale : {1, 2, 3, 4}) {
        const int width = video::screenWidth * scale, height = video::screenHeight * scale;
        std::vector<std::uint8_t> planes(planeBytes(PlaneLayout::yuv420p, width, height), 0xAB);
        platform::expandPlanes(f.frame, f.palette, scale, PlaneLayout::yuv420p, planes.data());
        const std::size_t luma = static_cast<std::size_t>(width) * height;
        std::size_t wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                wrong += planes[static_cast<std::size_t>(y) * width + x] !=
                         platform::toStudioYCbCr(f.at(x, y, scale)).y;
        }
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                int cb = 0, cr = 0;
                for (const int dy : {0, 1}) {
                    for (const int dx : {0, 1}) {
                        const StudioYCbCr v =
                            platform::toStudioYCbCr(f.at(2 * x + dx, 2 * y + dy, scale));
                        cb += v.cb;
                        cr += v.cr;
                    }
                }
                const std::size_t i = static_cast<std::size_t>(y) * (width / 2) + x;
                wrong +=
                    planes[luma + i] != (cb + 2) / 4 || planes[luma + luma / 4 + i] != (cr + 2) / 4;
            }
        }
        EXPECT_EQ(wrong, 0u) << "scale " << scale;
    }
}

}  // namespace
