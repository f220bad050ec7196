// What the page's controls ask of the run, between the exported functions
// (controls.cpp) and the page's display.
#pragma once

#include <optional>

#include "platform/machine.h"

namespace platform::web {

/// The move the page asked for last and the display has not yet handed on; taken once.
std::optional<Move> takeMove();

/// True while a move waits to be taken.
bool moveWaiting();

/// The clock fell far behind the music heard: asks the run to catch up to refresh k
/// (Move::Unit::catchUp). False, and nothing asked, while the viewer's own move waits.
bool askCatchUp(std::uint64_t k);

/// The display notes every refresh it shows, for the page to read back.
void noteShown(const Refresh& info);

}  // namespace platform::web
