// Spans in processes of their own need fork, which Windows does not have: a
// recording there runs every refresh in the one process.
#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/offline/run_spans.h"

namespace platform {

unsigned usableCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned spanCores() {
    return 1;
}

unsigned spareCores() {
    return 1;
}

struct StopSignalsHeld::Before {};
StopSignalsHeld::StopSignalsHeld() = default;
StopSignalsHeld::~StopSignalsHeld() = default;

SpanProcess::~SpanProcess() {
    if (errors_ != nullptr) (void)std::fclose(errors_);
}

std::string SpanProcess::start(const std::function<int(int)>&) {
    return "cannot start a recording process: not on this system";
}

void SpanProcess::closeOutput() {}

int SpanProcess::wait() {
    return -1;
}

void SpanProcess::stop() {}

void SpanProcess::kill() {}

std::string SpanProcess::lastErrorLine() {
    return lastLineOf(errors_);
}

}  // namespace platform
