// PNG decoding and encoding through libpng's simplified interface.
#include "support/png_files.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace testing_support {

// Converts between PNG files and plain in-memory pixels. RGB images are read and written through
// libpng's simplified interface, which converts any source format to 8-bit RGB. Palette images go
// through the lower-level read interface instead, because the stored indices and palette must come
// back unconverted. The readers report failure as an image of zero size, the writer as a message.
RgbImage readPngAsRgb(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    RgbImage out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

namespace {

// Owns the file and libpng's structures for one read. It lives in the caller of readIndexed, so
// every return, including the one after a libpng error, releases whatever was opened.
struct PngSource {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngSource() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr) static_cast<void>(std::fclose(file));  // read only
    }
};

// Reads the opened source into out; false if libpng reports an error.
bool readIndexed(PngSource& s, IndexedImage& out) {
    // libpng's default error handler jumps back here, so this has to come before the first libpng
    // call in the function.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_init_io(s.png, s.file);
    png_read_info(s.png, s.info);
    if (png_get_color_type(s.png, s.info) != PNG_COLOR_TYPE_PALETTE) return false;
    png_set_packing(s.png);  // 1, 2 and 4-bit indices widened to a byte each
    // Makes libpng account for the packing change, so that png_read_image writes one byte per
    // pixel into each row.
    png_read_update_info(s.png, s.info);
    out.width = static_cast<int>(png_get_image_width(s.png, s.info));
    out.height = static_cast<int>(png_get_image_height(s.png, s.info));
    out.indices.resize(static_cast<std::size_t>(out.width) * out.height);
    std::vector<png_bytep> rows(out.height);
    // All rows point into the one index buffer: at width 320, row 2 starts at byte 640.
    for (int y = 0; y < out.height; ++y) rows[y] = out.indices.data() + y * out.width;
    png_read_image(s.png, rows.data());
    png_read_end(s.png, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(s.png, s.info, &colours, &count);
    // A PLTE chunk may hold fewer than 256 colours; with 16, the first 48 bytes are filled and the
    // other 720 stay 0.
    out.palette.assign(256 * 3, 0);
    for (int c = 0; c < count && c < 256; ++c) {
        out.palette[3 * c] = colours[c].red;
        out.palette[3 * c + 1] = colours[c].green;
        out.palette[3 * c + 2] = colours[c].blue;
    }
    return true;
}

}  // namespace

IndexedImage readIndexedPng(const std::string& path) {
    PngSource s;
    s.file = std::fopen(path.c_str(), "rb");
    if (s.file == nullptr) return {};
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (s.png != nullptr) s.info = png_create_info_struct(s.png);
    // Also covers a failed png_create_read_struct, since info is then never created.
    if (s.info == nullptr) return {};
    IndexedImage out;
    if (!readIndexed(s, out)) return {};
    return out;
}

std::string writeRgbPng(const std::string& path, const RgbImage& image) {
    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(image.width);
    out.height = static_cast<png_uint_32>(image.height);
    out.format = PNG_FORMAT_RGB;
    // The zero row stride means tightly packed rows, which is how RgbImage stores them.
    if (png_image_write_to_file(&out, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0)
        return "cannot write " + path + ": " + out.message;
    return "";
}

}  // namespace testing_support
