// Child processes for end-to-end tests: fork, exec with an argument vector,
// collect both output streams through files.
#include "support/run_program.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace testing_support {

namespace {
// Starts a program in a forked child with its own environment, limits and output files, and turns
// its end into a ProgramResult. The synchronous helpers build a RunningProgram and wait on it;
// startVorla hands it back so that a test can act on the process meanwhile. Output goes to files
// in a fresh directory, so a child that prints a lot never blocks on a full pipe, and it is read
// back once the child has ended.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const RunSettings& settings) {
    const std::string base = freshOutputDir("run-program") + "/";
    outPath_ = base + "stdout";
    errPath_ = base + "stderr";
    pid_ = fork();
    if (pid_ == 0) {
        for (const std::string& e : settings.env) {
            // Splits at the first '=', so "A=b=c" sets A to "b=c". Entries are applied in order
            // and a later one for the same name wins.
            const auto eq = e.find('=');
            const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        // Set-up failures in the child end with 126 and a failed execv with 127, which the parent
        // sees as ordinary exit codes. _exit is used so that stdio buffers copied from the parent
        // are not flushed a second time.
        if (!settings.cwd.empty() && chdir(settings.cwd.c_str()) != 0) _exit(126);
        // A full disk, portably: a write past the limit raises SIGXFSZ, which the
        // program must ignore so that the write fails with EFBIG instead.
        // Little memory: every allocation and thread past the limit fails.
        const std::pair<int, long long> limits[] = {{RLIMIT_FSIZE, settings.fileSizeLimit},
                                                    {RLIMIT_AS, settings.addressSpaceLimit}};
        for (const auto& [resource, bytes] : limits) {
            // Soft and hard limits are set alike, so an unprivileged program cannot raise them
            // again. A negative setting is skipped below, before setrlimit is reached.
            const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
            if (bytes >= 0 && setrlimit(resource, &limit) != 0) _exit(126);
        }
        if (settings.cores > 0) {
            cpu_set_t ours, kept;
            CPU_ZERO(&kept);
            if (sched_getaffinity(0, sizeof ours, &ours) != 0) _exit(126);
            // Picks from the CPUs this process may already use: with 2, 3, 5 and 7 allowed and
            // cores = 2, the child gets 2 and 3. If fewer are allowed than asked for, it gets them
            // all.
            for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < settings.cores; ++cpu) {
                if (CPU_ISSET(cpu, &ours)) {
                    CPU_SET(cpu, &kept);
                    ++n;
                }
            }
            if (sched_setaffinity(0, sizeof kept, &kept) != 0) _exit(126);
        }
        if (!std::freopen(outPath_.c_str(), "w", stdout) ||
            !std::freopen(errPath_.c_str(), "w", stderr) ||
            !std::freopen("/dev/null", "r", stdin)) {
            _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // No PATH search is made, so program must be a path. The call returns only if it failed.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

RunningProgram::~RunningProgram() {
    if (pid_ > 0 && !ended()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool RunningProgram::ended() {
    // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. That call
    // reaps it, so ended_ keeps later calls from waiting on the pid again, and status_ holds the
    // outcome.
    if (!ended_ && pid_ > 0) ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
    return ended_;
}

ProgramResult RunningProgram::wait(int limitSeconds) {
    using namespace std::chrono;
    ProgramResult r;
    const auto deadline = steady_clock::now() + seconds(limitSeconds);
    while (!ended() && steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (ended()) {
        // A child ended by SIGINT, signal 2, gives 130, as a shell would report it.
        r.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    } else {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        // The child has just been reaped, so the destructor must not signal this pid again.
        ended_ = true;
        r.exitCode = hungExit;
    }
    r.out = slurp(outPath_);
    r.err = slurp(errPath_);
    return r;
}

std::unique_ptr<RunningProgram> startVorla(const std::vector<std::string>& args,
                                           RunSettings settings) {
    // Put in front because the child applies the entries in order: a caller's own SDL_VIDEODRIVER
    // comes later and replaces the dummy one.
    settings.env.insert(settings.env.begin(), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    return std::make_unique<RunningProgram>(VORLA_BINARY, args, settings);
}

ProgramResult runProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const RunSettings& settings) {
    RunningProgram running(program, args, settings);
    // No limit: a test's own timeout (CTest's) ends a run that hangs.
    return running.wait(24 * 3600);
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
    return runProgramWith(program, args, {env, "", -1});
}

ProgramResult runVorla(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return runVorlaWith(args, {env, "", -1});
}

ProgramResult runVorlaWith(const std::vector<std::string>& args, RunSettings settings) {
    // In front for the same reason as in startVorla, so that the caller's entries win.
    settings.env.insert(settings.env.begin(), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    return runProgramWith(VORLA_BINARY, args, settings);
}

std::string freshOutputDir(const std::string& name) {
    static int counter = 0;
    // The pid separates test processes running side by side, and the counter separates calls
    // within one, as in "run-program-4321-0".
    std::string dir = std::string(VORLA_TEST_OUTPUT_DIR) + "/" + name + "-" +
                      std::to_string(getpid()) + "-" + std::to_string(counter++);
    // Clears what an earlier process with the same pid may have left.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testing_support
