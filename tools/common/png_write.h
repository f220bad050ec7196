// The generators' one PNG writer: previews of the generated data as 8-bit RGB
// images, written through the atomic writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

/// Writes rgb (width * height * 3 bytes, row-major, red first) to path as an 8-bit
/// RGB PNG that appears whole or not at all. Returns "" or a one-line error.
std::string writeRgbPng(const std::string& path, int width, int height,
                        std::span<const std::uint8_t> rgb);

}  // namespace tools
