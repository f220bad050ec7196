// texgen's output: PNG previews of the generated data and the generated source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

/// Writes an 8-bit RGB image (rgb holds width*height*3 bytes, row-major) to
/// path. The file appears complete or not at all: it is written beside the
/// target and renamed over it. Throws std::runtime_error naming the path.
void writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

/// Writes text to path in the same all-or-nothing way. Throws std::runtime_error.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace texgen
