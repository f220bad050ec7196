// PNG previews of the font strip and of set text, through the shared PNG writer.
#include "preview.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "text/glyph_offsets.h"
#include "tools/common/png_write.h"
#include "video/formats.h"

namespace fontgen {

namespace {

constexpr int previewScale = 3;
constexpr int spaceAdvance = 10;
constexpr int sheetFramesAcross = 2;
constexpr int greetingsPerFrame = 4;
constexpr int frameMargin = 8;  // rows kept clear above the first and below the last line

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb grey6(int v) {
    const std::uint8_t c = video::widenComponent(static_cast<std::uint8_t>(v));
    return {c, c, c};
}

/// The palette greys the font is drawn with, colours 249..255, 6-bit.
constexpr std::array<int, 7> fontGreys = {0, 0, 10, 20, 30, 50, 63};
constexpr int firstFontColour = 249;
constexpr int nibbleColourBias = 248;  // nibble n is drawn as colour (n + 248) mod 256

/// A nibble's colour as the demo shows it; colours outside the font's greys
/// are never produced and show as magenta.
Rgb nibbleColour(std::uint8_t nibble) {
    const int colour = (nibble + nibbleColourBias) & 0xFF;
    if (colour >= firstFontColour)
        return grey6(fontGreys[static_cast<std::size_t>(colour - firstFontColour)]);
    return {255, 0, 255};
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 0) {}
    void set(int x, int y, Rgb c) {
        auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    }
    Rgb get(int x, int y) const {
        const auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Image upscale(const Image& source) {
    Image big(source.width * previewScale, source.height * previewScale);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.set(x, y, source.get(x / previewScale, y / previewScale));
    return big;
}

/// Writes image as a PNG; an earlier preview survives a failed write.
bool writePng(const Image& image, const std::string& path, std::string& error) {
    error = tools::writeRgbPng(path, image.width, image.height, image.rgb);
    return error.empty();
}

int letterWidth(int g) {
    return text::glyphOffsets[static_cast<std::size_t>(g) + 1] -
           text::glyphOffsets[static_cast<std::size_t>(g)];
}

/// Background of frame `frame`: a diagonal colour gradient crossed by soft
/// bands and a fine woven pattern, so letters are seen over bright, dark,
/// saturated and busy ground.
Rgb background(int frame, int x, int y) {
    const double phase = frame * 1.3;
    const double bands =
        0.5 + 0.5 * std::sin((x + 2 * y) * 0.045 + phase) * std::cos((x - y) * 0.031 - phase);
    const double weave = ((x ^ y) & 4) != 0 ? 1.0 : 0.7;
    const double t = static_cast<double>(x + y) / (video::screenWidth + video::screenHeight);
    const double r = 255.0 * weave * (0.25 + 0.75 * t) * (0.3 + 0.7 * bands);
    const double g = 255.0 * weave * (0.8 - 0.6 * t) * (0.2 + 0.8 * bands);
    const double b =
        255.0 * weave * (0.4 + 0.6 * std::fabs(std::sin(phase + t * 3.0))) * (1.0 - 0.6 * bands);
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

/// Sets text as the demo does: centred on the row from `top`, one letter image
/// after the other at its advance; pixels run on through the row-major frame.
void drawCentred(const StripPixels& pixels, const std::string& text, int top, Image& sheet,
                 int frameX, int frameY) {
    int start = top * video::screenWidth + (video::screenWidth - textAdvance(text)) / 2;
    for (char ch : text) {
        if (ch == ' ') {
            start += spaceAdvance;
            continue;
        }
        const int g = ch - 'a';
        const LetterSpan span = letterSpan(g);
        for (int row = 0; row < stripRows; ++row) {
            for (int column = 0; column < span.bytes * 2; ++column) {
                const std::uint8_t n = pixels[static_cast<std::size_t>(row) * stripColumns +
                                              span.firstByte * 2 + column];
                const int index = start + row * video::screenWidth + column;
                if (n == 0 || index < 0 || index >= static_cast<int>(video::screenBytes)) continue;
                sheet.set(frameX + index % video::screenWidth, frameY + index / video::screenWidth,
                          nibbleColour(n));
            }
        }
        start += letterWidth(g) + 1;
    }
}

}  // namespace

int textAdvance(const std::string& text) {
    int total = 0;
    for (char ch : text) total += ch == ' ' ? spaceAdvance : letterWidth(ch - 'a') + 1;
    return total;
}

bool writeFontPreview(const StripPixels& pixels, const std::string& path, std::string& error) {
    const Rgb blue = {40, 70, 170}, otherBlue = {60, 95, 200};
    std::vector<int> cellOf(stripColumns, -1);
    for (int g = 0; g < letterCount; ++g) {
        const LetterSpan span = letterSpan(g);
        for (int c = span.firstByte * 2; c < (span.firstByte + span.bytes) * 2; ++c)
            cellOf[static_cast<std::size_t>(c)] = g;
    }
    Image image(stripColumns, stripRows);
    for (int y = 0; y < stripRows; ++y) {
        for (int x = 0; x < stripColumns; ++x) {
            const std::uint8_t n = pixels[static_cast<std::size_t>(y) * stripColumns + x];
            const int cell = cellOf[static_cast<std::size_t>(x)];
            image.set(x, y,
                      n != 0 ? nibbleColour(n) : (cell >= 0 && cell % 2 == 1 ? otherBlue : blue));
        }
    }
    return writePng(upscale(image), path, error);
}

bool writeTextPreview(const StripPixels& pixels, const std::vector<std::string>& greetings,
                      const std::string& path, std::string& error) {
    std::vector<std::vector<std::string>> frames;
    frames.push_back({"quenta ro", "dornwasp", "kalup"});
    for (std::size_t i = 0; i < greetings.size(); i += greetingsPerFrame)
        frames.emplace_back(greetings.begin() + static_cast<std::ptrdiff_t>(i),
                            greetings.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    i + greetingsPerFrame, greetings.size())));
    frames.push_back({"abcdefgh", "ijklmnop", "qrstuvwxy"});

    Image sheet(video::screenWidth * sheetFramesAcross,
                video::screenHeight *
                    static_cast<int>((frames.size() + sheetFramesAcross - 1) / sheetFramesAcross));
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int frameX = static_cast<int>(f % sheetFramesAcross) * video::screenWidth;
        const int frameY = static_cast<int>(f / sheetFramesAcross) * video::screenHeight;
        for (int y = 0; y < video::screenHeight; ++y)
            for (int x = 0; x < video::screenWidth; ++x)
                sheet.set(frameX + x, frameY + y, background(static_cast<int>(f), x, y));
        // The credits sit on the title scene's rows; other frames spread their lines evenly.
        const std::vector<int> creditRows = {10, 70, 120};
        for (std::size_t line = 0; line < frames[f].size(); ++line) {
            const int slots = static_cast<int>(frames[f].size());
            const int top =
                f == 0 ? creditRows[line]
                       : frameMargin + static_cast<int>(line) *
                                           (video::screenHeight - stripRows - 2 * frameMargin) /
                                           std::max(1, slots - 1);
            drawCentred(pixels, frames[f][line], top, sheet, frameX, frameY);
        }
    }
    return writePng(upscale(sheet), path, error);
}

}  // namespace fontgen
