// Screenshot names and files: the picture as an RGB PNG through libpng,
// written whole as every file is (platform/output_file.h).
#include "platform/sdl/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/frame_expander.h"
#include "platform/output_file.h"

namespace platform {

namespace {

struct PngTarget {
    png_structp png = nullptr;
    png_infop info = nullptr;
    int writeErrno = 0;  // errno as the failing write left it, before cleanup can change it
    ~PngTarget() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// libpng's own handler prints its message; ours keeps the reason for our one line.
extern "C" void onPngError(png_structp png, png_const_charp) {
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    target->writeErrno = errno;
    png_longjmp(png, 1);
}
extern "C" void onPngWarning(png_structp, png_const_charp) {}

// Runs body(png, info) on a fresh PNG file written whole to path.
template <typename Body>
std::string writePng(const std::string& path, Body body) {
    return writeWholeFile(path, [&](std::FILE* file) {
        PngTarget t;
        t.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &t, onPngError, onPngWarning);
        if (t.png != nullptr) t.info = png_create_info_struct(t.png);
        if (t.png == nullptr || t.info == nullptr) {
            errno = ENOMEM;
            return false;
        }
        if (setjmp(png_jmpbuf(t.png))) {
            errno = t.writeErrno;
            return false;
        }
        png_init_io(t.png, file);
        body(t.png, t.info);
        return true;
    });
}

// Writes frame through palette as an RGB PNG, each pixel a scale x scale square.
std::string writeScaledPng(const std::string& path, const video::Block& frame,
                           const video::Palette& palette, int scale) {
    return writePng(path, [&](png_structp png, png_infop info) {
        const int width = video::screenWidth * scale;
        png_set_IHDR(png, info, width, video::screenHeight * scale, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const std::size_t pitch =
            static_cast<std::size_t>(width) * bytesPerPixel(PixelLayout::rgb24);
        std::vector<png_byte> pixels(pitch * video::screenHeight * scale);
        expandFrame(frame, palette, scale, PixelLayout::rgb24, pixels.data(), pitch);
        for (int y = 0; y < video::screenHeight * scale; ++y)
            png_write_row(png, &pixels[y * pitch]);
        png_write_end(png, info);
    });
}

}  // namespace

std::string screenshotName(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(t);
    const auto millis = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[64];
    std::snprintf(name, sizeof name, "vorla-%s-%03d.png", stamp, static_cast<int>(millis));
    return name;
}

std::string saveScreenshot(const std::string& dir, std::chrono::system_clock::time_point t,
                           const video::Block& frame, const video::Palette& palette, int scale,
                           std::string& error) {
    const std::string path =
        (dir.empty() || dir.back() == '/' ? dir : dir + "/") + screenshotName(t);
    error = writeScaledPng(path, frame, palette, scale);
    return error.empty() ? path : "";
}

}  // namespace platform
