// The embedded font strip and greetings list keep the layout the text drawing
// relies on: letters inside their cells, on the shared rows, ringed by the
// outline, and names the scenes can centre; and the tool that makes them fails
// cleanly on bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/font.h"
#include "support/run_program.h"
#include "text/glyph_offsets.h"

namespace {

// One byte packs two pixels, so a strip row of rowBytes bytes is 2 * rowBytes columns wide. The
// tests below use both units, and Cell converts between them.
constexpr int rows = static_cast<int>(data::fontRows);
constexpr int rowBytes = static_cast<int>(data::fontRowBytes);
constexpr int letters = 26;
constexpr int glyphAreaByte = 2;  // letters start at byte 2 of every row

// Rows of the bands: first and last non-zero rows of the letters standing on them.
constexpr int ascenderTop = 0;
constexpr int xHeightTop = 6;
constexpr int baselineRow = 27;
constexpr int descenderBottom = 33;

// The bytes one letter takes in a strip row. Columns count from the row's start, not from the
// glyph area, and lastColumn is inclusive: 12 bytes from byte 2 span columns 4..27. With bytes ==
// 0, lastColumn is firstColumn - 1, so a loop over the columns runs zero times.
struct Cell {
    int firstByte, bytes;
    int firstColumn() const { return 2 * firstByte; }
    int lastColumn() const { return 2 * (firstByte + bytes) - 1; }
};

Cell cellOf(int g) {
    const int left = text::glyphOffsets[g], right = text::glyphOffsets[g + 1];
    return {glyphAreaByte + left / 2, (right - left) / 2};
}

// The high half of a byte is the left pixel: byte 0x17 gives 1 at its even column and 7 at the odd
// one. Nothing is range-checked here, so callers must keep row and column inside the strip.
int nibble(int row, int column) {
    const std::uint8_t byte = data::fontBitmap[row * rowBytes + column / 2];
    return column % 2 == 0 ? byte >> 4 : byte & 0xF;
}

// Rows and columns of the letter's non-zero pixels, and whether any body
// (nibble 7) pixel lies between the x-height and the baseline.
struct Extent {
    // The starting values lie past the opposite ends of the strip, so the first pixel found
    // replaces them through min and max. A letter without pixels keeps firstRow > lastRow.
    int firstRow = rows, lastRow = -1, firstColumn = 2 * rowBytes, lastColumn = -1;
    bool bodyOnXBand = false;
};

// Scans the letter's own cell alone, so a neighbour's pixels cannot widen the result. For 'z' the
// column loop is empty and the starting values come back.
Extent extentOf(int g) {
    const Cell cell = cellOf(g);
    Extent e;
    for (int row = 0; row < rows; ++row) {
        for (int column = cell.firstColumn(); column <= cell.lastColumn(); ++column) {
            const int n = nibble(row, column);
            if (n == 0) continue;
            e.firstRow = std::min(e.firstRow, row);
            e.lastRow = std::max(e.lastRow, row);
            e.firstColumn = std::min(e.firstColumn, column);
            e.lastColumn = std::max(e.lastColumn, column);
            // Both limits are exclusive, so rows 7..26 count. The dot of an 'i' or the tail of a
            // 'g' does not set this by itself.
            if (n == 7 && row > xHeightTop && row < baselineRow) e.bodyOnXBand = true;
        }
    }
    return e;
}

// Drawing adds 248 to a nibble, so the allowed non-zero values reach the screen as palette indices
// 249 and 252..255. Nibbles 2 and 3 would be drawn as well (250 and 251) but are rejected here.
TEST(FontStrip, UsesOnlyTheOutlineGreyAndWhiteNibbles) {
    const std::set<int> allowed = {0, 1, 4, 5, 6, 7};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2 * rowBytes; ++column)
            ASSERT_TRUE(allowed.count(nibble(row, column)))
                << "row " << row << " column " << column << " holds " << nibble(row, column);
}

