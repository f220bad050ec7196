// The segments' side of a recording: every segment's refreshes arrive through
// its pipe as its pictures reach the disk; the earliest segment still running
// is listed at once, the later ones wait in memory (about 2.5 KB of music a
// refresh) until every segment before them has ended complete.
#include "platform/offline/recorder_segments.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/offline/directory_sink.h"
#include "platform/offline/exit_status.h"
#include "platform/offline/recorder.h"
#include "platform/offline/terminal.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

constexpr int progressEveryMs = 500;
constexpr const char* clearToEnd = "\x1b[K";  // what a longer progress line left
// How long the segments have to stop once the recording cannot go on.
constexpr std::chrono::seconds stopWait{5};
// How a segment says that it was stopped (the recorder's line), not that it failed.
constexpr std::string_view stoppedLine = "stopped after ";

struct Segment {
    Span span;
    SpanProcess process;
    std::vector<std::uint8_t> bytes;     // from the pipe, not yet taken apart
    std::vector<ListedRefresh> waiting;  // in refresh order, not yet listed
    std::vector<std::int16_t> tail;
    bool ended = false;
    int status = -1;
};

std::string spanName(const Span& span) {
    return "refreshes #" + std::to_string(span.from) +
           (span.until == 0 ? " to the end" : " to #" + std::to_string(span.until - 1));
}

// What to say of a segment that ended without its whole span: its own line when it
// gave one, else how it ended.
std::string segmentFailure(Segment& s) {
    const std::string said = s.process.lastErrorLine();
    if (s.status == 0) return "the process recording " + spanName(s.span) + " ended early";
    if (said.rfind("vorla: ", 0) == 0) return said.substr(7);
    if (s.status > signalExitBase) {
        return "the process recording " + spanName(s.span) + " was ended by signal " +
               std::to_string(s.status - signalExitBase) + " (" +
               strsignal(s.status - signalExitBase) + ")";
    }
    return "the process recording " + spanName(s.span) + " failed with exit code " +
           std::to_string(s.status) + (said.empty() ? "" : ": " + said);
}

