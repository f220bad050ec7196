// Writing the demo's music out as a module file of its own.
#pragma once

#include <string>

namespace driver {

/// Writes the embedded song to path: a new or regular file under a temporary name,
/// renamed when complete; a device or pipe directly; a link through to what it names.
/// Returns the exit code: 0, or 1 after one line on stderr.
int exportSong(const std::string& path);

}  // namespace driver
