// What a child process said on standard error, read back from the temporary
// file it wrote into: the same on every system.
#include "platform/offline/child_process.h"
#include "platform/offline/run_spans.h"

namespace platform {

std::string ChildProcess::lastErrorLine() {
    return lastLineOf(errors_);
}

}  // namespace platform
