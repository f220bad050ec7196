// The display operations and the blocks: the displayed frame, the palette the
// display holds, and the work blocks that scenes draw into.
#include "video/screen.h"

#include <cstring>
#include <new>

#include "platform/machine.h"
#include "video/display_tap.h"

namespace video {

Block videoMemory{};
Palette loadedPalette{};
Palette workPalette{};
Palette auxPalette{};
Block* workBufferA = nullptr;
Block* atlasBuffer = nullptr;
Block* workBufferB = nullptr;
Block* renderTarget = nullptr;
DisplayTap* displayTap = nullptr;
LevelSurvey levelSurvey;

namespace {
constexpr std::size_t clearVideoBytes = 65532;  // faithful: the last 4 bytes of the block are kept
int blocksBeforeFailure = -1;
}  // namespace

void failBlockAllocationsAfter(int n) {
    blocksBeforeFailure = n;
}

Block* allocateBlock() {
    // Not cleared: a block holds whatever the heap gave until someone writes it.
    Block* block = nullptr;
    if (blocksBeforeFailure != 0) block = new (std::nothrow) Block;
    if (blocksBeforeFailure > 0) --blocksBeforeFailure;
    if (block == nullptr) throw BlockAllocationFailure{};
    return block;
}

void releaseBlock(Block* block) {
    delete block;
}

void clearVideoMemory() {
    std::memset(videoMemory.data(), 0, clearVideoBytes);
    if (displayTap != nullptr) displayTap->presented();
}

void clearBuffer(Block& block, std::uint16_t byteCount) {
    std::memset(block.data(), 0, (byteCount / 4u) * 4u);
}

void setPalette(const Palette& palette) {
    loadedPalette = palette;
}

void presentBuffer(const Block& source) {
    std::memcpy(videoMemory.data(), source.data(), screenBytes);
    if (displayTap != nullptr) displayTap->presented();
}

void showRefresh(const Refresh& info) {
    if (displayTap != nullptr) displayTap->refreshShown(info);
    platform::machine.display->refresh(videoMemory, loadedPalette, info);
}

void showPassEnd() {
    if (displayTap != nullptr) displayTap->passEnded();
    platform::machine.display->passEnded(videoMemory, loadedPalette);
}

bool takeViewerInput() {
    return platform::machine.display->takeViewerInput();
}

std::optional<Move> moveRequested() {
    return platform::machine.display->moveRequested();
}

}  // namespace video
