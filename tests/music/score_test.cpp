// The score's notation as the module receives it: each effect token, a glide
// that keeps the sounding note, a phrase's delayed vibrato, one channel
// echoing another, and the faults the reader names. Runs the generator on
// small scores and reads the cells back from the module it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

constexpr std::size_t patternsAt = 1084;
constexpr std::size_t channels = 8;
constexpr std::size_t cellBytes = 4;
constexpr int periodC4 = 428;  // C-4 on an instrument whose lowest note is C-3: MOD C-2
constexpr int periodE4 = 339;

const std::string generator = std::string(VORLA_BUILD_DIR) + "/tools/songgen/vorla-songgen";

struct Cell {
    int period, instrument, effect, param;
    bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "{period " << c.period << ", instrument " << c.instrument << ", effect "
               << std::hex << c.effect << ", param " << c.param << std::dec << "}";
}

struct Generated {
    int exitCode = 0;
    std::string err;
    std::vector<std::uint8_t> module;

    Cell cell(std::size_t row, std::size_t channel) const {  // of pattern 0
        const auto* b = &module.at(patternsAt + (row * channels + channel) * cellBytes);
        return {(b[0] & 0x0F) << 8 | b[1], (b[0] & 0xF0) | b[2] >> 4, b[2] & 0x0F, b[3]};
    }
};

/// One pattern: channel lines as given, every other channel empty. The phrase
/// `p` (options `phraseOptions`, one bar line `bar`) plays on instrument 1, a
/// pad whose lowest note is C-3.
Generated generate(const std::string& phraseOptions, const std::string& bar,
                   const std::vector<std::string>& channelLines) {
    std::string score = "speed 4\ninstrument 1 pad vol 40 low C-3 \"pad\"\n";
    score += "phrase p ins 1 " + phraseOptions + "\n  | " + bar + "\npattern 0\n";
    for (std::size_t ch = 1; ch <= channels; ++ch) {
        std::string lines;  // every line given for the channel, in order
        for (const std::string& given : channelLines)
            if (given.rfind(std::to_string(ch) + ":", 0) == 0) lines += "  " + given + "\n";
        score += lines.empty() ? "  " + std::to_string(ch) + ": ~64\n" : lines;
    }
    score += "order 0\n";

    const std::string dir = testing_support::freshOutputDir("score-notation");
    std::ofstream(dir + "/test.score") << score;
    const auto result = testing_support::runProgram(generator, {dir + "/test.score", dir});
    Generated g{result.exitCode, result.err, {}};
    std::ifstream in(dir + "/song.mod", std::ios::binary);
    g.module.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove_all(dir);
    return g;
}

