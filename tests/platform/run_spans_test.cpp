// How a run is cut into spans: in order and without a gap, to the end asked
// for, and, when cut by cost, so that a costly stretch or a late start (the song's
// tape, made up to a span's end before it is recorded) makes a span shorter. And a
// span's process, which takes a stop as a request from its first moment.
#include "platform/offline/run_spans.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/stop_signals.h"

namespace {

using platform::RefreshCost;
using platform::Span;

struct SplitCase {
    const char* what;
    std::uint64_t from, end, until;
    unsigned parts;
    std::vector<RefreshCost> stretches;
    double beforeEnd;
    std::vector<Span> expected;
};

TEST(RunSpans, CutByCostEndTogether) {
    const std::vector<SplitCase> cases = {
        {"alike refreshes: equal halves", 0, 200, 0, 2, {{0, 1.0}}, 0, {{0, 100}, {100, 0}}},
        {"the second half three times dearer: the cut a third of the way into it",
         0,
         200,
         0,
         2,
         {{0, 1.0}, {100, 3.0}},
         0,
         {{0, 133}, {133, 0}}},
        {"a late start: the spans cut from it, the last ending at until",
         1000,
         1300,
         1300,
         3,
         {{0, 2.0}},
         0,
         {{1000, 1100}, {1100, 1200}, {1200, 1300}}},
        {"the song before each span's end: later spans shorter",
         0,
         300,
         0,
         2,
         {{0, 1.0}},
         0.5,
         {{0, 180}, {180, 0}}},
        {"a stretch that costs nothing still leaves every span a refresh",
         0,
         10,
         0,
         3,
         {{0, 0.0}, {9, 100.0}},
         0,
         {{0, 8}, {8, 9}, {9, 0}}},
    };
    for (const SplitCase& c : cases) {
        const auto spans =
            platform::splitSpan(c.from, c.end, c.until, c.parts, 1, {c.stretches, c.beforeEnd});
        EXPECT_EQ(spans, c.expected) << c.what;
    }
}

TEST(RunSpans, CutByCostKeepsToTheFewestRefreshesASpanMayHave) {
    const std::vector<RefreshCost> stretches = {{0, 1.0}, {50, 5.0}};
    const auto spans = platform::splitSpan(0, 1000, 0, 15, 280, {stretches, 0.1});
    ASSERT_EQ(spans.size(), 3u) << "1000 refreshes hold three spans of at least 280";
    EXPECT_EQ(spans.front().from, 0u);
    EXPECT_EQ(spans.back().until, 0u);
    for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_EQ(spans[i].from, spans[i - 1].until);
    EXPECT_EQ(platform::splitSpan(0, 200, 0, 15, 280, {stretches, 0.1}),
              (std::vector<Span>{{0, 0}}))
        << "too short to cut";
}

// A segment asked to stop the moment it is made (another one failed at once) stops as
// asked, with its own exit code, rather than being ended by the signal before it has
// set itself up.
TEST(SpanProcess, AStopSentTheMomentItIsMadeIsARequestToIt) {
    constexpr int stoppedCode = 3, notStoppedCode = 4;
    platform::SpanProcess copy;
    ASSERT_EQ(copy.start([](int) {
        for (int ms = 0; ms < 5000 && !platform::stopSignalled(); ++ms) ::usleep(1000);
        return platform::stopSignalled() ? stoppedCode : notStoppedCode;
    }),
              "");
    copy.stop();
    EXPECT_EQ(copy.wait(), stoppedCode);
}

}  // namespace
