// The looks of the three tiles: noise, gradients and soft highlights mixed in
// RGB. Every ingredient is mirror-safe (field.h), so the mirrored atlas
// quadrants show no creases.
#include "materials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "video/screen.h"

namespace texgen {

namespace {

constexpr double unitToPalette = video::componentMax;  // 1.0 in the recipes is full intensity

// Fixed seeds: one per tile, so retuning one tile leaves the others alone.
constexpr std::uint64_t cloudSeed = 0x766F726C61303031ull;
constexpr std::uint64_t metalSeed = 0x766F726C61303032ull;
constexpr std::uint64_t duskSeed = 0x766F726C61303033ull;

// The tile pixel (x, y) = (-0.5, -0.5) is the corner that the atlas wrap
// joins to three mirror images of itself.
constexpr double outerCorner = -0.5;

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double smoothstep(double lo, double hi, double v) {
    const double t = clamp01((v - lo) / (hi - lo));
    return t * t * (3.0 - 2.0 * t);
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(const Rgb& c, double k) {
    return {c.r * k, c.g * k, c.b * k};
}

Rgb toPalette(const Rgb& unit) {
    return {clamp01(unit.r) * unitToPalette, clamp01(unit.g) * unitToPalette,
            clamp01(unit.b) * unitToPalette};
}

// A bump normalised to 1 at its own centre, whatever its images add there.
double unitBump(double x, double y, double cx, double cy, double radius) {
    return mirroredBump(x, y, cx, cy, radius) / mirroredBump(cx, cy, cx, cy, radius);
}

// Closeness to the outer corner: 1 there, falling smoothly towards the middle
// lines (to exp(-1 / softness) where one meets the outer edge).
double cornerGlow(int x, int y, double softness) {
    return std::exp(-(towardMiddle(x) + towardMiddle(y)) / softness);
}

std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y * tileSide + x);
}

// 1 over most of the tile, falling to 0 on its inner edge (the quadrant's
// middle line) with zero slope there, so the mirrored dark cross has no crease.
double edgeFade(int coord) {
    return 1.0 - std::pow(towardMiddle(coord), 4.0);
}

// A smooth ramp through evenly spaced colour stops, t in 0..1: a Catmull-Rom
// curve, so neither kinks (bright lines) nor flat steps (bands) show.
Rgb ramp(const std::initializer_list<Rgb>& stops, double t) {
    const std::vector<Rgb> s(stops);
    const double pos = clamp01(t) * static_cast<double>(s.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(pos), s.size() - 2);
    const double f = pos - static_cast<double>(i);
    const Rgb& p0 = s[i == 0 ? 0 : i - 1];
    const Rgb& p1 = s[i];
    const Rgb& p2 = s[i + 1];
    const Rgb& p3 = s[std::min(i + 2, s.size() - 1)];
    auto curve = [f](double a, double b, double c, double d) {
        return b +
               0.5 * f *
                   (c - a + f * (2.0 * a - 5.0 * b + 4.0 * c - d + f * (3.0 * (b - c) + d - a)));
    };
    return {curve(p0.r, p1.r, p2.r, p3.r), curve(p0.g, p1.g, p2.g, p3.g),
            curve(p0.b, p1.b, p2.b, p3.b)};
}

// How thin the cloud rims are: the folded noise raised to this power.
constexpr double rimSharpness = 4.0;
// The lining along each puff's outline: where the cloud field crosses this
// level, lit over this much of the field's unit spread.
constexpr double liningLevel = 0.5;
constexpr double liningWidth = 0.15;

// The cloud tile's frame along its inner edges (the quadrant's middle lines):
// a dark groove on the edge and a lit lip a few texels inside it. Both are
// even about the middle line, so the mirrored quadrant shows one groove.
constexpr double grooveWidth = 5.5;   // texels to 1/e of the groove's depth
constexpr double grooveDepth = 0.80;  // share of the brightness the groove takes
constexpr double lipDistance = 12.0;  // texels from the edge to the lip's crest
constexpr double lipWidth = 2.0;      // texels to 1/e of the lip's light
constexpr double lipLight = 0.55;     // share of the lip colour on the crest

// Texels from the tile's inner edge to the centre of pixel coord.
double fromInnerEdge(int coord) {
    return tileSide - 0.5 - coord;
}

// 1 on the inner edge, falling to 0 a few texels in.
double groove(int coord) {
    const double d = fromInnerEdge(coord) / grooveWidth;
    return std::exp(-d * d);
}

// 1 on the lip's crest, 0 on the edge and further in.
double lip(int coord) {
    const double d = (fromInnerEdge(coord) - lipDistance) / lipWidth;
    return std::exp(-d * d);
}

// Share of tile 2 in the cloud tile's row y: all of it on the outer edge,
// where the first tunnel joins the two, half of it four rows in, almost none
// ten rows in.
double joinShare(int y) {
    return std::exp(-towardMiddle(y) / 0.015);
}

}  // namespace

