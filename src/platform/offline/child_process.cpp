// fork and execv with a pipe on the child's standard input. SIGPIPE is
// ignored so that a child that ends early shows up as a failed write. Every
// wait on the child (a full pipe, its exit) is a poll() that also watches the
// stop signal, so a child that stalls can never hold the program.
#include "platform/offline/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/offline/exit_status.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {
constexpr int execFailed = 127;  // the shell's code for "command not found"
}  // namespace

std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        at = end + 1;
    }
    return "";
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) terminate();
    // A temporary file of its messages, gone once closed: nothing is lost if that fails.
    if (errors_ != nullptr) (void)std::fclose(errors_);
}

std::string ChildProcess::start(const std::string& program, const std::vector<std::string>& argv,
                                bool pipeInput) {
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR)
        return "cannot start " + program + ": " + std::strerror(errno);
    if (errors_ != nullptr) (void)std::fclose(errors_);  // the last child's messages
    errors_ = std::tmpfile();
    if (errors_ == nullptr) return "cannot start " + program + ": " + std::strerror(errno);
    int fds[2] = {-1, -1};
    if (pipeInput && ::pipe2(fds, O_CLOEXEC) != 0)
        return "cannot start " + program + ": " + std::strerror(errno);
    // Everything the child needs is prepared before fork: it may only call
    // async-signal-safe functions until exec.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int errorFd = ::fileno(errors_);
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (pipeInput) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return "cannot start " + program + ": " + std::strerror(errno);
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        (void)::signal(SIGPIPE, SIG_DFL);  // exec follows; a failure leaves it ignored
        const int input = pipeInput ? fds[0] : ::open("/dev/null", O_RDONLY);
        const int output = ::open("/dev/null", O_WRONLY);
        if (input < 0 || output < 0 || ::dup2(input, STDIN_FILENO) < 0 ||
            ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(errorFd, STDERR_FILENO) < 0) {
            ::_exit(execFailed);
        }
        ::execv(program.c_str(), args.data());
        ::_exit(execFailed);
    }
    pid_ = pid;
    // Set here as well as in the child, so that terminate() finds the group at once.
    ::setpgid(pid, pid);
    if (pipeInput) {
        ::close(fds[0]);
        input_ = fds[1];
        // Writes never block: a full pipe is waited for with poll(), beside the stop signal.
        ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    }
    return "";
}

namespace {
// Sleeps until fd has the events asked for or a stop is signalled; false on a stop.
bool awaitOrStop(int fd, short events) {
    pollfd fds[2] = {{fd, events, 0}, {stopSignalFd(), POLLIN, 0}};
    while (!stopSignalled()) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return true;  // let the caller retry
        if ((fds[0].revents & (events | POLLERR | POLLHUP)) != 0) return !stopSignalled();
    }
    return false;
}
}  // namespace

bool ChildProcess::write(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (bytes > 0) {
        if (input_ < 0 || stopSignalled()) return false;
        const ssize_t n = ::write(input_, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The pipe is full: wait for room, or for a stop.
            if (errno == EAGAIN && awaitOrStop(input_, POLLOUT)) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

int ChildProcess::wait() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ <= 0) return -1;
    // A descriptor for the child that becomes readable when it ends (Linux 5.3 on);
    // without one, the blocking waitpid below still ends early on EINTR.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (exited >= 0) {
        const bool stopped = !awaitOrStop(exited, POLLIN);
        ::close(exited);
        if (stopped) {
            terminate();
            return stoppedExit;
        }
    }
    const int code = awaitExit(pid_, stopSignalled);
    if (code == interruptedWait) {
        terminate();
        return stoppedExit;
    }
    pid_ = -1;
    return code;
}

void ChildProcess::terminate() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ <= 0) return;
    // Its own process group: whatever it started ends with it.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    (void)awaitExit(pid_);  // how it ended no longer matters
    pid_ = -1;
}

}  // namespace platform