TEST(FontStrip, LetterCellsShareNoByteAndNothingIsDrawnOutsideThem) {
    // One slot per byte of a row, -1 while no letter has claimed it. The same claims hold for all
    // rows, since a cell spans the full height of the strip.
    std::vector<int> owner(rowBytes, -1);
    for (int g = 0; g < letters; ++g) {
        const Cell cell = cellOf(g);
        // These two are ASSERTs because they guard the owner[b] accesses below: a bad offset has
        // to end the test before it indexes outside the vector.
        ASSERT_GE(cell.firstByte, glyphAreaByte) << char('a' + g);
        ASSERT_LE(cell.firstByte + cell.bytes, rowBytes) << char('a' + g);
        for (int b = cell.firstByte; b < cell.firstByte + cell.bytes; ++b) {
            EXPECT_EQ(owner[b], -1) << "byte " << b << " of '" << char('a' + owner[b]) << "' and '"
                                    << char('a' + g) << "'";
            owner[b] = g;
        }
    }
    EXPECT_EQ(cellOf('z' - 'a').bytes, 0) << "z has no image";
    for (int row = 0; row < rows; ++row) {
        for (int b = 0; b < rowBytes; ++b) {
            // Bytes without an owner are the two before the glyph area and whatever follows the
            // last cell.
            if (owner[b] < 0) {
                EXPECT_EQ(data::fontBitmap[row * rowBytes + b], 0)
                    << "row " << row << " byte " << b;
            }
        }
    }
}

// Checks each letter's vertical extent, so that letters drawn from the same start row line up: the
// last row is 27, or 33 with a descender, and the first row depends on the letter's class.
TEST(FontStrip, LettersStandOnTheSharedBands) {
    enum Top { ascends, rises, xHeight };  // rises: a dot or the top of 't', not a full ascender
    struct Case {
        char letter;
        Top top;
        bool descends;
    };
    // 'z' has no entry: its cell is empty, so extentOf would return the starting values and every
    // check would fail.
    const Case cases[] = {
        {'a', xHeight, false}, {'b', ascends, false}, {'c', xHeight, false}, {'d', ascends, false},
        {'e', xHeight, false}, {'f', ascends, false}, {'g', xHeight, true},  {'h', ascends, false},
        {'i', rises, false},   {'j', rises, true},    {'k', ascends, false}, {'l', ascends, false},
        {'m', xHeight, false}, {'n', xHeight, false}, {'o', xHeight, false}, {'p', xHeight, true},
        {'q', xHeight, true},  {'r', xHeight, false}, {'s', xHeight, false}, {'t', rises, false},
        {'u', xHeight, false}, {'v', xHeight, false}, {'w', xHeight, false}, {'x', xHeight, false},
        {'y', xHeight, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("letter ") + c.letter);
        const Extent e = extentOf(c.letter - 'a');
        EXPECT_TRUE(e.bodyOnXBand);
        switch (c.top) {
            case ascends:
                EXPECT_EQ(e.firstRow, ascenderTop);
                break;
            // A dot or the top of a 't' may begin anywhere in rows 0..5; the exact row is left to
            // the font.
            case rises:
                EXPECT_GE(e.firstRow, ascenderTop);
                EXPECT_LT(e.firstRow, xHeightTop);
                break;
            case xHeight:
                EXPECT_EQ(e.firstRow, xHeightTop);
                break;
        }
        EXPECT_EQ(e.lastRow, c.descends ? descenderBottom : baselineRow);
    }
}

// The outermost columns of a cell must hold pixels, so a letter neither leaves unused width nor
// falls short of its offsets. For 'a' that means columns 4 and 27. The loop stops at 'y' because
// the empty cell of 'z' has no columns to fill.
TEST(FontStrip, EveryLetterFillsExactlyTheColumnsOfItsCell) {
    for (int g = 0; g + 1 < letters; ++g) {
        SCOPED_TRACE(std::string("letter ") + char('a' + g));
        const Extent e = extentOf(g);
        EXPECT_EQ(e.firstColumn, cellOf(g).firstColumn());
        EXPECT_EQ(e.lastColumn, cellOf(g).lastColumn());
    }
}

