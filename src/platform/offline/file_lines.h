// Reading back, line by line, what a child process wrote into a file of ours
// (the standard error it was given): the same on every system.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

namespace platform {

/// Calls line(text) for each non-empty line of file, read from its start (what this
/// process buffered for it flushed first; a line ends at '\n' or '\r'), until line
/// returns false. A null file has no lines.
template <class Line>
void forEachLine(std::FILE* file, Line&& line) {
    if (file == nullptr) return;
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = 0; (c = std::fgetc(file)) != EOF;) {
        if (c != '\n' && c != '\r') {
            text += static_cast<char>(c);
        } else if (!text.empty()) {
            if (!line(std::as_const(text))) return;
            text.clear();
        }
    }
    if (!text.empty()) line(std::as_const(text));
}

}  // namespace platform
