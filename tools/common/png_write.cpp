// PNG encoding through libpng. libpng reports errors by longjmp, so the
// function that calls setjmp holds nothing with a destructor.
#include "tools/common/png_write.h"

#include <png.h>

#include "tools/common/atomic_file.h"

namespace tools {

namespace {

constexpr int rgbChannels = 3;
constexpr int bitsPerChannel = 8;

// Encodes the image into an open file; false if libpng reported an error.
bool encodeRgbPng(std::FILE* file, int width, int height, const std::uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bitsPerChannel, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + static_cast<std::size_t>(y) * width * rgbChannels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string writeRgbPng(const std::string& path, int width, int height,
                        std::span<const std::uint8_t> rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * height * rgbChannels)
        return "cannot write " + path + ": the image has the wrong size";
    return writeAtomically(
        path, [&](std::FILE* file) { return encodeRgbPng(file, width, height, rgb.data()); });
}

}  // namespace tools
