// Mirror-safe noise and shapes for the texture tiles.
#include "field.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace texgen {

namespace {

// The mirrored quadrant is 128 pixels wide: the tile, then its reflection.
constexpr double quadrantSide = 2.0 * tileSide;

// Phase of a pixel coordinate over the mirrored quadrant: pixel centres sit at
// x + 0.5, so cos(k * phase) is even about x = -0.5 and x = 63.5 for every k.
double phase(double coord) {
    return std::numbers::pi * (coord + 0.5) / tileSide;
}

// One axis of mirroredBump: the centre, its reflection about the outer edge,
// and both shifted by one quadrant either way, cover every image that matters
// for radii well below a quadrant.
double mirroredGauss(double coord, double centre, double radius) {
    double sum = 0.0;
    for (int wrap = -1; wrap <= 1; ++wrap) {
        for (double image : {centre, -1.0 - centre}) {
            const double d = coord - (image + wrap * quadrantSide);
            sum += std::exp(-d * d / (2.0 * radius * radius));
        }
    }
    return sum;
}

}  // namespace

std::uint64_t Rng::next() {
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Rng::gaussian() {
    const double u = 1.0 - uniform();  // (0, 1], so the logarithm is finite
    const double v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

double towardMiddle(double coord) {
    return 0.5 - 0.5 * std::cos(phase(coord));
}

double mirroredBump(double x, double y, double cx, double cy, double radius) {
    return mirroredGauss(x, cx, radius) * mirroredGauss(y, cy, radius);
}

Field cosineNoise(Rng& rng, double slope, double lowest, double highest) {
    const int top = static_cast<int>(std::ceil(highest));
    const auto terms = static_cast<std::size_t>(top + 1);

    // basis[k][x] = cos(k * phase(x)).
    std::vector<std::vector<double>> basis(terms, std::vector<double>(tileSide));
    for (std::size_t k = 0; k < terms; ++k) {
        for (int x = 0; x < tileSide; ++x) {
            basis[k][static_cast<std::size_t>(x)] = std::cos(static_cast<double>(k) * phase(x));
        }
    }

    // The coefficients are drawn for every (a, b) in a fixed order, inside the
    // band or not, so that a change of band keeps the other terms' randomness.
    std::vector<double> coeff(terms * terms, 0.0);
    std::vector<double> power(terms * terms, 0.0);
    for (std::size_t a = 0; a < terms; ++a) {
        for (std::size_t b = 0; b < terms; ++b) {
            const double g = rng.gaussian();
            const double f = std::hypot(static_cast<double>(a), static_cast<double>(b));
            if (f < lowest || f > highest || f == 0.0) continue;
            const double amp = std::pow(f, -slope);
            coeff[a * terms + b] = g * amp;
            power[a * terms + b] = amp * amp;
        }
    }

    Field out{};
    for (int y = 0; y < tileSide; ++y) {
        for (int x = 0; x < tileSide; ++x) {
            double value = 0.0;
            double variance = 0.0;
            for (std::size_t a = 0; a < terms; ++a) {
                const double ca = basis[a][static_cast<std::size_t>(x)];
                for (std::size_t b = 0; b < terms; ++b) {
                    const double cb = basis[b][static_cast<std::size_t>(y)];
                    value += coeff[a * terms + b] * ca * cb;
                    variance += power[a * terms + b] * ca * ca * cb * cb;
                }
            }
            // Near the mirror lines the even terms add up in phase, so the raw
            // series is stronger there; dividing by its own spread keeps the
            // texture equally busy everywhere and hides the lines.
            out[static_cast<std::size_t>(y * tileSide + x)] =
                variance > 0.0 ? value / std::sqrt(variance) : 0.0;
        }
    }
    return out;
}

}  // namespace texgen
