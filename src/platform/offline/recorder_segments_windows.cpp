// Windows has no fork: spanCores() is 1 there, so a recording is never cut into
// segments and this is never reached.
#include <cstdio>

#include "platform/offline/recorder_segments.h"

namespace platform {

int recordInSegments(const std::string&, const std::vector<Span>&, std::uint64_t, bool,
                     const SpanRunner&, const SpanPreparer&) {
    std::fputs("vorla: cannot record in segments on this system\n", stderr);
    return 1;
}

}  // namespace platform
