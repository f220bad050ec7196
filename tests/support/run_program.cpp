// Child processes for end-to-end tests: fork, exec with an argument vector,
// collect both output streams through files.
#include "support/run_program.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

ProgramResult runProgramWith(const std::string& program, const std::vector<std::string>& args,
                             const RunSettings& settings) {
    const std::vector<std::string>& env = settings.env;
    const std::string base = freshOutputDir("run-program") + "/";
    const std::string outPath = base + "stdout", errPath = base + "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) {
            const auto eq = e.find('=');
            const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (!settings.cwd.empty() && chdir(settings.cwd.c_str()) != 0) _exit(126);
        if (settings.fileSizeLimit >= 0) {
            // A full disk, portably: writes past the limit fail with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(settings.fileSizeLimit),
                               static_cast<rlim_t>(settings.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (!std::freopen(outPath.c_str(), "w", stdout) ||
            !std::freopen(errPath.c_str(), "w", stderr) || !std::freopen("/dev/null", "r", stdin)) {
            _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
    return runProgramWith(program, args, {env, "", -1});
}

ProgramResult runVorla(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return runVorlaWith(args, {env, "", -1});
}

ProgramResult runVorlaWith(const std::vector<std::string>& args, RunSettings settings) {
    settings.env.insert(settings.env.begin(), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    return runProgramWith(VORLA_BINARY, args, settings);
}

std::string freshOutputDir(const std::string& name) {
    static int counter = 0;
    const std::string dir = std::string(VORLA_TEST_OUTPUT_DIR) + "/" + name + "-" +
                            std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testing_support
