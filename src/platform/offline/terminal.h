// The terminal on standard error, as the recorder's progress line needs it.
#pragma once

namespace platform {

/// What terminalColumns() says when standard error is no terminal or does not tell.
inline constexpr int defaultTerminalColumns = 80;

/// The width in characters of the terminal standard error goes to.
int terminalColumns();

}  // namespace platform
