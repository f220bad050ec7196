// fork and execv with a pipe on the child's standard input. SIGPIPE is
// ignored so that a child that ends early shows up as a failed write.
#include "platform/child_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
// Also the exit code when a redirection fails in the child before exec, so wait() cannot tell the
// two apart.
constexpr int execFailed = 127;  // the shell's code for "command not found"
// A child ended by a signal is reported as 128 plus its number: SIGTERM, 15, gives 143.
constexpr int signalBase = 128;
}  // namespace

// A name with a slash is tested as it stands; otherwise the first match in PATH order wins, and ""
// means none.
std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    // The bound includes dirs.size() so that an empty last entry is still visited: "/bin:" gives
    // "/bin", then at is 5 and the entry counts as ".".
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // Directories can pass the X_OK test too, hence the check for a regular file.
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
    if (errors_ != nullptr) std::fclose(errors_);
}

std::string ChildProcess::start(const std::string& program, const std::vector<std::string>& argv,
                                bool pipeInput) {
    std::signal(SIGPIPE, SIG_IGN);
    if (errors_ != nullptr) std::fclose(errors_);
    // A file rather than a pipe takes the child's stderr, so the child never blocks on it while
    // the parent is busy writing.
    errors_ = std::tmpfile();
    if (errors_ == nullptr) return "cannot start " + program + ": " + std::strerror(errno);
    int fds[2] = {-1, -1};
    // Without close-on-exec the child would keep its own copy of the write end and never see its
    // input end. dup2 clears the flag on the copies it makes.
    if (pipeInput && ::pipe2(fds, O_CLOEXEC) != 0)
        return "cannot start " + program + ": " + std::strerror(errno);
    // Everything the child needs is prepared before fork: it may only call
    // async-signal-safe functions until exec.
    std::vector<char*> args;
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
    // Its own process group keeps the terminal's Ctrl+C away from the child. SIGPIPE is reset
    // because an ignored signal stays ignored across exec.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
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
    // The parent must drop the read end, or writing to a dead child would fill the pipe and block
    // instead of failing.
    if (pipeInput) {
        ::close(fds[0]);
        input_ = fds[1];
    }
    // Success means only that fork worked; a failed exec shows up later as 127 from wait().
    return "";
}

bool ChildProcess::write(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (bytes > 0) {
        if (input_ < 0) return false;
        const ssize_t n = ::write(input_, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Closing the input comes first: a child reading to end of file would otherwise never exit, and
// waitpid would hang.
int ChildProcess::wait() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            pid_ = -1;
            return -1;
        }
    }
    // The number may be reused once reaped, so forgetting it keeps terminate() from signalling a
    // stranger.
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return signalBase + WTERMSIG(status);
}

void ChildProcess::terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    wait();
}

// The child shares this file's offset, so calling this while it runs would move where it writes
// next.
std::string ChildProcess::lastErrorLine() {
    if (errors_ == nullptr) return "";
    std::fflush(errors_);
    std::rewind(errors_);
    std::string line, last;
    int c = 0;
    while ((c = std::fgetc(errors_)) != EOF) {
        // A carriage return ends a line too, so progress text such as "10%\r20%\n" yields "20%".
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