// Reads what the segment has sent so far into its queue; at the pipe's end it is reaped.
void drain(Segment& s) {
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(s.process.output(), buffer, sizeof buffer);
        if (n > 0) {
            s.bytes.insert(s.bytes.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            s.process.closeOutput();
            s.status = s.process.wait();
            s.ended = true;
        }
        break;  // the end, or nothing more for now (EAGAIN)
    }
    std::size_t at = 0;
    ListedRefresh r;
    while (takeListedRefresh(s.bytes, at, r)) {
        if (r.tail) {
            s.tail.insert(s.tail.end(), r.music.begin(), r.music.end());
        } else {
            s.waiting.push_back(std::move(r));
        }
    }
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

int recordInSegments(const std::string& dir, const std::vector<Span>& spans, std::uint64_t end,
                     bool progress, const SpanRunner& runSpan, const SpanPreparer& prepare) {
    const auto say = [](const std::string& line) {
        std::fprintf(stderr, "vorla: %s\n", line.c_str());
        return 1;
    };
    RecordingFiles files;
    if (const std::string e = files.open(dir); !e.empty()) return say(e);

    // The segments are copies of this process as it is now, one thread and no stop
    // handlers of its own yet: each installs its own, and a stop signalled meanwhile
    // waits for this one's. Each later one is made once this process has prepared what it
    // inherits; the ones running meanwhile are read, so none waits on a full pipe.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Segment>> segments;
    std::string failure;
    // One thread a segment while they take up every core: each encodes its own pictures,
    // with no hand-over between threads. With cores to spare, a writer thread each.
    const unsigned writers = spans.size() < spareCores() ? 1 : 0;
    // Takes in what every segment still sending has sent so far.
    const auto drainAll = [&segments] {
        for (const auto& s : segments) {
            if (s->process.output() >= 0) drain(*s);
        }
    };
    {
        const StopSignalsHeld held;
        for (const Span& span : spans) {
            if (prepare) prepare(span);
            drainAll();
            auto s = std::make_unique<Segment>();
            s->span = span;
            failure = s->process.start([&](int fd) {
                Recorder recorder(makeSpanSink(dir, fd, writers),
                                  span.until == 0 ? end : span.until, false);
                return runSpan({&recorder.display(), &recorder.sound(), &recorder.clock()}, span);
            });
            if (!failure.empty()) break;
            segments.push_back(std::move(s));
        }
        installStopSignals();
    }

    std::size_t head = 0;                     // the earliest segment not yet listed whole
    std::uint64_t listed = 0;                 // refreshes in the timeline
    std::uint64_t next = spans.front().from;  // the refresh after the last one listed
    auto lastDrawn = started;
    bool stopped = false;
    // Waits up to timeout for what the segments send, and takes it in; false on a stop.
    const auto pump = [&](int timeoutMs) {
        std::vector<pollfd> fds;
        for (const auto& s : segments) {
            if (s->process.output() >= 0) fds.push_back({s->process.output(), POLLIN, 0});
        }
        fds.push_back({stopSignalFd(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR && failure.empty())
            failure =
                std::string("cannot wait for the recording's segments: ") + std::strerror(errno);
        drainAll();
        return !stopSignalled();
    };
    while (failure.empty() && head < segments.size()) {
        if (!pump(progressEveryMs)) {
            stopped = true;
            break;
        }
        // In refresh order: the head segment's refreshes, and once it has ended, the next's.
        while (head < segments.size() && failure.empty()) {
            Segment& s = *segments[head];
            // All that has come in at once: the lines in one write, then their music.
            const std::size_t n = s.waiting.empty() ? 0 : files.list(s.waiting);
            if (n > 0) next = s.waiting[n - 1].info.index + 1;
            listed += n;
            s.waiting.erase(s.waiting.begin(), s.waiting.begin() + static_cast<std::ptrdiff_t>(n));
            if (!files.error().empty()) failure = files.error();
            if (!s.ended) break;
            if (s.status != 0 || (s.span.until != 0 && next != s.span.until))
                failure = segmentFailure(s);
            if (failure.empty()) ++head;
        }
        // A later segment that failed ends the recording too: it cannot be completed.
        for (const auto& s : segments) {
            if (failure.empty() && s->ended && s->status != 0) failure = segmentFailure(*s);
        }
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - lastDrawn >= std::chrono::milliseconds(progressEveryMs)) {
            lastDrawn = now;
            std::uint64_t received = listed;
            for (const auto& s : segments) received += s->waiting.size();
            const double elapsed = std::chrono::duration<double>(now - started).count();
            const std::uint64_t total = end > spans.front().from ? end - spans.front().from : 0;
            const std::string line =
                progressLine({"recording", received, std::max(total, received), elapsed, false},
                             terminalColumns());
            std::fprintf(stderr, "\r%s%s", line.c_str(), clearToEnd);
            std::fflush(stderr);
        }
    }
    const bool complete = failure.empty() && !stopped;
    if (!complete) {
        // The others stop as a stopped recording does, at their next refresh; the first
        // in refresh order that failed by itself (a full disk fails them all) is the one
        // told. One that does not end soon is ended.
        for (const auto& s : segments) s->process.stop();
        const auto limit = std::chrono::steady_clock::now() + stopWait;
        while (std::chrono::steady_clock::now() < limit &&
               std::any_of(segments.begin(), segments.end(),
                           [](const auto& s) { return !s->ended; })) {
            pump(progressEveryMs);
        }
        for (const auto& s : segments) {
            if (!s->ended || s->status == 0) continue;
            const std::string said = segmentFailure(*s);
            if (!said.starts_with(stoppedLine)) {
                if (!stopped) failure = said;
                break;
            }
        }
    }
    for (const auto& s : segments) s->process.kill();
    if (complete) {
        files.close(segments.back()->tail);
    } else {
        files.close({});
        // The pictures after the last refresh listed are not part of the recording.
        removePictures(dir, next);
    }
    if (progress) std::fputc(complete && files.error().empty() ? '\r' : '\n', stderr);
    if (complete && files.error().empty()) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::uint64_t bytes = recordingBytes(dir);
        std::fprintf(
            stderr, "%s%s\n",
            progressSummary(listed, elapsed, bytes, progress ? terminalColumns() : 0).c_str(),
            progress ? clearToEnd : "");
        return 0;
    }
    if (!files.error().empty() && failure.empty()) failure = files.error();
    if (stopped) return say("stopped after " + std::to_string(listed) + " frames");
    return say(failure);
}

}  // namespace platform
