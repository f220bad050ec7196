// The tests' PNG files: reading those the demo writes, to check what a viewer
// sees, and writing pictures of the tests' own for people to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  ///< width * height * 3 bytes, row-major
};

/// The image at path as 8-bit RGB; an empty image if it cannot be read.
RgbImage readPngAsRgb(const std::string& path);

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> indices;  ///< width * height palette indices, row-major
    std::vector<std::uint8_t> palette;  ///< 256 RGB triples as stored; entries past PLTE's are 0
};

/// The palette image at path as its indices and palette, whatever its bit depth or
/// compression; an empty image if it cannot be read or is not a palette image.
IndexedImage readIndexedPng(const std::string& path);

/// Writes image (8-bit RGB) to path. Returns "" or a one-line error.
std::string writeRgbPng(const std::string& path, const RgbImage& image);

}  // namespace testing_support
