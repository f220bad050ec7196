// Where the spans of a run begin and end, and what a child process said last:
// the same on every system.
#include "platform/offline/run_spans.h"

#include <algorithm>

namespace platform {

std::vector<Span> splitSpan(std::uint64_t from, std::uint64_t end, std::uint64_t until,
                            unsigned parts, std::uint64_t minimum) {
    const std::uint64_t length = end > from ? end - from : 0;
    const std::uint64_t most = minimum > 0 ? length / minimum : length;
    const std::uint64_t n = std::max<std::uint64_t>(1, std::min<std::uint64_t>(parts, most));
    std::vector<Span> spans;
    std::uint64_t at = from;
    for (std::uint64_t i = 0; i < n; ++i) {
        // The first length % n spans take one refresh more.
        const std::uint64_t next = at + length / n + (i < length % n ? 1 : 0);
        spans.push_back({at, i + 1 == n ? until : next});
        at = next;
    }
    return spans;
}

std::string lastLineOf(std::FILE* file) {
    if (file == nullptr) return "";
    std::fflush(file);
    std::rewind(file);
    std::string line, last;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n' || c == '\r') {
            if (!line.empty()) last = line;
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) last = line;
    return last;
}

}  // namespace platform
