// Draws the letters of the font strip from a TrueType font: each letter is
// rendered large, fitted into its fixed cell, reduced to coverage, quantised to
// the white body and grey edges, and ringed with a black outline.
#include "strip.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "text/glyph_offsets.h"

namespace fontgen {

namespace {

/// Pixels per em of the large rendering the cells are sampled from: about 28
/// large pixels per strip row, so rounding a sample box to whole large pixels
/// moves its edges by under a twentieth of a strip pixel.
constexpr int largeEm = 1024;

/// How much thinner than the font's bold the strokes are drawn, in em: the
/// outline ring adds a black pixel to every side, and without this the
/// counters of a, e and s close up. In 26.6 large pixels for FreeType.
constexpr double strokeThinningEm = 0.03;
constexpr FT_Pos thinning = -static_cast<FT_Pos>(strokeThinningEm * largeEm * 64);

/// Coverage, in percent, from which a pixel takes each nibble; below the lowest
/// it stays transparent and is left to the outline.
constexpr int bodyCoverage = 80;
constexpr int edgeHighCoverage = 60;
constexpr int edgeMidCoverage = 40;
constexpr int edgeLowCoverage = 20;

/// Strip row edges (0 = top of row 0) the font's reference heights land on;
/// the body lies one row inside the outline rows of strip.h.
constexpr int ascenderEdge = ascenderTopRow + 1;   // top of 'l'
constexpr int xHeightEdge = xHeightTopRow + 1;     // top of 'x'
constexpr int baselineEdge = baselineOutlineRow;   // baseline
constexpr int descenderEdge = descenderBottomRow;  // bottom of 'p'

/// A height or a position as an exact fraction, numerator over a positive
/// denominator: every edge below is one, so that rounding it to whole large
/// pixels gives the same pixel on every machine, whatever its floating point.
struct Fraction {
    std::int64_t numerator, denominator;
    /// The nearest whole number, halves away from zero (as std::lround).
    int rounded() const {
        const std::int64_t twice = 2 * (numerator < 0 ? -numerator : numerator) + denominator;
        const auto magnitude = static_cast<int>(twice / (2 * denominator));
        return numerator < 0 ? -magnitude : magnitude;
    }
};

/// a + (b - a) * t for t = tNumerator / tDenominator, exactly.
Fraction lerp(int a, int b, int tNumerator, int tDenominator) {
    return {std::int64_t{a} * tDenominator + std::int64_t{b - a} * tNumerator, tDenominator};
}

/// A letter rendered large: 8-bit coverage with a summed-area table for box sums.
struct LargeGlyph {
    int left = 0;  ///< large-pixel x of bitmap column 0 from the pen origin
    int top = 0;   ///< large-pixel y (up) of bitmap row 0 above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint64_t> sums;  ///< (width+1) x (rows+1), sums[y][x] over [0,x) x [0,y)
    int inkLeft = 0, inkRight = 0;    ///< inked x range [inkLeft, inkRight) from the origin
    int inkTop = 0, inkBottom = 0;    ///< inked y range, inkTop above inkBottom (y up)

