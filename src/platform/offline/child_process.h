// Helper programs (ffmpeg) run as child processes from an argument vector,
// never through a shell, with their standard input as a pipe we write into.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

/// The full path of an executable name found on PATH, or "" if there is none.
std::string findProgram(const std::string& name);

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts program with argv (argv[0] included). With pipeInput its standard input is
    /// a pipe for write(), else /dev/null; its standard output goes to /dev/null and its
    /// standard error is kept for firstErrorLine(). It gets its own process group, so a
    /// Ctrl+C in the terminal reaches only us. Returns "" or a one-line error.
    std::string start(const std::string& program, const std::vector<std::string>& argv,
                      bool pipeInput);

    /// Writes all bytes to its standard input. False once it stopped reading (it ended),
    /// or at once when a stop is signalled (stop_signals) while the write waits for it.
    bool write(const void* data, std::size_t bytes);

    /// Closes its input and waits for it to end. Returns its exit status, or 128 + the
    /// signal that ended it; -1 if it was not running. A stop signalled meanwhile ends
    /// it at once (terminate()) and gives stoppedExit.
    int wait();

    /// What wait() returns when a stop signal cut it short.
    static constexpr int stoppedExit = -2;

    /// Kills it and everything it started (SIGKILL to its process group) and reaps it.
    void terminate();

    /// The first non-empty line it wrote on standard error, without the "[name @ address] "
    /// that ffmpeg heads a part's messages with, or "": what went wrong first, where
    /// ffmpeg's last line only says which step it then gave up.
    std::string firstErrorLine();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* errors_ = nullptr;
};

}  // namespace platform
