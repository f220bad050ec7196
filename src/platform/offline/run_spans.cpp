// Where the spans of a run begin and end, and what a child process said last:
// the same on every system.
#include "platform/offline/run_spans.h"

#include <algorithm>

#include "platform/offline/file_lines.h"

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

std::vector<Span> splitSpan(std::uint64_t from, std::uint64_t end, std::uint64_t until,
                            unsigned parts, std::uint64_t minimum, const SpanCosts& costs) {
    const std::size_t n = splitSpan(from, end, until, parts, minimum).size();
    const std::uint64_t length = end > from ? end - from : 0;
    if (n < 2) return {{from, until}};
    // spent[i]: the cost of refreshes from..from+i-1, so a span [a, b) costs
    // spent[b] - spent[a] plus what it pays for the refreshes before its end.
    std::vector<double> spent(length + 1, 0.0);
    std::size_t stretch = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
        const std::uint64_t refresh = from + i;
        while (stretch + 1 < costs.stretches.size() && costs.stretches[stretch + 1].from <= refresh)
            ++stretch;
        const bool costed = !costs.stretches.empty() && costs.stretches[stretch].from <= refresh;
        spent[i + 1] = spent[i] + (costed ? costs.stretches[stretch].msPerRefresh : 0.0);
    }
    const auto cost = [&](std::uint64_t a, std::uint64_t b) {
        return spent[b] - spent[a] + costs.msPerRefreshBeforeEnd * static_cast<double>(from + b);
    };
    // Each span but the last as long as it can be within `most`, leaving a refresh for
    // every span after it; writes the cuts and returns what the last span costs.
    std::vector<std::uint64_t> cuts(n - 1);
    const auto cut = [&](double most) {
        std::uint64_t a = 0;
        for (std::size_t k = 0; k + 1 < n; ++k) {
            std::uint64_t lo = a + 1, hi = length - (n - 1 - k);
            while (lo < hi) {  // the last b in [lo, hi] with cost(a, b) <= most, else lo
                const std::uint64_t mid = lo + (hi - lo + 1) / 2;
                if (cost(a, mid) <= most) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            cuts[k] = a = lo;
        }
        return cost(a, length);
    };
    // The least `most` for which the last span costs no more than it.
    double low = 0, high = cost(0, length);
    for (int step = 0; step < 64 && high - low > 1e-9 * high; ++step) {
        const double mid = (low + high) / 2;
        if (cut(mid) <= mid) {
            high = mid;
        } else {
            low = mid;
        }
    }
    cut(high);
    std::vector<Span> spans;
    std::uint64_t at = from;
    for (const std::uint64_t c : cuts) {
        spans.push_back({at, from + c});
        at = from + c;
    }
    spans.push_back({at, until});
    return spans;
}

std::string lastLineOf(std::FILE* file) {
    std::string last;
    forEachLine(file, [&](const std::string& line) {
        last = line;
        return true;
    });
    return last;
}

}  // namespace platform