Image makeDuskTile() {
    Rng rng(duskSeed);
    const Field haze = cosineNoise(rng, 2.0, 1.0, 7.0);
    const Field hue = cosineNoise(rng, 2.2, 1.0, 4.0);

    Image out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            // Round near the corner (towardMiddle(x) + towardMiddle(y) grows like
            // the squared distance from it), held up by the edge factor until
            // it drops to exactly black, with zero slope, on the middle lines.
            const double fall =
                std::exp(-(towardMiddle(x) + towardMiddle(y)) / 0.8) * edgeFade(x) * edgeFade(y);
            const double corner = cornerGlow(x, y, 0.30);
            const double value = fall * (0.78 + 0.08 * at(haze, x, y)) + 0.22 * corner;
            const double violetShare = smoothstep(-1.5, 1.5, at(hue, x, y));
            const Rgb deep = mix({0.06, 0.05, 0.24}, {0.13, 0.04, 0.22}, violetShare);
            const Rgb mid = mix({0.15, 0.14, 0.52}, {0.27, 0.12, 0.50}, violetShare);
            const Rgb body = mix({0.28, 0.30, 0.80}, {0.44, 0.26, 0.78}, violetShare);
            const Rgb c =
                ramp({{0.0, 0.0, 0.0}, deep, mid, body, {0.62, 0.56, 0.96}, {0.88, 0.84, 1.00}},
                     std::pow(value, 0.8));
            out[index(x, y)] = toPalette(c);
        }
    }
    return out;
}

Image makeCloudTile(const Image& dusk) {
    Rng rng(cloudSeed);
    const Field clouds = cosineNoise(rng, 1.5, 1.0, 20.0);
    const Field wisps = cosineNoise(rng, 1.1, 5.0, 16.0);
    const Field hue = cosineNoise(rng, 1.2, 2.0, 11.0);
    const Field puffs = cosineNoise(rng, 2.0, 1.0, 9.0);

    const Rgb brown{0.58, 0.30, 0.20};
    const Rgb violet{0.44, 0.28, 0.62};
    const Rgb brownRim{1.00, 0.84, 0.72};
    const Rgb violetRim{0.90, 0.80, 1.00};
    const Rgb glow{0.98, 0.86, 0.84};
    const Rgb lipColour{0.86, 0.72, 0.90};

    Image out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            const double fold = 1.0 - std::abs(at(wisps, x, y));
            // Billowed clouds: the folded noise adds rims between puffs.
            const double cloud = clamp01(0.42 + 0.24 * at(clouds, x, y) + 0.14 * fold);
            const double ridge = clamp01(fold);  // 1 on a fold, 0 a unit of noise away
            // The lit parts: the tops of the thick puffs, brighter along the
            // folds; thin rims along the folds in thick cloud; and a lining
            // along each puff's outline. About one pixel in ten is lit, so
            // the tile stays dark on the whole.
            const double thick = smoothstep(-0.6, 1.2, at(clouds, x, y));
            const double top =
                smoothstep(0.1, 1.9, 0.7 * at(puffs, x, y) + 0.7 * at(clouds, x, y)) *
                (0.8 + 0.2 * ridge);
            const double edge = (at(clouds, x, y) - liningLevel) / liningWidth;
            const double rim = std::pow(ridge, rimSharpness) * thick + 0.6 * std::exp(-edge * edge);
            const double lit = clamp01(top + rim);
            const double corner = cornerGlow(x, y, 0.40);
            const double value = 0.03 + 0.22 * cloud + 0.80 * corner * (0.6 + 0.4 * cloud);
            const double violetShare = smoothstep(-1.4, 1.4, at(hue, x, y));
            Rgb c = scale(mix(brown, violet, violetShare), value * 1.25);
            c = mix(c, mix(brownRim, violetRim, violetShare), 0.85 * lit);
            c = mix(c, glow, 0.9 * cornerGlow(x, y, 0.18) * (0.6 + 0.4 * cloud));
            // The frame: a planar window of the mirrored quadrant centred on
            // the corner (a wall of the final box) ends in it on every side.
            const double inGroove = 1.0 - (1.0 - groove(x)) * (1.0 - groove(y));
            const double onLip = (1.0 - (1.0 - lip(x)) * (1.0 - lip(y))) * (1.0 - inGroove);
            c = mix(c, lipColour, lipLight * onLip);
            c = scale(c, 1.0 - grooveDepth * inGroove);
            // The first tunnel puts this tile's top edge against tile 2's top
            // edge; the rows near it turn into tile 2's own rows, so the two
            // tiles meet without a step.
            out[index(x, y)] = mix(toPalette(c), dusk[index(x, y)], joinShare(y));
        }
    }
    return out;
}

Image makeMetalTile() {
    Rng rng(metalSeed);
    const Field mottle = cosineNoise(rng, 1.3, 3.0, 20.0);
    const Field fine = cosineNoise(rng, 0.8, 10.0, 24.0);
    const Field tintShift = cosineNoise(rng, 2.0, 1.0, 6.0);

    const Rgb greyGreen{0.82, 1.00, 0.86};
    const Rgb white{1.00, 1.00, 62.0 / unitToPalette};  // the ramp's brightest entry

    Image out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            const double value = 0.52 + 0.075 * at(mottle, x, y) + 0.025 * at(fine, x, y);
            Rgb c = scale(greyGreen, value);
            c.r += 0.02 * at(tintShift, x, y);
            c.b -= 0.015 * at(tintShift, x, y);
            // Soft union of the two highlights: no kink where they overlap.
            const double light = 1.0 - (1.0 - unitBump(x, y, 45.0, 30.0, 9.5)) *
                                           (1.0 - unitBump(x, y, outerCorner, outerCorner, 6.5));
            c = mix(c, white, smoothstep(0.0, 1.0, light));
            out[index(x, y)] = toPalette(c);
        }
    }
    return out;
}

}  // namespace texgen
