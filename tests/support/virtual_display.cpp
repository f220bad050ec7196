// Xvfb chooses its own display number and writes it to a pipe (-displayfd), so
// tests running side by side never collide.
#include "support/virtual_display.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/offline/child_process.h"

namespace testing_support {

// Runs an Xvfb server as a child for the life of the object and points other programs at it
// through their environment. The constructor blocks until the server has written its display
// number to a pipe, and that number becomes the name the other methods pass on as DISPLAY. If a
// tool is missing or no number arrives, the name stays empty and the display counts as
// unavailable.
bool VirtualDisplay::required() {
    const char* setting = std::getenv("VORLA_WINDOW_TESTS");
    return setting != nullptr && std::string(setting) == "required";
}

VirtualDisplay::VirtualDisplay() {
    const std::string xvfb = platform::findProgram("Xvfb");
    xdotool_ = platform::findProgram("xdotool");
    if (xvfb.empty() || xdotool_.empty()) {
        why_ = "needs Xvfb and xdotool (Debian packages xvfb, xdotool)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        if (!std::freopen("/dev/null", "w", stderr) || !std::freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise a server that dies early would not
    // show as end of file, and the loop below would sit out its timeout.
    close(fds[1]);
    // The number followed by a newline, once the server accepts connections.
    std::string number;
    // The 60000 ms limit applies to each byte, not to the whole number. Reading "99" and a newline
    // gives the name ":99".
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        why_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void VirtualDisplay::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Tells the destructor that the server is already reaped.
    pid_ = -1;
}

std::vector<std::string> VirtualDisplay::env() const {
    // The entries with nothing after '=' remove the variable in the child. startVorla and
    // runVorlaWith put their dummy driver first, so the x11 one here takes effect.
    return {"DISPLAY=" + name_, "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY=", "XAUTHORITY="};
}

ProgramResult VirtualDisplay::xdotool(const std::vector<std::string>& args) const {
    return runProgram(xdotool_, args, {"DISPLAY=" + name_});
}

std::string VirtualDisplay::awaitWindow(const std::string& pattern) const {
    const auto r =
        runProgram(platform::findProgram("timeout"),
                   {"60", xdotool_, "search", "--sync", "--onlyvisible", "--name", pattern},
                   {"DISPLAY=" + name_});
    // timeout ends the --sync search after 60 seconds with a non-zero code, which gives "" here.
    if (r.exitCode != 0) return "";
    return r.out.substr(0, r.out.find('\n'));
}

}  // namespace testing_support
