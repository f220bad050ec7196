// The embedded palette and texture tiles keep the layout the scenes rely on:
// fixed colours where the text and fades expect them, a brightness ramp the
// depth shading can read, and each tile inside its index range.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "data/palette.h"
#include "data/textures.h"
#include "support/run_program.h"

namespace {

struct Colour {
    int r, g, b;
};

// Three consecutive bytes make a colour, so colour 232 is read from bytes 696..698. The index must
// be below 256.
Colour colourAt(std::size_t index) {
    const auto& p = data::basePalette;
    return {p[3 * index], p[3 * index + 1], p[3 * index + 2]};
}

// Integer luma weights that add up to 100, so comparisons involve no rounding: colour 1 (2, 1, 1)
// gives 130 and colour 232 (63, 63, 62) gives 6289.
int brightness(const Colour& c) {
    return 30 * c.r + 59 * c.g + 11 * c.b;
}

// The tiles lie side by side in one strip, so a step down is tileStripWidth bytes and a step to
// the next tile is tileSize bytes.
std::uint8_t tilePixel(std::size_t tile, std::size_t x, std::size_t y) {
    return data::textureTiles[y * data::tileStripWidth + tile * data::tileSize + x];
}

// Runs are inclusive at both ends. Indices 249..255 are those text nibbles 1..7 are drawn in:
// nibble 1 becomes 249, black, nibble 4 becomes 252, (20, 20, 20), and nibble 7 becomes 255,
// white. Changing an entry here changes how text looks.
TEST(BasePalette, HoldsTheFixedColoursWhereTheScenesExpectThem) {
    struct Run {
        std::size_t first, last;
        Colour colour;
    };
    const Run runs[] = {
        {0, 0, {0, 0, 0}},        {1, 1, {2, 1, 1}},        {232, 232, {63, 63, 62}},
        {233, 248, {63, 63, 63}}, {249, 250, {0, 0, 0}},    {251, 251, {10, 10, 10}},
        {252, 252, {20, 20, 20}}, {253, 253, {30, 30, 30}}, {254, 254, {50, 50, 50}},
        {255, 255, {63, 63, 63}},
    };
    for (const Run& run : runs) {
        for (std::size_t i = run.first; i <= run.last; ++i) {
            const Colour c = colourAt(i);
            EXPECT_EQ(c.r, run.colour.r) << "colour " << i;
            EXPECT_EQ(c.g, run.colour.g) << "colour " << i;
            EXPECT_EQ(c.b, run.colour.b) << "colour " << i;
        }
    }
}

// The fades depend on this limit: blendTowardInverse computes 63 - s, which turns negative above
// 63, and scalePalette counts on products of at most 63 * 64 = 4032.
TEST(BasePalette, EveryComponentFitsSixBits) {
    for (std::size_t i = 0; i < data::basePalette.size(); ++i) {
        EXPECT_LE(data::basePalette[i], 63) << "byte " << i;
    }
}

TEST(BasePalette, BrightnessNeverFallsFromColourOneTo232) {
    // Compares neighbours, so the last pair is 231 and 232. Equal brightness is allowed.
    for (std::size_t i = 1; i < 232; ++i) {
        EXPECT_LE(brightness(colourAt(i)), brightness(colourAt(i + 1))) << "colour " << i;
    }
}

// The limits are inclusive. None of the tiles may use index 0 or the fixed colours from 233 up, so
// their pixels stay on the ramp whose brightness order is tested above.
TEST(TextureTiles, EachTileStaysInsideItsIndexRange) {
    struct Range {
        std::size_t tile;
        int first, last;
    };
    for (const Range r : {Range{0, 1, 232}, Range{1, 40, 232}, Range{2, 1, 231}}) {
        for (std::size_t y = 0; y < data::tileSize; ++y) {
            for (std::size_t x = 0; x < data::tileSize; ++x) {
                const int p = tilePixel(r.tile, x, y);
                EXPECT_GE(p, r.first) << "tile " << r.tile << " (" << x << ", " << y << ")";
                EXPECT_LE(p, r.last) << "tile " << r.tile << " (" << x << ", " << y << ")";
            }
        }
    }
}

// Index 1 is the lowest value the range test accepts for this tile; that test would also pass with
// another value here, so the pixel is pinned separately.
TEST(TextureTiles, TileTwoHoldsIndexOneInItsLastPixel) {
    EXPECT_EQ(tilePixel(2, 63, 63), 1);
}

// The generator behind the data, run again into a scratch folder.
class TexgenTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own: the suite runs its tests in parallel processes.
        dir_ = testing_support::freshOutputDir("texgen");
        // Old output is removed so that the existence checks see files from this run.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "previews");
    }

    // Runs the tool with the given arguments; returns its exit status.
    int run(const std::string& arguments) {
        const std::string command = std::string(VORLA_BUILD_DIR) + "/tools/texgen/vorla-texgen " +
                                    arguments + " 2>" + (dir_ / "stderr.txt").string();
        // The tests rely on zero or non-zero only, because the value's encoding depends on the
        // platform.
        return std::system(command.c_str());
    }

    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

// The tool takes no input files, just the output path and the preview folder, so a rerun has to
// reproduce the generated source exactly.
TEST_F(TexgenTool, MakesTheSameBytesAsTheBuildDid) {
    const auto output = dir_ / "palette_textures.cpp";
    ASSERT_EQ(run(output.string() + " " + (dir_ / "previews").string()), 0);
    EXPECT_EQ(read(output),
              read(std::filesystem::path(VORLA_BUILD_DIR) / "generated/palette_textures.cpp"));
    for (const char* name : {"palette.png", "tiles.png", "atlas.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "previews" / name)) << name;
    }
}

TEST_F(TexgenTool, BadArgumentsGiveOneLineAndKeepEarlierOutput) {
    const auto output = dir_ / "palette_textures.cpp";
    { std::ofstream(output) << "earlier output\n"; }
    // In the last case the preview folder exists, so the missing output folder is the one thing
    // wrong.
    const std::string cases[] = {
        "",                                                         // no arguments
        output.string(),                                            // no preview folder
        output.string() + " " + (dir_ / "missing").string(),        // preview folder absent
        (dir_ / "missing/out.cpp").string() + " " + dir_.string(),  // output folder absent
    };
    for (const std::string& arguments : cases) {
        EXPECT_NE(run(arguments), 0) << arguments;
        const std::string message = read(dir_ / "stderr.txt");
        // Needed besides the newline check: for an empty message find returns npos, which equals
        // size() - 1 after wrapping, and that check would pass.
        EXPECT_FALSE(message.empty()) << arguments;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << arguments << ": " << message;
        EXPECT_EQ(read(output), "earlier output\n") << arguments;
    }
}

}  // namespace
