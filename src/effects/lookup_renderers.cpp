// The lookup renderers' inner loops: two table reads, an add, a mask, one atlas
// read and one store per pixel; no multiplication, no branch, no bounds test.
#include "effects/lookup_renderers.h"

#include "effects/atlas.h"
#include "effects/lookup_tap.h"
#include "video/screen.h"

namespace effects {

std::array<std::uint8_t, twistEntries> twistTable{};
LookupTap* lookupTap = nullptr;

namespace {

constexpr unsigned rowShift = 8;  // a texture position holds the row in its high byte
constexpr std::uint8_t stripColumns =
    0x7F;  // the twisted tunnel keeps 7 column bits, all 8 row bits

// Every index is below 65,536 by construction (a 16-bit position, or 0x7F7F plus a
// base), so the four blocks are read and written without tests.
void drawLookup(video::Block& destination, std::uint16_t base, std::uint16_t scroll) {
    const std::uint8_t* distance = video::workBufferA->data();
    const std::uint8_t* angle = video::workBufferB->data();
    const std::uint8_t* atlas = video::atlasBuffer->data();
    std::uint8_t* out = destination.data();
    for (std::size_t i = 0; i < video::screenBytes; ++i) {
        // faithful: one 16-bit sum, so a column sum above 255 carries into the row.
        const auto position =
            static_cast<std::uint16_t>((angle[i] << rowShift) + distance[i] + scroll);
        const auto cell = static_cast<std::uint16_t>((position & quadrantMask) + base);
        out[i] = atlas[cell];
    }
}

}  // namespace

void drawTwistedTunnel() {
    const std::uint8_t* distance = video::workBufferA->data();
    const std::uint8_t* angle = video::workBufferB->data();
    const std::uint8_t* atlas = video::atlasBuffer->data();
    std::uint8_t* out = video::videoMemory.data();
    for (std::size_t i = 0; i < video::screenBytes; ++i) {
        const std::uint8_t d = distance[i];
        // The row wraps as a byte and is not masked: tile 0 above tile 2 as one 128x256 strip.
        const auto row = static_cast<std::uint8_t>(angle[i] + twistTable[d]);
        out[i] = atlas[(static_cast<std::size_t>(row) << rowShift) | (d & stripColumns)];
    }
    if (lookupTap != nullptr) lookupTap->lookupDrawn({LookupKind::twistedTunnel, 0, 0});
}

void drawLookupToScreen(std::uint16_t base, std::uint16_t scroll) {
    drawLookup(video::videoMemory, base, scroll);
    if (lookupTap != nullptr) lookupTap->lookupDrawn({LookupKind::lookupToScreen, base, scroll});
}

void drawLookupToTarget(std::uint16_t base, std::uint16_t scroll) {
    drawLookup(*video::renderTarget, base, scroll);
    if (lookupTap != nullptr) lookupTap->lookupDrawn({LookupKind::lookupToTarget, base, scroll});
}

}  // namespace effects