// Grey and white pixels (nibble 4 and up) need non-zero pixels on all eight sides. As a result
// they cannot lie on the edge of a cell, or on the strip's first or last row: 'b' starts in row 0,
// but with outline only.
TEST(FontStrip, OutlineRingsEveryGreyAndWhitePixel) {
    // Neighbours beyond the strip or in another cell count as background.
    std::vector<int> cellAt(2 * rowBytes, -1);
    // Maps columns to letters, so that two neighbouring pixels can be tested for belonging to the
    // same one.
    for (int g = 0; g < letters; ++g)
        for (int c = cellOf(g).firstColumn(); c <= cellOf(g).lastColumn(); ++c) cellAt[c] = g;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 2 * rowBytes; ++column) {
            if (nibble(row, column) < 4) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int r = row + dy, c = column + dx;
                    // The order matters: the range tests come before cellAt[c], and inside is
                    // tested before nibble(r, c), so nothing off the strip is read. Comparing
                    // cells also makes a grey pixel in an edge column fail when the adjoining
                    // letter happens to have a pixel there.
                    const bool inside = r >= 0 && r < rows && c >= 0 && c < 2 * rowBytes &&
                                        cellAt[c] == cellAt[column];
                    EXPECT_TRUE(inside && nibble(r, c) != 0)
                        << "row " << row << " column " << column << " meets the background at ("
                        << r << ", " << c << ")";
                }
            }
        }
    }
}

// A name must fit in 320 pixels because centring moves the start by (320 - advance) div 2, which
// would go negative for a wider one. The limit of 12 characters does not ensure this: twelve 'm'
// advance 12 * 35 = 420.
TEST(GreetingsTable, HoldsSixteenDistinctShortNamesThatFitTheScreen) {
    constexpr int screenWidth = 320, spaceAdvance = 10;
    std::set<std::string> seen;
    for (const auto& entry : data::greetingsTable) {
        const std::size_t length = entry[0];
        // The copy is capped at 20 characters because the length checks below are EXPECTs and do
        // not stop the test; an oversized length byte is reported there instead of sizing this
        // read.
        const std::string name(entry.begin() + 1,
                               entry.begin() + 1 + std::min<std::size_t>(length, 20));
        SCOPED_TRACE("greeting \"" + name + "\"");
        EXPECT_GE(length, 4u);
        EXPECT_LE(length, 12u);
        int advance = 0;
        for (char ch : name) {
            EXPECT_TRUE(ch == ' ' || (ch >= 'a' && ch <= 'z')) << int(ch);
            // A letter moves the pen by its offset difference plus 1: "hi" gives (177 - 157 + 1) +
            // (183 - 177 + 1) = 28.
            if (ch >= 'a' && ch <= 'z')
                advance += text::glyphOffsets[ch - 'a' + 1] - text::glyphOffsets[ch - 'a'] + 1;
            else
                advance += spaceAdvance;
        }
        EXPECT_LE(advance, screenWidth);
        // The unused tail after the name must be zero.
        for (std::size_t i = 1 + length; i < entry.size(); ++i)
            EXPECT_EQ(entry[i], 0) << "byte " << i;
        EXPECT_TRUE(seen.insert(name).second) << "shown twice";
    }
    EXPECT_EQ(seen.size(), data::greetingCount);
}

// The generator behind the data, run again into a scratch folder.
class FontgenTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own: the suite runs its tests in parallel processes.
        dir_ = testing_support::freshOutputDir("fontgen");
        // Emptied first, so that a file left by an earlier run cannot satisfy a check. The
        // previews folder is made here because the tool treats a missing one as an error.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "previews");
        greetings_ = std::string(VORLA_SOURCE_DIR) + "/tools/fontgen/greetings.txt";
    }

    // The font the build drew from: its cache entry, else the Debian default.
    static std::string buildFont() {
        // If the cache cannot be opened, the loop never runs and the default path is returned.
        std::ifstream cache(std::string(VORLA_BUILD_DIR) + "/CMakeCache.txt");
        const std::string key = "VORLA_FONT_FILE:FILEPATH=";
        for (std::string line; std::getline(cache, line);)
            if (line.rfind(key, 0) == 0) return line.substr(key.size());
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    }

    // Runs the tool with the given arguments; returns its exit status.
    int run(const std::string& arguments) {
        const std::string command = std::string(VORLA_BUILD_DIR) + "/tools/fontgen/vorla-fontgen " +
                                    arguments + " 2>" + (dir_ / "stderr.txt").string();
        // On POSIX systems this is a wait status, in which exit code 1 appears as 256, so compare
        // it with 0 only. The redirection truncates stderr.txt, which therefore holds the messages
        // of the latest run alone.
        return std::system(command.c_str());
    }

    // Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an
    // empty string.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path writeList(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the list is complete on
        // disk before the tool is started.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path dir_;
    std::string greetings_;
};

