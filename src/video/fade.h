// Palette fades: every fade-in, fade-out and colour flash is computed on the
// palette alone, from a level 0..64 (64 = the full transform) stepped by the refreshes that passed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/screen.h"

namespace video {

inline constexpr std::int16_t levelNone = 0;   ///< a level that leaves the source as it is
inline constexpr std::int16_t levelFull = 64;  ///< a level that applies the whole transform

/// First byte of a transform: 0 rewrites all 256 colours, 3 keeps colour 0 of the destination.
inline constexpr std::size_t allColours = 0;
inline constexpr std::size_t keepColourZero = 3;

/// The one fade level the scenes share; signed 16-bit, kept in 0..64. Each scene sets it on entry.
extern std::int16_t fadeLevel;

/// destination[i] = source[i] * level div 64 for i = firstByte..767; bytes before
/// firstByte are left alone. Components 0..63, level 0..64.
void scalePalette(Palette& destination, const Palette& source, std::int16_t level,
                  std::size_t firstByte);

/// destination[i] = ((63 - source[i]) * amount + source[i] * (64 - amount)) div 64 for
/// i = firstByte..767: amount 0 copies, 64 inverts, truncated in between. Amount 0..64.
void blendTowardInverse(Palette& destination, const Palette& source, std::int16_t amount,
                        std::size_t firstByte);

/// level += delta (the refreshes since the last step), clamped to at most 64.
void raiseLevel(std::int16_t& level, std::uint16_t delta);

/// level -= delta (the refreshes since the last step), clamped to at least 0.
void lowerLevel(std::int16_t& level, std::uint16_t delta);

/// The tunnels' one-shot inverse flash: shows inverse colours on the first pass that
/// sees the flash position, then returns to the faded colours over 64 refreshes.
struct Flash {
    std::int16_t level = levelNone;  ///< 0..64, how far the loaded colours are inverted
    bool fired = false;              ///< set once the flash has gone off in this scene

    /// Back to the scene-entry state: level 0, not fired.
    void reset();

    /// Pass step 1: lowerLevel on the level by delta.
    void decay(std::uint16_t delta);

    /// Pass step 2: on the first call whose song position is flashPosition,
    /// marks the flash fired and sets the level to 64; later calls do nothing.
    void fireAt(std::uint16_t position, std::uint16_t flashPosition);

    /// Pass step 3, once faded is up to date: blendTowardInverse from faded into shown
    /// with the level, first byte 3, then setPalette(shown).
    void show(const Palette& faded, Palette& shown) const;
};

}  // namespace video
