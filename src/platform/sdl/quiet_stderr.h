// Keeps the libraries' own diagnostics off the terminal while they probe for a
// device: the user needs the one line the demo prints on failure, not theirs.
#pragma once

namespace platform {

/// While it lives, standard error goes to /dev/null; the old one is restored after.
class QuietStandardError {
  public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace platform