// Equal bytes require the same inputs as the build had, hence buildFont and the list from the
// source tree. The previews are checked for existence, not for content.
TEST_F(FontgenTool, MakesTheSameBytesAsTheBuildDid) {
    const auto output = dir_ / "font_data.cpp";
    ASSERT_EQ(run(buildFont() + " " + greetings_ + " " + output.string() + " " +
                  (dir_ / "previews").string()),
              0)
        << read(dir_ / "stderr.txt");
    EXPECT_EQ(read(output),
              read(std::filesystem::path(VORLA_BUILD_DIR) / "generated/font_data.cpp"));
    for (const char* name : {"font.png", "text.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "previews" / name)) << name;
}

TEST_F(FontgenTool, BadInputGivesOneLineAndKeepsEarlierOutput) {
    const auto output = dir_ / "font_data.cpp";
    { std::ofstream(output) << "earlier output\n"; }
    // Sixteen valid lines, "name a" to "name p". Each bad list drops the first line, and all but
    // fifteen.txt put one bad name in its place, so the count stays 16 and a single rule is
    // broken. "zany" has an allowed length, which leaves its 'z' as the fault.
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "name " + std::string(1, char('a' + i)) + "\n";
    const auto fifteen = writeList("fifteen.txt", sixteen.substr(sixteen.find('\n') + 1));
    const auto withZ = writeList("z.txt", "zany\n" + sixteen.substr(sixteen.find('\n') + 1));
    const auto tooLong =
        writeList("long.txt", "much too long name\n" + sixteen.substr(sixteen.find('\n') + 1));
    const auto tooShort = writeList("short.txt", "abc\n" + sixteen.substr(sixteen.find('\n') + 1));
    const auto capitals =
        writeList("caps.txt", "Capital\n" + sixteen.substr(sixteen.find('\n') + 1));

    const std::string font = buildFont(), out = output.string(),
                      previews = (dir_ / "previews").string();
    struct Case {
        std::string arguments, messageHas;
    };
    // The arguments are font, list, output file and preview folder, in that order. Each case
    // spoils one of them or leaves some out, and names a piece of text that identifies the cause
    // in the message.
    const Case cases[] = {
        {"", "usage"},
        {font + " " + greetings_ + " " + out, "usage"},
        {(dir_ / "missing.ttf").string() + " " + greetings_ + " " + out + " " + previews,
         "fonts-dejavu-core"},
        {greetings_ + " " + greetings_ + " " + out + " " + previews, "cannot read the font"},
        {font + " " + (dir_ / "missing.txt").string() + " " + out + " " + previews, "missing.txt"},
        {font + " " + fifteen.string() + " " + out + " " + previews, "15 names"},
        {font + " " + withZ.string() + " " + out + " " + previews, "zany"},
        {font + " " + tooLong.string() + " " + out + " " + previews, "much too long name"},
        {font + " " + tooShort.string() + " " + out + " " + previews, "abc"},
        {font + " " + capitals.string() + " " + out + " " + previews, "Capital"},
        {font + " " + greetings_ + " " + out + " " + (dir_ / "missing").string(), "preview"},
        {font + " " + greetings_ + " " + (dir_ / "missing/out.cpp").string() + " " + previews,
         "out.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_NE(run(c.arguments), 0);
        const std::string message = read(dir_ / "stderr.txt");
        // The first newline must be the last character, which means exactly one line. An empty
        // message would pass, since npos equals size() - 1 after wrapping; the search on the next
        // line catches that case.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        EXPECT_NE(message.find(c.messageHas), std::string::npos) << message;
        EXPECT_EQ(read(output), "earlier output\n");
    }
}

}  // namespace
