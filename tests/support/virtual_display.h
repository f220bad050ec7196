// An X display of the test's own (Xvfb), so the live window can be opened,
// looked at and typed into without a screen; xdotool plays the user.
#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

namespace testing_support {

class VirtualDisplay {
  public:
    /// Starts Xvfb on a free display number; available() is false if that failed.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// False when Xvfb or xdotool is missing or would not start; why() says which.
    bool available() const { return !name_.empty() && !xdotool_.empty(); }
    /// True where the window's tests must run (VORLA_WINDOW_TESTS=required, as in CI):
    /// there a display that is not available fails the test instead of skipping it.
    static bool required();
    std::string why() const { return why_; }
    /// ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    /// The environment a run on this display needs.
    std::vector<std::string> env() const;

    /// Kills the server at once, as a crash or the end of a session would; every
    /// client's connection breaks.
    void kill();

    /// Runs xdotool with args on this display.
    ProgramResult xdotool(const std::vector<std::string>& args) const;
    /// The id of the first window whose title matches pattern, waiting for it to appear
    /// (up to a minute); "" if none did.
    std::string awaitWindow(const std::string& pattern) const;

  private:
    int pid_ = -1;
    std::string name_;
    std::string xdotool_;
    std::string why_;
};

}  // namespace testing_support
