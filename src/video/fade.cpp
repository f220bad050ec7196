// The palette fade arithmetic: integer multiply, add and a division by 64 only,
// so that it runs every pass over 765 or 768 bytes.
#include "video/fade.h"

#include <algorithm>

#include "video/display_tap.h"

namespace video {

std::int16_t fadeLevel = levelNone;

void scalePalette(Palette& destination, const Palette& source, std::int16_t level,
                  std::size_t firstByte) {
    // At most 63 * 64 = 4032: the product never leaves 16 bits.
    for (std::size_t i = firstByte; i < paletteBytes; ++i) {
        destination[i] = static_cast<std::uint8_t>(source[i] * level / levelFull);
    }
}

void blendTowardInverse(Palette& destination, const Palette& source, std::int16_t amount,
                        std::size_t firstByte) {
    for (std::size_t i = firstByte; i < paletteBytes; ++i) {
        const int s = source[i];
        const int inverse = componentMax - s;
        destination[i] =
            static_cast<std::uint8_t>((inverse * amount + s * (levelFull - amount)) / levelFull);
    }
}

// The sums are taken in 32 bits, so a long stall (a large delta) still
// clamps instead of wrapping the 16-bit level.
void raiseLevel(std::int16_t& level, std::uint16_t delta) {
    level = static_cast<std::int16_t>(std::min<std::int32_t>(level + delta, levelFull));
}

void lowerLevel(std::int16_t& level, std::uint16_t delta) {
    level = static_cast<std::int16_t>(std::max<std::int32_t>(level - delta, levelNone));
}

void Flash::reset() {
    level = levelNone;
    fired = false;
}

void Flash::decay(std::uint16_t delta) {
    lowerLevel(level, delta);
}

void Flash::fireAt(std::uint16_t position, std::uint16_t flashPosition) {
    if (position == flashPosition && !fired) {
        fired = true;
        level = levelFull;
    }
}

void Flash::show(const Palette& faded, Palette& shown) const {
    blendTowardInverse(shown, faded, level, keepColourZero);
    setPalette(shown);
    if (displayTap != nullptr) displayTap->flashShown(level);
}

}  // namespace video
