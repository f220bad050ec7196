// Runs the vorla binary as a user would, capturing its exit code and output.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;  ///< the exit status, or 128 + signal number
    std::string out;    ///< standard output
    std::string err;    ///< standard error
};

/// How a program is run, beyond its arguments.
struct RunSettings {
    std::vector<std::string> env;      ///< each "NAME=VALUE" is set for it, "NAME=" removes NAME
    std::string cwd;                   ///< its working directory; "" keeps ours
    long long fileSizeLimit = -1;      ///< bytes a file it writes may reach (ulimit -f); -1: any
    long long addressSpaceLimit = -1;  ///< bytes of memory it may map (ulimit -v); -1: any
    int cores = 0;  ///< runs on only the first this many of our cores (as taskset does); 0: all
};

/// Runs program with args in the settings given.
ProgramResult runProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const RunSettings& settings);

/// runProgramWith, only the environment changed.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});

/// runProgram on the vorla binary under test, with SDL's headless drivers unless env says
/// otherwise.
ProgramResult runVorla(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

/// runProgramWith on the vorla binary, with SDL's headless drivers unless settings.env
/// says otherwise.
ProgramResult runVorlaWith(const std::vector<std::string>& args, RunSettings settings);

/// A program started in the background, for a test that acts on it while it runs.
class RunningProgram {
  public:
    RunningProgram(const std::string& program, const std::vector<std::string>& args,
                   const RunSettings& settings);
    ~RunningProgram();  ///< kills it if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    int pid() const { return pid_; }
    /// True once it has ended (it is then reaped).
    bool ended();
    /// Waits for its end, at most limitSeconds; then kills it and gives exitCode hungExit.
    ProgramResult wait(int limitSeconds = 60);

  private:
    int pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string outPath_, errPath_;
};

/// RunningProgram on the vorla binary, with SDL's headless drivers unless settings.env
/// says otherwise.
std::unique_ptr<RunningProgram> startVorla(const std::vector<std::string>& args,
                                           RunSettings settings);

/// The exit code of a run that had to be killed because it did not end.
inline constexpr int hungExit = -100;

/// A fresh empty directory under the build tree's test-output folder.
std::string freshOutputDir(const std::string& name);

}  // namespace testing_support
