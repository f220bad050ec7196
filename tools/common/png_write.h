// The generators' one PNG writer: previews of the generated data as 8-bit RGB
// images (and icons as RGBA), written through the atomic writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

/// Writes rgb (width * height * 3 bytes, row-major, red first) to path as an 8-bit
/// RGB PNG that appears whole or not at all. Returns "" or a one-line error.
std::string writeRgbPng(const std::string& path, int width, int height,
                        std::span<const std::uint8_t> rgb);

/// The same for rgba (width * height * 4 bytes, the fourth of each the alpha,
/// 0 transparent): an 8-bit RGBA PNG.
std::string writeRgbaPng(const std::string& path, int width, int height,
                         std::span<const std::uint8_t> rgba);

}  // namespace tools
