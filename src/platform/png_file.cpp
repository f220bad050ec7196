// PNG writing through libpng; a file appears under its name only once complete.
#include "platform/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/frame_expander.h"

namespace platform {

namespace {

// Writes a frame as a PNG, either indexed with its palette or enlarged to RGB. Both writers hand a
// body of libpng calls to one shared routine, which opens a temporary file, runs the body, flushes
// and closes, and renames the result over the target. A libpng error jumps out of the body back
// into that routine, which removes the temporary and returns a message. This struct owns the
// stream and libpng's structures on the way, and frees what is left on each return.
struct PngTarget {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int writeErrno = 0;  // errno as the failing write left it, before cleanup can change it
    ~PngTarget() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// libpng's own handler prints its message; ours keeps the reason for our one line.
extern "C" void onPngError(png_structp png, png_const_charp) {
    // The pointer given to png_create_write_struct, which is how the handler reaches the errno
    // field.
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    target->writeErrno = errno;
    // libpng requires that an error handler never return, so control goes to the setjmp in
    // writePng.
    png_longjmp(png, 1);
}
// Does nothing, which keeps libpng's default handler from printing warnings to stderr.
extern "C" void onPngWarning(png_structp, png_const_charp) {}

std::string failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error != 0 ? error : EIO);
}

// Runs body(png, info) on a fresh PNG file at path + ".part", then renames it.
template <typename Body>
std::string writePng(const std::string& path, Body body) {
    const std::string temporary = path + ".part";
    {
        // The inner block ends this object's life before the rename, so the libpng structures are
        // already freed by then.
        PngTarget t;
        t.file = std::fopen(temporary.c_str(), "wb");
        if (t.file == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
        t.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &t, onPngError, onPngWarning);
        if (t.png != nullptr) t.info = png_create_info_struct(t.png);
        if (t.png == nullptr || t.info == nullptr) return failure(path, ENOMEM);
        // Gives 0 when first reached, and nonzero when onPngError jumps back here. It must be set
        // before the libpng calls below, which report their failures only through that jump.
        if (setjmp(png_jmpbuf(t.png))) {
            std::remove(temporary.c_str());
            return failure(path, t.writeErrno);
        }
        png_init_io(t.png, t.file);
        body(t.png, t.info);
        // Buffered bytes may fail to reach the disk only now, after libpng has finished without an
        // error, so flush and close are both checked before the file gets its name.
        const bool flushed = std::fflush(t.file) == 0 && std::ferror(t.file) == 0;
        // Saved at once, since fclose may change errno.
        const int flushErrno = errno;
        const bool closed = std::fclose(t.file) == 0;
        // Keeps the destructor from closing the stream a second time.
        t.file = nullptr;
        if (!flushed || !closed) {
            const int error = !flushed ? flushErrno : errno;
            std::remove(temporary.c_str());
            return failure(path, error);
        }
    }
    // Replaces an older file in one step, so a reader finds either the old picture or the whole
    // new one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        return failure(path, error);
    }
    return "";
}

}  // namespace

std::string writeIndexedPng(const std::string& path, const video::Block& frame,
                            const video::Palette& palette, int zlibLevel) {
    return writePng(path, [&](png_structp png, png_infop info) {
        png_set_compression_level(png, zlibLevel);
        png_set_IHDR(png, info, video::screenWidth, video::screenHeight, 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The palette is widened to 8 bits a channel, the depth PNG palette entries have.
        const video::RgbPalette rgb = video::expandPalette(palette);
        png_color colours[video::colourCount];
        for (std::size_t c = 0; c < video::colourCount; ++c)
            colours[c] = {rgb[c].r, rgb[c].g, rgb[c].b};
        png_set_PLTE(png, info, colours, video::colourCount);
        // Size, colour type and palette must all be set before this call, which writes them out
        // ahead of the pixel rows.
        png_write_info(png, info);
        for (int y = 0; y < video::screenHeight; ++y) {
            // Frame bytes are already palette indices, so rows go out without a copy: the last
            // one, y = 199, starts at byte 63,680 and ends at 64,000.
            png_write_row(png, frame.data() + y * video::screenWidth);
        }
        png_write_end(png, info);
    });
}

std::string writeScaledPng(const std::string& path, const video::Block& frame,
                           const video::Palette& palette, int scale) {
    return writePng(path, [&](png_structp png, png_infop info) {
        const int width = video::screenWidth * scale;
        png_set_IHDR(png, info, width, video::screenHeight * scale, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Bytes in one output row, without padding: at scale 3, 960 pixels of 3 bytes make 2880.
        const std::size_t pitch =
            static_cast<std::size_t>(width) * bytesPerPixel(PixelLayout::rgb24);
        // Holds the whole enlarged picture, since expandFrame fills it in one call before the rows
        // are written: at scale 3, 2880 x 600 = 1,728,000 bytes.
        std::vector<png_byte> pixels(pitch * video::screenHeight * scale);
        expandFrame(frame, palette, scale, PixelLayout::rgb24, pixels.data(), pitch);
        for (int y = 0; y < video::screenHeight * scale; ++y)
            png_write_row(png, &pixels[y * pitch]);
        png_write_end(png, info);
    });
}

}  // namespace platform
