// A run cut into spans of refreshes that are rendered side by side, each in a
// process of its own: how many the machine can take, where each begins and
// ends, and the copy of this process that runs one span and reports back
// through a pipe. The recorder's segments use it; so may any other output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

/// Refreshes [from, until) of a whole run, counted from the song's start; until 0: to
/// the run's end.
struct Span {
    std::uint64_t from = 0;
    std::uint64_t until = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

/// What recording a stretch of a run costs: each refresh from `from` on (up to the next
/// stretch's from, or the run's end) takes `msPerRefresh` of processor time.
struct RefreshCost {
    std::uint64_t from = 0;
    double msPerRefresh = 0;
};

/// How a span's cost is reckoned when spans are cut by cost.
struct SpanCosts {
    std::span<const RefreshCost> stretches;  ///< in order of from; before the first: none
    double msPerRefreshBeforeEnd = 0;        ///< paid for every refresh from the run's start to
                                             ///< the span's end (the song's tape, made before it)
};

/// Cores this process may run on: its CPU affinity, so `taskset` counts (the machine's
/// count where that cannot be read), at least 1. Every count of cores the recorder and
/// the exports make starts here.
unsigned usableCores();

/// Cores a run may be spread over in processes of their own: usableCores(), whatever
/// the machine's load (each process takes its share of a busy machine, and renders
/// nothing twice); 1 where spans cannot run in processes of their own (Windows, the
/// browser).
unsigned spanCores();

/// Spare cores: spanCores() less the machine's load average over the last minute
/// beyond its cores, at least 1.
unsigned spareCores();

/// [from, end) cut into at most `parts` spans in order, of lengths that differ by at
/// most one refresh, none shorter than `minimum` refreshes unless there is only one;
/// the last span ends at `until` (0: the run's end). end is where the run ends
/// (until, or the whole run's length when until is 0).
std::vector<Span> splitSpan(std::uint64_t from, std::uint64_t end, std::uint64_t until,
                            unsigned parts, std::uint64_t minimum);

/// The same number of spans, cut so that they cost about the same by costs instead: each
/// at least one refresh long, none costing more than the one that costs most needs to.
std::vector<Span> splitSpan(std::uint64_t from, std::uint64_t end, std::uint64_t until,
                            unsigned parts, std::uint64_t minimum, const SpanCosts& costs);

/// The last non-empty line of file, read from its start, or "": what a child process
/// wrote last on the standard error it was given.
std::string lastLineOf(std::FILE* file);

/// Holds SIGINT, SIGTERM and SIGHUP back (blocked) while it lives, so that spans can be
/// started and the stop handlers installed (stop_signals.h) before one is taken.
class StopSignalsHeld {
  public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  private:
    struct Before;
    std::unique_ptr<Before> before_;
};

/// A copy of this process (fork, no exec) that runs one function and exits with what it
/// returns. Start one only while this process runs a single thread: the copy has only
/// the thread that made it.
class SpanProcess {
  public:
    SpanProcess() = default;
    ~SpanProcess();  ///< kills it if it still runs
    SpanProcess(const SpanProcess&) = delete;
    SpanProcess& operator=(const SpanProcess&) = delete;

    /// Runs body(fd) in the copy, fd the writing end of a pipe whose reading end is
    /// output() here (non-blocking). Its standard error goes to a file of its own, for
    /// lastErrorLine(); SIGINT, SIGTERM and SIGHUP are blocked here while it is made,
    /// and are requests to stop (stop_signals.h) in it from its first moment. Returns ""
    /// or a one-line error.
    std::string start(const std::function<int(int fd)>& body);

    /// The pipe's reading end, -1 before start() and after closeOutput().
    int output() const { return output_; }
    void closeOutput();

    /// Waits for it to end: its exit status, or 128 + the signal that ended it; -1 if it
    /// was not running.
    int wait();

    /// Asks it to stop as a user's stop would (SIGTERM); wait() still reaps it.
    void stop();

    /// Ends it at once (SIGKILL) and reaps it.
    void kill();

    /// The last non-empty line it wrote on standard error, or "".
    std::string lastErrorLine();

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::FILE* errors_ = nullptr;
};

}  // namespace platform