    /// Sum of coverage over bitmap columns [x0, x1) and rows [y0, y1), clipped to the bitmap.
    std::uint64_t boxSum(int x0, int x1, int y0, int y1) const {
        x0 = std::clamp(x0, 0, width);
        x1 = std::clamp(x1, 0, width);
        y0 = std::clamp(y0, 0, rows);
        y1 = std::clamp(y1, 0, rows);
        if (x0 >= x1 || y0 >= y1) return 0;
        const auto at = [&](int x, int y) {
            return sums[static_cast<std::size_t>(y) * (width + 1) + x];
        };
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }
};

std::optional<LargeGlyph> renderLarge(FT_Face face, char letter, std::string& error) {
    const bool loaded = FT_Load_Char(face, static_cast<FT_ULong>(letter),
                                     FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
                        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    if (!loaded || FT_Outline_EmboldenXY(&face->glyph->outline, thinning, thinning) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        error = std::string("cannot render the letter '") + letter + "' from the font";
        return std::nullopt;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    LargeGlyph glyph;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.sums.assign(static_cast<std::size_t>(glyph.width + 1) * (glyph.rows + 1), 0);
    int minX = glyph.width, maxX = -1, minY = glyph.rows, maxY = -1;
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint64_t rowSum = 0;
        for (int x = 0; x < glyph.width; ++x) {
            rowSum += line[x];
            glyph.sums[static_cast<std::size_t>(y + 1) * (glyph.width + 1) + x + 1] =
                glyph.sums[static_cast<std::size_t>(y) * (glyph.width + 1) + x + 1] + rowSum;
            if (line[x] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        error = std::string("the font has no image for the letter '") + letter + "'";
        return std::nullopt;
    }
    glyph.inkLeft = glyph.left + minX;
    glyph.inkRight = glyph.left + maxX + 1;
    glyph.inkTop = glyph.top - minY;
    glyph.inkBottom = glyph.top - maxY - 1;
    return glyph;
}

/// Which heights of the font (large pixels above the baseline) each strip row
/// covers. Three linear bands: ascender, x-height, descender. The round
/// overshoot of letters like o above the x-height and below the baseline falls
/// between the bands and is dropped, so round and flat letters share their top
/// and bottom rows and the outline rows stay where the layout wants them.
struct RowMap {
    int ascender;     // top of 'l'
    int roundTop;     // top of 'o'
    int xHeight;      // top of 'x'
    int roundBottom;  // bottom of 'o', at or below the baseline
    int descender;    // bottom of 'p'

    /// Heights of the top and bottom edges of strip row `row`.
    std::pair<Fraction, Fraction> span(int row) const {
        if (row < xHeightEdge) {
            const int rows = xHeightEdge - ascenderEdge;
            return {lerp(roundTop, ascender, xHeightEdge - row, rows),
                    lerp(roundTop, ascender, xHeightEdge - row - 1, rows)};
        }
        if (row < baselineEdge) {
            const int rows = baselineEdge - xHeightEdge;
            return {lerp(0, xHeight, baselineEdge - row, rows),
                    lerp(0, xHeight, baselineEdge - row - 1, rows)};
        }
        const int rows = descenderEdge - baselineEdge;
        return {lerp(roundBottom, descender, row - baselineEdge, rows),
                lerp(roundBottom, descender, row + 1 - baselineEdge, rows)};
    }
};

/// The nibble of a pixel whose box of area large pixels sums to sum (each 0..255).
std::uint8_t quantise(std::uint64_t sum, std::uint64_t area) {
    // sum / (255 * area) >= percent / 100, in whole numbers.
    const auto atLeast = [&](int percent) {
        return 100 * sum >= static_cast<std::uint64_t>(percent) * 255 * area;
    };
    if (atLeast(bodyCoverage)) return nibbleBody;
    if (atLeast(edgeHighCoverage)) return nibbleEdgeHigh;
    if (atLeast(edgeMidCoverage)) return nibbleEdgeMid;
    if (atLeast(edgeLowCoverage)) return nibbleEdgeLow;
    return nibbleClear;
}

/// Fills the cell of letter g: ink fitted to the cell's columns less one outline
/// column each side, rows through rowMap, then outlined.
void drawLetter(const LargeGlyph& glyph, const RowMap& rowMap, int g, StripPixels& pixels) {
    const LetterSpan span = letterSpan(g);
    const int cellLeft = span.firstByte * 2;
    const int cellColumns = span.bytes * 2;
    if (cellColumns < 3) return;

    // Column c of the cell's inner columns starts at inkLeft + (c - 1) * inkWidth / (cellColumns -
    // 2).
    const int inkWidth = glyph.inkRight - glyph.inkLeft;
    const auto columnToX = [&](int column) {
        return Fraction{
            std::int64_t{glyph.inkLeft} * (cellColumns - 2) + std::int64_t{column - 1} * inkWidth,
            cellColumns - 2}
            .rounded();
    };

    std::vector<std::uint8_t> cell(static_cast<std::size_t>(cellColumns) * stripRows, nibbleClear);
    const auto at = [&](int column, int row) -> std::uint8_t& {
        return cell[static_cast<std::size_t>(row) * cellColumns + column];
    };
    // Rows 0 and 33 and the outer columns are left for the outline.
    for (int row = ascenderTopRow + 1; row < descenderBottomRow; ++row) {
        // Large-bitmap rows grow downwards from glyph.top.
        const auto [top, bottom] = rowMap.span(row);
        const auto below = [&](Fraction height) {  // glyph.top - height
            return Fraction{std::int64_t{glyph.top} * height.denominator - height.numerator,
                            height.denominator}
                .rounded();
        };
        const int y0 = below(top), y1 = below(bottom);
        for (int column = 1; column <= cellColumns - 2; ++column) {
            const int x0 = columnToX(column) - glyph.left;
            const int x1 = columnToX(column + 1) - glyph.left;
            if (x1 <= x0 || y1 <= y0) continue;
            const auto area =
                static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
            at(column, row) = quantise(glyph.boxSum(x0, x1, y0, y1), area);
        }
    }

    // The outline takes every clear pixel that touches the letter, diagonals
    // included, so no grey or white pixel ever meets the background directly.
    for (int row = 0; row < stripRows; ++row) {
        for (int column = 0; column < cellColumns; ++column) {
            if (at(column, row) != nibbleClear) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    const int c = column + dx, r = row + dy;
                    if (c < 0 || c >= cellColumns || r < 0 || r >= stripRows) continue;
                    const std::uint8_t n = at(c, r);
                    touches = n != nibbleClear && n != nibbleOutline;
                }
            }
            if (touches) at(column, row) = nibbleOutline;
        }
    }

    for (int row = 0; row < stripRows; ++row)
        for (int column = 0; column < cellColumns; ++column)
            pixels[static_cast<std::size_t>(row) * stripColumns + cellLeft + column] =
                at(column, row);
}

}  // namespace

LetterSpan letterSpan(int g) {
    const int left = text::glyphOffsets[static_cast<std::size_t>(g)];
    const int right = text::glyphOffsets[static_cast<std::size_t>(g) + 1];
    return LetterSpan{glyphAreaByte + left / 2, (right - left) / 2};
}

std::optional<std::string> checkLayout() {
    std::array<int, data::fontRowBytes> owner{};
    owner.fill(-1);
    for (int g = 0; g < letterCount; ++g) {
        const LetterSpan span = letterSpan(g);
        if (span.bytes < 0 || span.firstByte < glyphAreaByte ||
            span.firstByte + span.bytes > static_cast<int>(data::fontRowBytes))
            return std::string("letter '") + static_cast<char>('a' + g) +
                   "' lies outside the strip row";
        for (int b = span.firstByte; b < span.firstByte + span.bytes; ++b) {
            if (owner[static_cast<std::size_t>(b)] >= 0)
                return std::string("letters '") +
                       static_cast<char>('a' + owner[static_cast<std::size_t>(b)]) + "' and '" +
                       static_cast<char>('a' + g) + "' share strip byte " + std::to_string(b);
            owner[static_cast<std::size_t>(b)] = g;
        }
    }
    return std::nullopt;
}

std::optional<StripPixels> rasteriseStrip(const std::string& fontPath, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(fontPath, ignored)) {
        error = "font " + fontPath + " not found (install the Debian package fonts-dejavu-core)";
        return std::nullopt;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return std::nullopt;
    }
    FT_Face face = nullptr;
    std::optional<StripPixels> result;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, largeEm) != 0) {
        error = "cannot read the font " + fontPath;
    } else {
        std::vector<LargeGlyph> glyphs;
        for (int g = 0; g < letterCount - 1 && error.empty(); ++g) {
            auto glyph = renderLarge(face, static_cast<char>('a' + g), error);
            if (glyph) glyphs.push_back(std::move(*glyph));
        }
        if (error.empty()) {
            const auto& x = glyphs['x' - 'a'];
            const auto& o = glyphs['o' - 'a'];
            const RowMap rowMap{glyphs['l' - 'a'].inkTop, std::max(o.inkTop, x.inkTop), x.inkTop,
                                std::min(o.inkBottom, 0), glyphs['p' - 'a'].inkBottom};
            StripPixels pixels(static_cast<std::size_t>(stripColumns) * stripRows, nibbleClear);
            for (int g = 0; g < letterCount - 1; ++g)
                drawLetter(glyphs[static_cast<std::size_t>(g)], rowMap, g, pixels);
            result = std::move(pixels);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return result;
}

std::array<std::uint8_t, data::fontRows * data::fontRowBytes> packStrip(const StripPixels& pixels) {
    std::array<std::uint8_t, data::fontRows * data::fontRowBytes> packed{};
    for (std::size_t i = 0; i < packed.size(); ++i)
        packed[i] = static_cast<std::uint8_t>((pixels[2 * i] << 4) | pixels[2 * i + 1]);
    return packed;
}

}  // namespace fontgen
