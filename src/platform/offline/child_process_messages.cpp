// What a child process said on standard error, read back from the temporary
// file it wrote into: the same on every system.
#include <cstdio>

#include "platform/offline/child_process.h"

namespace platform {

std::string ChildProcess::lastErrorLine() {
    if (errors_ == nullptr) return "";
    std::fflush(errors_);
    std::rewind(errors_);
    std::string line, last;
    int c = 0;
    while ((c = std::fgetc(errors_)) != EOF) {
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
