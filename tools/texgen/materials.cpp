// The looks of the three tiles: noise, gradients and soft highlights mixed in
// RGB. Every ingredient is mirror-safe (field.h), so the mirrored atlas
// quadrants show no creases.
#include "materials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace texgen {

namespace {

constexpr double unitToPalette = 63.0;  // 1.0 in the recipes is full DAC intensity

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

// Closeness to the outer corner: 1 there, falling smoothly to 0 on the middle lines.
double cornerGlow(int x, int y, double softness) {
    return std::exp(-(towardMiddle(x) + towardMiddle(y)) / softness);
}

std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y * tileSide + x);
}

}  // namespace

Image makeCloudTile() {
    Rng rng(cloudSeed);
    const Field clouds = cosineNoise(rng, 1.5, 1.0, 20.0);
    const Field grain = cosineNoise(rng, 1.0, 8.0, 24.0);
    const Field hue = cosineNoise(rng, 2.0, 1.0, 5.0);

    const Rgb brown{0.60, 0.33, 0.22};
    const Rgb violet{0.45, 0.27, 0.62};
    const Rgb glow{1.00, 0.84, 0.78};

    Image out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            const double cloud = clamp01(0.5 + 0.22 * at(clouds, x, y) + 0.05 * at(grain, x, y));
            const double corner = cornerGlow(x, y, 0.45);
            const double value = 0.10 + 0.32 * cloud + 0.55 * corner * (0.7 + 0.3 * cloud);
            const Rgb tint = mix(brown, violet, smoothstep(-0.9, 0.9, at(hue, x, y)));
            Rgb c = scale(tint, value * 1.25);
            c = mix(c, glow, 0.55 * std::pow(corner, 2.0) * cloud);
            out[index(x, y)] = toPalette(c);
        }
    }
    return out;
}

Image makeMetalTile() {
    Rng rng(metalSeed);
    const Field mottle = cosineNoise(rng, 1.2, 3.0, 22.0);
    const Field fine = cosineNoise(rng, 0.6, 12.0, 28.0);
    const Field tintShift = cosineNoise(rng, 2.0, 1.0, 6.0);

    const Rgb greyGreen{0.84, 1.00, 0.86};
    const Rgb white{1.00, 1.00, 62.0 / 63.0};

    Image out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            const double value = 0.50 + 0.10 * at(mottle, x, y) + 0.035 * at(fine, x, y);
            Rgb c = scale(greyGreen, value);
            c.r += 0.025 * at(tintShift, x, y);
            const double light = std::max(unitBump(x, y, 45.0, 30.0, 9.0),
                                          unitBump(x, y, outerCorner, outerCorner, 6.0));
            c = mix(c, white, smoothstep(0.0, 1.0, light));
            out[index(x, y)] = toPalette(c);
        }
    }
    return out;
}

Image makeDuskTile() {
    Rng rng(duskSeed);
    const Field drift = cosineNoise(rng, 2.0, 1.0, 6.0);
    const Field hue = cosineNoise(rng, 2.0, 1.0, 4.0);

    const Rgb indigo{0.10, 0.06, 0.32};
    const Rgb violet{0.38, 0.28, 0.80};
    const Rgb lavender{0.82, 0.76, 1.00};

    Image out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            const double fall = (1.0 - towardMiddle(x)) * (1.0 - towardMiddle(y));
            const double value = std::pow(fall, 1.2) * (0.92 + 0.08 * at(drift, x, y));
            Rgb c = value < 0.45 ? mix({0.0, 0.0, 0.0}, indigo, value / 0.45)
                                 : mix(indigo, violet, (value - 0.45) / 0.35);
            if (value > 0.8) c = mix(violet, lavender, (value - 0.8) / 0.2);
            c.r += 0.05 * at(hue, x, y) * value;
            out[index(x, y)] = toPalette(c);
        }
    }
    return out;
}

}  // namespace texgen
