// The recorder's frames as 8-bit indexed PNG files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "video/formats.h"

namespace platform {

/// Encodes frames as whole 8-bit indexed 320x200 PNG files in memory: IHDR,
/// a PLTE of the palette widened to 8 bits, one IDAT of the unfiltered rows
/// deflated at the level given, IEND. One encoder per thread; it keeps its
/// compressor and buffers from frame to frame.
class IndexedPngEncoder {
  public:
    /// level: deflate level 0..12 (1 is the fastest that compresses).
    explicit IndexedPngEncoder(int level);
    ~IndexedPngEncoder();
    IndexedPngEncoder(const IndexedPngEncoder&) = delete;
    IndexedPngEncoder& operator=(const IndexedPngEncoder&) = delete;

    /// The PNG file of the first 64,000 bytes of frame through palette; valid
    /// until the next call. Empty only when memory ran out.
    std::span<const std::uint8_t> encode(const video::Block& frame, const video::Palette& palette);

  private:
    void* compressor_;  // libdeflate's, kept opaque so only png_file.cpp sees it
    std::vector<std::uint8_t> rows_, file_;
};

/// Bytes of a frame file that isOurFramePng() looks at.
inline constexpr std::size_t framePngStartBytes = 41;

/// True when start (the first framePngStartBytes of a file) begins a PNG as
/// IndexedPngEncoder makes them: 320x200, 8-bit indexed, a 256-colour palette.
bool isOurFramePng(std::span<const std::uint8_t> start);

}  // namespace platform
