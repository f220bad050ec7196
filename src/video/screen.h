// The display and the work blocks: the displayed frame, the palettes, the
// 65,536-byte blocks, and the operations through which every scene and the
// driver reach the screen (the formats themselves are in video/formats.h).
#pragma once

#include <cstdint>
#include <optional>

#include "video/formats.h"

namespace video {

/// The displayed frame: its first 64,000 bytes are shown through the loaded palette.
extern Block videoMemory;

/// The palette the display holds now (the last one given to setPalette).
extern Palette loadedPalette;

/// The two working palettes of the scenes; all zeros after set-up.
extern Palette workPalette;
extern Palette auxPalette;

/// The work blocks, allocated at set-up in this order and held for the run.
extern Block* workBufferA;
extern Block* atlasBuffer;
extern Block* workBufferB;

/// The block that text, the Gouraud filler and the buffered lookup renderer draw into.
extern Block* renderTarget;

/// No block could be allocated: the driver ends the run with "vorla: Runtime error 203
/// at allocateBlock" on stderr and exit code 203.
struct BlockAllocationFailure {};

/// Allocates one 65,536-byte block, contents not cleared; on failure throws
/// BlockAllocationFailure.
Block* allocateBlock();

/// Returns a block from allocateBlock to the heap; nullptr is ignored.
void releaseBlock(Block* block);

/// Test hook: after n more successful blocks, allocateBlock fails; negative: never.
void failBlockAllocationsAfter(int n);

/// Sets bytes 0..65531 of videoMemory to 0 in four-byte stores; the last 4 bytes are kept.
void clearVideoMemory();

/// Sets the first (byteCount div 4) * 4 bytes of block to 0; the rest are kept.
void clearBuffer(Block& block, std::uint16_t byteCount);

/// Loads all 256 colours of palette into the display.
void setPalette(const Palette& palette);

/// Copies the first 64,000 bytes of source into videoMemory; nothing beyond.
void presentBuffer(const Block& source);

/// One refresh of the display: it shows videoMemory through loadedPalette; info is
/// what recorders keep beside the picture.
void showRefresh(const Refresh& info);

/// The pass is over: a display that shows pictures at once may show videoMemory
/// through loadedPalette now, before the next refresh.
void showPassEnd();

/// Takes in what the viewer did since the last call (blocking while the display is
/// paused, until a move or a stop); true once the user asked to stop: Escape held,
/// window closed, SIGINT or SIGTERM.
bool takeViewerInput();

/// A move through the run the viewer asked for at the refresh shown last, if any.
std::optional<Move> moveRequested();

}  // namespace video
