// SIGINT, SIGTERM and SIGHUP turned into a request to stop at the next refresh,
// so every run ends through the demo's own shutdown; a wait on a helper program
// can watch for the request too.
#pragma once

namespace platform {

/// Installs the handlers (again, in case a library replaced them). A signal only
/// sets the flag below and makes stopSignalFd() readable. System calls it interrupts
/// fail with EINTR rather than restarting, so nothing blocks through a stop.
void installStopSignals();

/// True once SIGINT, SIGTERM or SIGHUP has arrived.
bool stopSignalled();

/// A descriptor that becomes readable, and stays so, once a stop has been
/// signalled: poll() it beside whatever else is waited for. -1 before installStopSignals().
int stopSignalFd();

}  // namespace platform
