// PNG encoding through libpng. libpng reports errors by longjmp, so the
// function that calls setjmp holds nothing with a destructor.
#include "tools/common/png_write.h"

#include <png.h>

#include "tools/common/atomic_file.h"

namespace tools {

namespace {

constexpr int rgbChannels = 3;
constexpr int rgbaChannels = 4;
constexpr int bitsPerChannel = 8;

// Encodes the image of 3 (RGB) or 4 (RGBA) channels into an open file; false if
// libpng reported an error.
bool encodePng(std::FILE* file, int width, int height, int channels, const std::uint8_t* pixels) {
    // With null handlers libpng keeps its default error function, which jumps to the setjmp point
    // set below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A failing libpng call below returns here with a nonzero value, so the structs are freed on
    // that path too.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitsPerChannel,
                 channels == rgbaChannels ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: in an RGB image 10 pixels wide, row 2 starts at byte 2 * 10
    // * 3 = 60.
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<std::size_t>(y) * width * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string writePng(const std::string& path, int width, int height, int channels,
                     std::span<const std::uint8_t> pixels) {
    // The signs are tested first, since a negative size would turn huge as size_t. The exact match
    // keeps encodePng's row pointers inside pixels: 4 x 2 RGBA needs 32 bytes.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * height * channels)
        return "cannot write " + path + ": the image has the wrong size";
    // A false from encodePng makes writeAtomically remove the temporary, so a half-encoded image
    // never replaces path.
    return writeAtomically(path, [&](std::FILE* file) {
        return encodePng(file, width, height, channels, pixels.data());
    });
}

}  // namespace

std::string writeRgbPng(const std::string& path, int width, int height,
                        std::span<const std::uint8_t> rgb) {
    return writePng(path, width, height, rgbChannels, rgb);
}

// The channel count passed on sets both the buffer size writePng demands and the PNG colour type.
std::string writeRgbaPng(const std::string& path, int width, int height,
                         std::span<const std::uint8_t> rgba) {
    return writePng(path, width, height, rgbaChannels, rgba);
}

}  // namespace tools
