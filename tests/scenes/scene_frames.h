// Helpers for reading recorded scenes: which pass drew a shown refresh, the
// palettes a fade step should load, and pictures rebuilt from the renderers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/palette.h"
#include "support/recording.h"
#include "video/fade.h"
#include "video/screen.h"

namespace scene_frames {

using testing_support::InProcessRecording;
using testing_support::ShownFrame;

/// A refresh shows the picture of the pass that waited for the refresh before it
/// (the recorder's clock moves one refresh per wait): the song as that pass saw it.
inline const platform::Refresh& drawnBy(const InProcessRecording& rec, std::uint64_t refresh) {
    return rec.timeline.at(refresh - 1);
}

/// The kept refreshes whose picture was drawn by a pass of this scene that saw position.
inline std::vector<std::uint64_t> drawnDuring(const InProcessRecording& rec, int scene,
                                              std::uint16_t position) {
    std::vector<std::uint64_t> out;
    for (const auto& [refresh, frame] : rec.kept) {
        if (refresh == 0) continue;
        const platform::Refresh& by = drawnBy(rec, refresh);
        if (by.scene == scene && by.position == position) out.push_back(refresh);
    }
    return out;
}

inline bool allZero(const std::vector<std::uint8_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

inline bool colourZeroBlack(const video::Palette& p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

/// basePalette scaled by level into colours 1..255, colour 0 black.
inline video::Palette scaledBase(std::int16_t level) {
    video::Palette p{};
    video::scalePalette(p, data::basePalette, level, video::keepColourZero);
    return p;
}

/// source blended toward its inverse by amount in colours 1..255, colour 0 black.
inline video::Palette towardInverse(const video::Palette& source, std::int16_t amount) {
    video::Palette p{};
    video::blendTowardInverse(p, source, amount, video::keepColourZero);
    return p;
}

inline std::vector<std::uint8_t> visible(const video::Block& block) {
    return {block.begin(), block.begin() + video::screenBytes};
}

/// Runs draw with renderTarget on a fresh zeroed block and returns its visible bytes.
template <typename Draw>
std::vector<std::uint8_t> drawnIntoScratch(Draw draw) {
    auto scratch = std::make_unique<video::Block>();
    scratch->fill(0);
    video::Block* saved = video::renderTarget;
    video::renderTarget = scratch.get();
    draw();
    video::renderTarget = saved;
    return visible(*scratch);
}

/// Index of the first pixel where a and b differ, or -1.
inline long firstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ia == a.end() && ib == b.end() ? -1 : static_cast<long>(ia - a.begin());
}

}  // namespace scene_frames
