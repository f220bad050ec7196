// The recorder's PNG frames, encoded here around libdeflate.
#include "platform/offline/png_file.h"

#include <libdeflate.h>

#include <array>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Builds a whole indexed PNG in one reused buffer and recognises such files by their opening
// bytes. The encoder copies pixels into rows that already carry their filter bytes, then writes
// signature, header, palette, compressed rows and end chunk in file order behind an advancing
// pointer. Each chunk's data goes in before it is sealed, since the checksum covers it. The
// recogniser compares against the same constants the encoder writes, so the two must change
// together.
constexpr std::array<std::uint8_t, 8> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t chunkOverhead = 12;  // length, type, CRC
constexpr std::size_t headerBytes = 13;
constexpr std::uint8_t bitDepth = 8;
constexpr std::uint8_t indexedColour = 3;
constexpr std::uint8_t noFilter = 0;
// Each row of the image data starts with its filter type byte.
constexpr std::size_t rowBytes = 1 + video::screenWidth;
// 321 bytes a row for 200 rows: 64,200 bytes to deflate.
constexpr std::size_t imageBytes = rowBytes * video::screenHeight;

libdeflate_compressor* deflater(void* p) {
    return static_cast<libdeflate_compressor*>(p);
}

// PNG integers are big-endian; shifting gives that order on any host. 320 becomes 00 00 01 40.
void putBig32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// Fills in the chunk whose length+type+data (length bytes of data) start at
// chunk: its length field and the CRC that follows the data.
void sealChunk(std::uint8_t* chunk, const char (&type)[5], std::size_t length) {
    putBig32(chunk, static_cast<std::uint32_t>(length));
    std::memcpy(chunk + 4, type, 4);
    // The CRC covers type and data but not the length field, so the data must be final by now. For
    // IEND, with no data, it covers just the four type letters.
    putBig32(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, 4 + length));
}

}  // namespace

IndexedPngEncoder::IndexedPngEncoder(int level)
    : compressor_(libdeflate_alloc_compressor(level)), rows_(imageBytes) {
    // The filter bytes never change; the pixels after them are copied per frame.
    for (std::size_t y = 0; y < video::screenHeight; ++y) rows_[y * rowBytes] = noFilter;
}

IndexedPngEncoder::~IndexedPngEncoder() {
    if (compressor_ != nullptr) libdeflate_free_compressor(deflater(compressor_));
}

std::span<const std::uint8_t> IndexedPngEncoder::encode(const video::Block& frame,
                                                        const video::Palette& palette) {
    // Without a compressor there is nothing to encode with, and the caller gets an empty span.
    if (compressor_ == nullptr) return {};
    for (std::size_t y = 0; y < video::screenHeight; ++y) {
        std::memcpy(&rows_[y * rowBytes + 1], frame.data() + y * video::screenWidth,
                    video::screenWidth);
    }
    const std::size_t paletteBytes = 3 * video::colourCount;
    const std::size_t bound = libdeflate_zlib_compress_bound(deflater(compressor_), imageBytes);
    // Room for the worst case: 8 signature bytes, four chunks' overhead, 13 header bytes, 768
    // palette bytes and the deflate bound. That sum is the same for every frame, so the buffer
    // grows on the first call and is reused afterwards.
    const std::size_t fileBound =
        pngSignature.size() + 4 * chunkOverhead + headerBytes + paletteBytes + bound;
    if (file_.size() < fileBound) file_.resize(fileBound);

    std::uint8_t* out = file_.data();
    std::memcpy(out, pngSignature.data(), pngSignature.size());
    out += pngSignature.size();

    std::uint8_t* const header = out + 8;
    putBig32(header, video::screenWidth);
    putBig32(header + 4, video::screenHeight);
    header[8] = bitDepth;
    header[9] = indexedColour;
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, every row "none"
    header[12] = 0;  // not interlaced
    sealChunk(out, "IHDR", headerBytes);
    out += chunkOverhead + headerBytes;

    const video::RgbPalette rgb = video::expandPalette(palette);
    for (std::size_t c = 0; c < video::colourCount; ++c) {
        out[8 + 3 * c] = rgb[c].r;
        out[8 + 3 * c + 1] = rgb[c].g;
        out[8 + 3 * c + 2] = rgb[c].b;
    }
    sealChunk(out, "PLTE", paletteBytes);
    out += chunkOverhead + paletteBytes;

    // Deflates straight into the chunk's data area, past length and type. The length is known only
    // afterwards, so sealing has to follow.
    const std::size_t packed =
        libdeflate_zlib_compress(deflater(compressor_), rows_.data(), imageBytes, out + 8, bound);
    if (packed == 0) return {};
    sealChunk(out, "IDAT", packed);
    out += chunkOverhead + packed;

    sealChunk(out, "IEND", 0);
    out += chunkOverhead;
    // The buffer is usually longer than the file, so the span ends at out.
    return {file_.data(), static_cast<std::size_t>(out - file_.data())};
}

bool isOurFramePng(std::span<const std::uint8_t> start) {
    // 8 signature bytes, 25 of IHDR and 8 of PLTE's length and type make 41, so the reads below
    // end at index 40.
    if (start.size() < framePngStartBytes) return false;
    const auto big32 = [&](std::size_t at) {
        return std::uint32_t{start[at]} << 24 | std::uint32_t{start[at + 1]} << 16 |
               std::uint32_t{start[at + 2]} << 8 | start[at + 3];
    };
    const auto is = [&](std::size_t at, const char* type) {
        return std::memcmp(start.data() + at, type, 4) == 0;
    };
    // The signature, IHDR (whose fields sit after its length and type), then PLTE's length and
    // type.
    const std::size_t ihdr = pngSignature.size(), fields = ihdr + 8, plte = ihdr + 25;
    return std::equal(pngSignature.begin(), pngSignature.end(), start.begin()) &&
           big32(ihdr) == headerBytes && is(ihdr + 4, "IHDR") &&
           big32(fields) == video::screenWidth && big32(fields + 4) == video::screenHeight &&
           start[fields + 8] == bitDepth && start[fields + 9] == indexedColour &&
           big32(plte) == 3 * video::colourCount && is(plte + 4, "PLTE");
}

}  // namespace platform
