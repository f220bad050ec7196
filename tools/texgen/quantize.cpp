// k-means colour reduction with a fixed start, so the palette is the same
// bytes on every run.
#include "quantize.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "video/screen.h"

namespace texgen {

namespace {

constexpr int redWeight = 30;
constexpr int greenWeight = 59;
constexpr int blueWeight = 11;
constexpr double weightSum = redWeight + greenWeight + blueWeight;
constexpr long componentMax = video::componentMax;
constexpr double levelSpan = componentMax + 1.0;  // brightness levels 0..63 fall into bins
constexpr int lloydRounds = 40;
constexpr int brightnessBins = 64;
// Pixel weights flatten the brightness histogram this far (0 none, 1 fully)
// so the rare bright tones still get entries and the ramp climbs evenly.
constexpr double histogramFlattening = 0.5;

double brightnessOf(const Rgb& c) {
    return (redWeight * c.r + greenWeight * c.g + blueWeight * c.b) / weightSum;
}

double distance2(const Rgb& a, const Rgb& b) {
    const double dr = a.r - b.r;
    const double dg = a.g - b.g;
    const double db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

Rgb toRgb(const Colour6& c) {
    return {double(c.r), double(c.g), double(c.b)};
}

std::uint8_t roundComponent(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, componentMax));
}

Colour6 roundColour(const Rgb& c) {
    return {roundComponent(c.r), roundComponent(c.g), roundComponent(c.b)};
}

}  // namespace

int brightness(const Colour6& c) {
    return redWeight * c.r + greenWeight * c.g + blueWeight * c.b;
}

std::vector<Colour6> reduceToRamp(const std::vector<Rgb>& input,
                                  const std::vector<double>& emphasis, std::size_t count,
                                  Colour6 darkest, Colour6 brightest) {
    if (count < 3 || input.size() < count)
        throw std::invalid_argument("too few pixels for the ramp");
    if (emphasis.size() != input.size()) throw std::invalid_argument("one emphasis per pixel");

    // Clamp the pixels into the ramp's ends, so the fixed end colours are
    // really the darkest and brightest colours there are.
    const double floorLevel = brightness(darkest) / weightSum;
    const double ceilLevel = brightness(brightest) / weightSum;
    std::vector<Rgb> pixels = input;
    for (Rgb& p : pixels) {
        if (brightnessOf(p) < floorLevel) p = toRgb(darkest);
        if (brightnessOf(p) > ceilLevel) p = toRgb(brightest);
    }

    std::vector<double> level(pixels.size());
    std::vector<int> histogram(brightnessBins, 0);
    auto binOf = [&](double l) {
        return std::clamp(static_cast<int>(l / levelSpan * brightnessBins), 0, brightnessBins - 1);
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        level[i] = brightnessOf(pixels[i]);
        ++histogram[static_cast<std::size_t>(binOf(level[i]))];
    }
    std::vector<double> weight(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        weight[i] = emphasis[i] * std::pow(histogram[static_cast<std::size_t>(binOf(level[i]))],
                                           -histogramFlattening);
    }

    // Start: centres at evenly spaced weighted-brightness quantiles, so the
    // ramp is spread over the whole range before the first round.
    std::vector<std::size_t> order(pixels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return level[a] < level[b]; });
    const double totalWeight = std::accumulate(weight.begin(), weight.end(), 0.0);
    std::vector<Rgb> centre(count);
    centre.front() = toRgb(darkest);
    centre.back() = toRgb(brightest);
    {
        double running = 0.0;
        std::size_t next = 1;
        for (std::size_t k = 0; k < order.size() && next + 1 < count; ++k) {
            running += weight[order[k]];
            const double target = totalWeight * static_cast<double>(next) / double(count - 1);
            if (running >= target) centre[next++] = pixels[order[k]];
        }
        while (next + 1 < count) centre[next++] = pixels[order.back()];
    }

    // Lloyd rounds; the two end centres stay where they are.
    std::vector<std::size_t> owner(pixels.size(), 0);
    for (int round = 0; round < lloydRounds; ++round) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            double best = std::numeric_limits<double>::max();
            for (std::size_t k = 0; k < count; ++k) {
                const double d = distance2(pixels[i], centre[k]);
                if (d < best) {
                    best = d;
                    owner[i] = k;
                }
            }
        }
        std::vector<Rgb> sum(count);
        std::vector<double> mass(count, 0.0);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            Rgb& s = sum[owner[i]];
            s.r += weight[i] * pixels[i].r;
            s.g += weight[i] * pixels[i].g;
            s.b += weight[i] * pixels[i].b;
            mass[owner[i]] += weight[i];
        }
        for (std::size_t k = 1; k + 1 < count; ++k) {
            if (mass[k] > 0.0) {
                centre[k] = {sum[k].r / mass[k], sum[k].g / mass[k], sum[k].b / mass[k]};
                continue;
            }
            // An empty centre moves to the pixel worst served by the others.
            double worst = -1.0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const double d = distance2(pixels[i], centre[owner[i]]);
                if (d > worst) {
                    worst = d;
                    centre[k] = pixels[i];
                }
            }
        }
    }

    std::vector<Colour6> ramp(count);
    for (std::size_t k = 0; k < count; ++k) ramp[k] = roundColour(centre[k]);
    ramp.front() = darkest;
    ramp.back() = brightest;
    // Rounding may carry a centre past an end; the ends win.
    for (std::size_t k = 1; k + 1 < count; ++k) {
        if (brightness(ramp[k]) < brightness(darkest)) ramp[k] = darkest;
        if (brightness(ramp[k]) > brightness(brightest)) ramp[k] = brightest;
    }
    std::stable_sort(ramp.begin() + 1, ramp.end() - 1, [](const Colour6& a, const Colour6& b) {
        if (brightness(a) != brightness(b)) return brightness(a) < brightness(b);
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    });
    return ramp;
}

std::size_t nearestInRamp(const std::vector<Colour6>& ramp, const Rgb& c, std::size_t first,
                          std::size_t last) {
    std::size_t best = first;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t k = first; k <= last; ++k) {
        const double d = distance2(c, toRgb(ramp[k]));
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

}  // namespace texgen
