// PNG decoding through libpng's simplified interface.
#include "support/png_read.h"

#include <png.h>

#include <cstring>

namespace testing_support {

// Decodes a PNG to tightly packed 8-bit RGB in two steps: the header gives the size for the
// buffer, then the pixels are read into it. A failure in either step returns an image of zero
// size.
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

}  // namespace testing_support
