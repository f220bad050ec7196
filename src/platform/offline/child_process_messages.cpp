// What a child process said on standard error, read back from the temporary
// file it wrote into: the same on every system.
#include <cstdio>
#include <string>

#include "platform/offline/child_process.h"

namespace platform {

std::string ChildProcess::firstErrorLine() {
    if (errors_ == nullptr) return "";
    std::fflush(errors_);
    std::rewind(errors_);
    std::string line;
    for (int c = 0; (c = std::fgetc(errors_)) != EOF;) {
        if (c != '\n' && c != '\r') {
            line += static_cast<char>(c);
        } else if (!line.empty()) {
            break;
        }
    }
    const std::size_t head = line.find("] ");
    if (line.starts_with('[') && head != std::string::npos && line.find(" @ ") < head)
        line.erase(0, head + 2);
    return line;
}

}  // namespace platform
