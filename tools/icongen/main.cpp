// vorla-icongen: the program's icon, a polar tunnel like the demo's own, seen
// head on: rings that shrink towards a bright centre, checked by angle, in the
// warm colours of the title, on a disc whose outside is transparent. Writes the
// C++ array the window uses (64 px) and the PNGs the install puts in the icon
// theme (16 to 256 px); the same picture at every size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/data/icon.h"
#include "tools/common/atomic_file.h"
#include "tools/common/png_write.h"

namespace {

constexpr int rings = 7;     // checker rings between the rim and the centre
constexpr int sectors = 12;  // checker sectors around the turn

// Everything below is whole numbers, so that every compiler and floating-point
// unit draws the same bytes: positions in half pixels from the icon's centre,
// lengths and levels in millionths (of the icon's radius, of full intensity).
constexpr std::int64_t million = 1'000'000;

// a x b for two values in millionths, in millionths, rounded down.
std::int64_t times(std::int64_t a, std::int64_t b) {
    return a * b / million;
}

// floor(sqrt(n)) for n >= 0, digit by digit in base 4.
std::int64_t floorSqrt(std::int64_t n) {
    std::int64_t root = 0;
    std::int64_t bit = std::int64_t{1} << 62;
    while (bit > n) bit >>= 2;
    for (; bit != 0; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// Which twelfth of the turn the direction (dx, dy), not both 0, points into,
// counted from the +x axis: each quarter is split at 30 and 60 degrees, where
// tan is 1/sqrt(3) and sqrt(3), so comparing squares decides exactly (no
// point of whole coordinates lies on those lines).
int sectorOf(std::int64_t dx, std::int64_t dy) {
    static_assert(sectors == 12, "the sectors are the turn's twelfths");
    int quarter = 0;
    // Turned by quarters into the first one: u > 0, v >= 0.
    while (!(dx > 0 && dy >= 0)) {
        const std::int64_t u = dy, v = -dx;
        dx = u;
        dy = v;
        ++quarter;
    }
    const int third = 3 * dy * dy < dx * dx ? 0 : dy * dy < 3 * dx * dx ? 1 : 2;
    return 3 * quarter + third;
}

// 255 x level (millionths of full), as a byte; levels above full give 255.
std::uint8_t toByte(std::int64_t level) {
    return static_cast<std::uint8_t>(std::min<std::int64_t>(255, 255 * level / million));
}

// The colour of the pixel whose centre is (x, y) in an icon of size x size
// pixels, as red, green, blue 0..255.
void shade(int size, int x, int y, std::uint8_t* rgb) {
    // In half pixels the icon's radius is size.
    const std::int64_t dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
    const std::int64_t distance2 = dx * dx + dy * dy, radius2 = std::int64_t{size} * size;
    // Distance from the centre in millionths of the radius.
    const std::int64_t r = floorSqrt(distance2 * million * million) / size;
    // Deep inside, the checks are finer than a pixel: there the tunnel's light shows.
    bool light = 100 * distance2 < 9 * radius2;  // r < 0.3
    if (!light) {
        // Depth in a tunnel goes as 1/r: equal steps of it make rings that crowd the
        // centre. The ring is floor(rings / (4 r)), the largest k with 16 k^2 r^2 <= rings^2.
        const std::int64_t ring = floorSqrt(rings * rings * radius2 / (16 * distance2));
        light = (ring + sectorOf(dx, dy)) % 2 == 0;
    }
    // Far is bright (the light at the end), near the rim dark; the dark squares are a
    // deep red, the light ones orange to yellow.
    const std::int64_t glow = std::clamp<std::int64_t>(1'150'000 - r, 0, million);
    const std::int64_t base =
        light ? 550'000 + times(450'000, glow) : 150'000 + times(350'000, glow);
    const std::int64_t green = light ? 550'000 + times(400'000, glow) : 200'000;
    const std::int64_t blue = light ? 100'000 + times(300'000, times(glow, glow)) : 150'000;
    rgb[0] = toByte(times(base, 1'100'000));
    rgb[1] = toByte(times(base, green));
    rgb[2] = toByte(times(base, blue));
}

// How much of pixel (x, y) the disc covers, as an alpha 0..255: 4 x 4 samples,
// counted in whole eighths of a pixel so every machine gets the same edge.
std::uint8_t coverage(int size, int x, int y) {
    constexpr int samples = 4;
    const long centre = 4L * size, radius = 4L * size;  // in eighths of a pixel
    int inside = 0;
    for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
            const long dx = 8L * x + 2 * i + 1 - centre, dy = 8L * y + 2 * j + 1 - centre;
            inside += dx * dx + dy * dy <= radius * radius;
        }
    }
    return static_cast<std::uint8_t>((255 * inside + samples * samples / 2) / (samples * samples));
}

// The icon at size x size, 4 bytes a pixel: red, green, blue, alpha.
std::vector<std::uint8_t> drawIcon(int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            shade(size, x, y, pixel);
            pixel[3] = coverage(size, x, y);
        }
    }
    return rgba;
}

// The sizes of the icon theme's folders (NxN/apps/vorla.png).
constexpr int themeSizes[] = {16, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorla-icongen OUT.cpp THEME-DIR\n");
        return 2;
    }
    const std::vector<std::uint8_t> rgba = drawIcon(data::iconSize);
    std::string source =
        "// Generated by tools/icongen: the program's icon, 64x64 RGBA. Do not edit.\n"
        "#include \"data/icon.h\"\n\nnamespace data {\n\n"
        "const std::array<std::uint8_t, iconSize * iconSize * 4> iconPixels = {\n";
    for (std::size_t p = 0; p < rgba.size() / 4; ++p) {
        for (int k = 0; k < 4; ++k)
            source += std::to_string(rgba[p * 4 + k]) + (k < 3 ? "," : p % 8 == 7 ? ",\n" : ", ");
    }
    source += "};\n\n}  // namespace data\n";
    std::string error = tools::writeFileAtomically(argv[1], source);
    for (const int size : themeSizes) {
        if (!error.empty()) break;
        const std::string dir = std::string(argv[2]) + "/" + std::to_string(size) + "x" +
                                std::to_string(size) + "/apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = "cannot create " + dir + ": " + ec.message();
            break;
        }
        error = tools::writeRgbaPng(dir + "/vorla.png", size, size, drawIcon(size));
    }
    if (!error.empty()) {
        std::fprintf(stderr, "vorla-icongen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
