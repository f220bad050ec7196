// Runs the vorla binary as a user would, capturing its exit code and output.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;  ///< the exit status, or 128 + signal number
    std::string out;    ///< standard output
    std::string err;    ///< standard error
};

/// Runs program with args; each "NAME=VALUE" in env is set for it, "NAME=" removes NAME.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});

/// runProgram on the vorla binary under test, with SDL's headless drivers unless env says
/// otherwise.
ProgramResult runVorla(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

/// A fresh empty directory under the build tree's test-output folder.
std::string freshOutputDir(const std::string& name);

}  // namespace testing_support