TEST(ScoreNotation, EachEffectTokenBecomesItsTrackerEffect) {
    struct Case {
        const char* token;
        int effect, param;
    };
    const Case cases[] = {
        {"C-4v33", 0xC, 33},   {"C-4<2", 0xA, 0x20},  {"C-4>3", 0xA, 0x03},  {"C-4<<3", 0xE, 0xA3},
        {"C-4>>2", 0xE, 0xB2}, {"C-4r3", 0xE, 0x93},  {"C-4k2", 0xE, 0xC2},  {"C-4w1", 0xE, 0xD1},
        {"C-4a37", 0x0, 0x37}, {"C-4u10", 0x1, 0x10}, {"C-4d08", 0x2, 0x08}, {"C-4~46", 0x4, 0x46},
        {"C-4t34", 0x7, 0x34}, {"C-4o20", 0x9, 0x20}, {".~", 0x4, 0x00},     {"./>4", 0x5, 0x04},
        {".~<2", 0x6, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const Generated g = generate("", std::string("C-4 ") + c.token + " .*14", {"1: p ~48"});
        ASSERT_EQ(g.exitCode, 0) << g.err;
        const Cell cell = g.cell(1, 0);
        EXPECT_EQ(cell.effect, c.effect);
        EXPECT_EQ(cell.param, c.param);
        const bool note = c.token[0] != '.';
        EXPECT_EQ(cell.period, note ? periodC4 : 0);
        EXPECT_EQ(cell.instrument, note ? 1 : 0);
    }
}

// A glide names no instrument, so the sample that sounds goes on at its own
// volume and only its pitch moves: a legato without a new attack.
TEST(ScoreNotation, AGlideKeepsTheSoundingNote) {
    const Generated g = generate("", "C-4v40 . E-4/ . E-4/20 .*11", {"1: p ~48"});
    ASSERT_EQ(g.exitCode, 0) << g.err;
    EXPECT_EQ(g.cell(0, 0), (Cell{periodC4, 1, 0xC, 40}));
    EXPECT_EQ(g.cell(2, 0), (Cell{periodE4, 0, 0x3, 0xFF})) << "a bare / glides at once";
    EXPECT_EQ(g.cell(4, 0), (Cell{periodE4, 0, 0x3, 0x20}));
}

// "vibrato 82 after 2": the held rows of each note carry 482 from the second
// row after the note on, a volume slide there becomes 6xy, and a cut or a
// row with its own effect is left as written.
TEST(ScoreNotation, APhrasesVibratoFillsTheHeldRowsOfEachNote) {
    const Generated g =
        generate("vibrato 82 after 2", "C-4 . . . .>2 . .v20 . ^ . E-4/ . . .*3", {"1: p ~48"});
    ASSERT_EQ(g.exitCode, 0) << g.err;
    const Cell none{0, 0, 0, 0}, vibrato{0, 0, 0x4, 0x82};
    // Row 0 also carries the song's speed, F04.
    const std::vector<Cell> expected = {
        {periodC4, 1, 0xF, 4},
        none,
        vibrato,
        vibrato,
        {0, 0, 0x6, 0x02},  // the slide, with the vibrato going on under it
        vibrato,
        {0, 0, 0xC, 20},  // a row with its own effect
        vibrato,
        {0, 0, 0xC, 0},  // a cut ends the note
        none,
        {periodE4, 0, 0x3, 0xFF},
        none,
        vibrato,
        vibrato,
    };
    for (std::size_t row = 0; row < expected.size(); ++row)
        EXPECT_EQ(g.cell(row, 0), expected[row]) << "row " << row;
}

// "2: echo 1 3 @32": channel 2 plays channel 1's cells three rows later, every
// attack at half its volume (its own Cxx scaled, or the instrument's), glides
// and slides as they are; what would fall past the pattern is dropped.
TEST(ScoreNotation, AnEchoPlaysItsSourceLaterAndQuieter) {
    const Generated e = generate("", "C-4v40 . E-4/ .>2 C-4 .*11", {"1: p ~48", "2: echo 1 3 @32"});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    for (std::size_t row = 1; row < 3; ++row) EXPECT_EQ(e.cell(row, 1), (Cell{0, 0, 0, 0}));
    EXPECT_EQ(e.cell(3, 1), (Cell{periodC4, 1, 0xC, 20}));
    EXPECT_EQ(e.cell(5, 1), (Cell{periodE4, 0, 0x3, 0xFF}));
    EXPECT_EQ(e.cell(6, 1), (Cell{0, 0, 0xA, 0x02}));
    EXPECT_EQ(e.cell(7, 1), (Cell{periodC4, 1, 0xC, 20})) << "the instrument's volume 40, halved";

    const Generated tail = generate("", "C-4 .*15", {"1: ~48 p", "2: echo 1 3 @32"});
    ASSERT_EQ(tail.exitCode, 0) << tail.err;
    EXPECT_EQ(tail.cell(51, 1), (Cell{periodC4, 1, 0xC, 20}));
    EXPECT_EQ(tail.cell(63, 1), (Cell{0, 0, 0, 0}));

    // A line of the echo's own channel above it fills the rows before the echo starts.
    const Generated hit = generate("", "C-4 .*15", {"1: p ~48", "2: p ~48", "2: echo 1 3 @32"});
    ASSERT_EQ(hit.exitCode, 0) << hit.err;
    EXPECT_EQ(hit.cell(0, 1), (Cell{periodC4, 1, 0, 0}));
    EXPECT_EQ(hit.cell(3, 1), (Cell{periodC4, 1, 0xC, 20})) << "then the echo, over the rest";
    EXPECT_EQ(hit.cell(4, 1), (Cell{0, 0, 0, 0}));
}

TEST(ScoreNotation, FaultsNameTheirLine) {
    struct Case {
        const char* what;
        std::string bar;
        std::vector<std::string> lines;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"glide with an instrument", "C-4 E-4/:1 .*14", {"1: p ~48"}, "glide keeps"},
        {"hex digits", "C-4~4G .*15", {"1: p ~48"}, "two hex digits"},
        {"two effects", "C-4v20~46 .*15", {"1: p ~48"}, "more than one effect"},
        {"echo of itself", "C-4 .*15", {"1: echo 1 2 @20"}, "itself"},
        {"echo of an echo",
         "C-4 .*15",
         {"1: p ~48", "2: echo 1 2 @20", "3: echo 2 2 @20"},
         "echo of an echo"},
        {"echo without a volume", "C-4 .*15", {"1: p ~48", "2: echo 1 2"}, "echo reads"},
        // Read as fine slides, or fired on other ticks, by other players.
        {"slide of 15 a tick", "C-4 .>15 .*14", {"1: p ~48"}, "slide down"},
        {"pitch slide from E0", "C-4 .uE0 .*14", {"1: p ~48"}, "fine slide"},
        {"retrigger without a note", "C-4 .r2 .*14", {"1: p ~48"}, "retrigger needs a note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Generated g = generate("", c.bar, c.lines);
        EXPECT_NE(g.exitCode, 0);
        EXPECT_EQ(std::count(g.err.begin(), g.err.end(), '\n'), 1) << g.err;
        EXPECT_NE(g.err.find(c.expected), std::string::npos) << g.err;
        EXPECT_NE(g.err.find(".score:"), std::string::npos) << g.err;
    }
}

}  // namespace
