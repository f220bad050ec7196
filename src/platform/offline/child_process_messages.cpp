// What a child process said on standard error, read back from the temporary
// file it wrote into: the same on every system.
#include <cstdio>
#include <string>

#include "platform/offline/child_process.h"
#include "platform/offline/file_lines.h"

namespace platform {

std::string ChildProcess::firstErrorLine() {
    std::string line;
    forEachLine(errors_, [&](const std::string& first) {
        line = first;
        return false;
    });
    const std::size_t head = line.find("] ");
    if (line.starts_with('[') && head != std::string::npos && line.find(" @ ") < head)
        line.erase(0, head + 2);
    return line;
}

}  // namespace platform
