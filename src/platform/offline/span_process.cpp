// Spans in processes of their own: fork without exec, so the copy starts with
// everything this process has set up and needs no path to the program. The
// copy reports through a pipe and its standard error goes to a temporary file.
#include <fcntl.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/offline/exit_status.h"
#include "platform/offline/run_spans.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

// The signals a stop comes by (stop_signals.h).
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}
}  // namespace

struct StopSignalsHeld::Before {
    sigset_t mask;
};

StopSignalsHeld::StopSignalsHeld() : before_(std::make_unique<Before>()) {
    const sigset_t stops = stopSignals();
    ::sigprocmask(SIG_BLOCK, &stops, &before_->mask);
}

StopSignalsHeld::~StopSignalsHeld() {
    ::sigprocmask(SIG_SETMASK, &before_->mask, nullptr);
}

unsigned usableCores() {
#if !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned spanCores() {
#if defined(__EMSCRIPTEN__)
    return 1;  // the browser and node run one process
#else
    return usableCores();
#endif
}

unsigned spareCores() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    // What the machine's other work keeps busy: its load average over the last minute
    // beyond its cores.
    const long long cores = spanCores();
    double load = 0;
    const long long queued =
        ::getloadavg(&load, 1) == 1 ? std::max(0LL, std::llround(load) - ::get_nprocs()) : 0;
    return static_cast<unsigned>(std::max(1LL, cores - queued));
#endif
}

SpanProcess::~SpanProcess() {
    kill();
    closeOutput();
    // A temporary file of its messages, gone once closed: nothing is lost if that fails.
    if (errors_ != nullptr) (void)std::fclose(errors_);
}

std::string SpanProcess::start(const std::function<int(int fd)>& body) {
    const auto failed = [](const char* what) {
        return std::string("cannot start a recording process: ") + what + ": " +
               std::strerror(errno);
    };
    errors_ = std::tmpfile();
    if (errors_ == nullptr) return failed("tmpfile");
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) return failed("pipe");
    // Whatever is buffered would otherwise be written twice, once by each.
    std::fflush(nullptr);
    pid_t pid = -1;
    int forkError = 0;
    {
        // Neither side takes a stop before its own handlers are in place.
        const StopSignalsHeld held;
        pid = ::fork();
        forkError = errno;
        if (pid == 0) {
            ::close(fds[0]);
            if (::dup2(::fileno(errors_), STDERR_FILENO) < 0) ::_exit(1);
            // A stop that comes before the copy is set up still asks it to stop, rather
            // than ending it at once: its handlers are in place before it may take one.
            installStopSignals();
            const sigset_t stops = stopSignals();
            ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
            const int code = body(fds[1]);
            std::fflush(nullptr);
            // The copy's objects belong to the process it was made from: none is destroyed.
            ::_exit(code);
        }
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        errno = forkError;
        return failed("fork");
    }
    pid_ = pid;
    output_ = fds[0];
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    return "";
}

void SpanProcess::closeOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

int SpanProcess::wait() {
    if (pid_ <= 0) return -1;
    const int code = awaitExit(pid_);
    pid_ = -1;
    return code;
}

void SpanProcess::stop() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

void SpanProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    (void)awaitExit(pid_);  // how it ended no longer matters
    pid_ = -1;
}

std::string SpanProcess::lastErrorLine() {
    return lastLineOf(errors_);
}

}  // namespace platform
