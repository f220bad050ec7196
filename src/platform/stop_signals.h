// SIGINT and SIGTERM turned into a request to stop at the next refresh, so
// every run ends through the demo's own shutdown.
#pragma once

namespace platform {

/// Installs the handlers; a signal only sets the flag below.
void installStopSignals();

/// True once SIGINT or SIGTERM has arrived.
bool stopSignalled();

}  // namespace platform
