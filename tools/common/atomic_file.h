// The generators' output files appear whole or not at all: each is written
// beside its target under a temporary name and renamed over it once
// complete, so a failed run leaves the earlier file as it was.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace tools {

/// Opens a new temporary beside path (path + ".part", made with O_EXCL by the
/// demo's platform::OutputFile), runs write on it, and renames it over path if
/// write returned true and the file closed cleanly; otherwise removes it.
/// Returns "" or one line, "cannot write PATH: reason".
std::string writeAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write);

/// writeAtomically with bytes as the whole content of the file.
std::string writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tools
