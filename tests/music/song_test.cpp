// The embedded song: its module layout and effect set as any MOD player reads
// them, the generator that makes it (same bytes every run, clear failures),
// and the music as the demo plays it (timing, level, no clipping, no gaps).
#include "data/song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/frame_clock.h"
#include "platform/machine.h"
#include "support/recording.h"
#include "support/run_program.h"

namespace {

constexpr std::size_t titleBytes = 20;
constexpr std::size_t recordBytes = 30;
constexpr std::size_t recordCount = 31;
constexpr std::size_t nameBytes = 22;
constexpr std::size_t songLengthAt = 950;
constexpr std::size_t orderAt = 952;
constexpr std::size_t orderSize = 128;
constexpr std::size_t signatureAt = 1080;
constexpr std::size_t patternsAt = 1084;
constexpr std::size_t channels = 8;
constexpr std::size_t rows = 64;
constexpr std::size_t cellBytes = 4;
constexpr std::size_t patternBytes = rows * channels * cellBytes;
constexpr std::size_t sizeLimit = 256 * 1024;
constexpr int positions = 29;
constexpr int recordsWithData = 11;
constexpr int maxVolume = 64;
constexpr int demoPositions = 18;  // the run ends as position 18 begins

// The scene changes and flashes (position, row): every channel attacks at once.
constexpr std::pair<std::size_t, std::size_t> hits[] = {{2, 0},  {5, 60}, {7, 0}, {8, 0},
                                                        {12, 0}, {13, 0}, {14, 0}};

// ProTracker's periods at finetune 0, C-1 .. B-3: the only notes every player agrees on.
constexpr std::array<int, 36> periods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

const std::vector<std::uint8_t>& song() {
    static const std::vector<std::uint8_t> bytes(data::songData.begin(), data::songData.end());
    return bytes;
}

int word(std::size_t at) {
    return song().at(at) << 8 | song().at(at + 1);
}

struct Record {
    std::string name;
    std::size_t length, loopStart, loopLength;  // in bytes
    int finetune, volume;
};

Record record(std::size_t number) {  // 1..31
    const std::size_t at = titleBytes + (number - 1) * recordBytes;
    Record r;
    for (std::size_t i = 0; i < nameBytes && song()[at + i] != 0; ++i)
        r.name += char(song()[at + i]);
    // After the name: length, finetune, volume, repeat start, repeat length (words).
    r.length = 2u * word(at + nameBytes);
    r.finetune = song()[at + nameBytes + 2];
    r.volume = song()[at + nameBytes + 3];
    r.loopStart = 2u * word(at + nameBytes + 4);
    r.loopLength = 2u * word(at + nameBytes + 6);
    return r;
}

struct Cell {
    int period, instrument, effect, param;
};

Cell cell(int pattern, std::size_t row, std::size_t channel) {
    const std::size_t at =
        patternsAt + std::size_t(pattern) * patternBytes + (row * channels + channel) * cellBytes;
    const auto* b = &song()[at];
    return {(b[0] & 0x0F) << 8 | b[1], (b[0] & 0xF0) | b[2] >> 4, b[2] & 0x0F, b[3]};
}

// The module stores patterns 0 to the highest the order list names, as
// every MOD player counts them.
int patternCount() {
    return 1 + *std::max_element(song().begin() + orderAt, song().begin() + orderAt + orderSize);
}

std::size_t sampleDataAt() {
    return patternsAt + std::size_t(patternCount()) * patternBytes;
}

std::vector<std::uint8_t> patternBytesAt(int position) {
    const auto at =
        song().begin() +
        std::ptrdiff_t(patternsAt + song().at(orderAt + std::size_t(position)) * patternBytes);
    return {at, at + std::ptrdiff_t(patternBytes)};
}

// ---------------------------------------------------------------- layout

TEST(SongModule, HeaderHasEightChannelsTwentyNinePositionsAndRestartZero) {
    ASSERT_GT(song().size(), sampleDataAt());
    EXPECT_LT(song().size(), sizeLimit);
    EXPECT_EQ(std::string(song().begin() + signatureAt, song().begin() + signatureAt + 4), "8CHN");
    EXPECT_EQ(song()[songLengthAt], positions);
    EXPECT_EQ(song()[songLengthAt + 1], 0) << "restart position";
}

TEST(SongModule, OrderListPlaysEveryStoredPatternThenHoldsZeros) {
    std::set<int> used;
    for (int p = 0; p < positions; ++p) used.insert(song()[orderAt + p]);
    EXPECT_EQ(used.size(), std::size_t(patternCount())) << "every stored pattern is played";
    for (std::size_t p = positions; p < orderSize; ++p)
        EXPECT_EQ(song()[orderAt + p], 0) << "entry " << p;
}

// The music develops while the demo plays: no position of it repeats an
// earlier one note for note, even under another pattern number.
TEST(SongModule, NoPositionTheDemoPlaysRepeatsAnEarlierOne) {
    for (int p = 1; p < demoPositions; ++p)
        for (int q = 0; q < p; ++q)
            EXPECT_NE(patternBytesAt(p), patternBytesAt(q))
                << "position " << p << " plays position " << q << " again";
}

TEST(SongModule, ElevenRecordsHoldTheSampleDataAndTheRestAreEmpty) {
    std::size_t total = 0;
    for (std::size_t n = 1; n <= recordCount; ++n) {
        const Record r = record(n);
        SCOPED_TRACE("record " + std::to_string(n) + " \"" + r.name + "\"");
        if (n <= std::size_t(recordsWithData)) {
            EXPECT_GT(r.length, 2u);
            EXPECT_FALSE(r.name.empty());
            EXPECT_EQ(r.finetune, 0);
            EXPECT_GT(r.volume, 0);
            EXPECT_LE(r.volume, maxVolume);
            if (r.loopLength > 2)
                EXPECT_LE(r.loopStart + r.loopLength, r.length);
            else
                EXPECT_EQ(r.loopStart, 0u);
        } else {
            EXPECT_EQ(r.length, 0u);
            EXPECT_EQ(r.volume, 0);
        }
        total += r.length;
    }
    EXPECT_EQ(song().size(), sampleDataAt() + total) << "sample data follows the patterns exactly";
}

// A sustaining instrument loops, and its loop is seamless: the step from the
// loop's last sample back to its first is no larger than steps inside the loop.
TEST(SongModule, SustainingInstrumentsLoopWithoutAClick) {
    std::size_t at = sampleDataAt();
    int looped = 0;
    for (std::size_t n = 1; n <= std::size_t(recordsWithData); ++n) {
        const Record r = record(n);
        if (r.loopLength > 2) {
            SCOPED_TRACE(r.name);
            ++looped;
            auto s = [&](std::size_t i) { return int(std::int8_t(song()[at + i])); };
            int largestStep = 0;
            for (std::size_t i = r.loopStart + 1; i < r.loopStart + r.loopLength; ++i)
                largestStep = std::max(largestStep, std::abs(s(i) - s(i - 1)));
            EXPECT_LE(std::abs(s(r.loopStart) - s(r.loopStart + r.loopLength - 1)), largestStep);
        }
        at += r.length;
    }
    for (const char* name : {"bass", "pad", "lead"}) {
        bool found = false;
        for (std::size_t n = 1; n <= std::size_t(recordsWithData); ++n)
            if (record(n).name == name) found = record(n).loopLength > 2;
        EXPECT_TRUE(found) << name << " sustains, so it loops";
    }
    EXPECT_GE(looped, 3);
}

// Any effect that leaves the row clock and the panning alone is the song's to
// use. Nothing may end a pattern early, jump, loop or hold a row (Bxx, Dxx,
// E6x, EEx), change the pace after the first row (Fxx) or pan (8xx, E8x):
// every player then keeps the same clock, and the demo's centred channels
// stay centred.
bool slidesOneWay(int param) {  // Axy, 5xy, 6xy: up x or down y, not both
    return (param & 0x0F) == 0 || (param & 0xF0) == 0;
}

// Players of multichannel modules read a slide nibble of 15 (and a pitch
// slide from E0) as a fine slide on the row's first tick, and fire a
// retrigger without a note on ticks of their own: the song avoids all three
// so that every player plays it alike.
bool readAlike(const Cell& c) {
    switch (c.effect) {
        case 0x1:
        case 0x2:
            return c.param < 0xE0;
        case 0x5:
        case 0x6:
        case 0xA:
            return (c.param & 0x0F) != 0x0F && (c.param & 0xF0) != 0xF0;
        case 0xE:
            return (c.param & 0xF0) != 0x90 || c.period != 0;
        default:
            return true;
    }
}

std::string effectFault(const Cell& c) {
    const int x = c.param >> 4, y = c.param & 0x0F;
    if (!readAlike(c)) return "read differently by other players";
    switch (c.effect) {
        case 0x0:  // arpeggio (or nothing)
        case 0x1:  // slide up
        case 0x2:  // slide down
        case 0x3:  // glide to the note
        case 0x4:  // vibrato
        case 0x7:  // tremolo
        case 0x9:  // sample offset
            return "";
        case 0x5:
        case 0x6:
        case 0xA:
            return slidesOneWay(c.param) ? "" : "slides up and down at once";
        case 0xC:
            return c.param <= maxVolume ? "" : "volume above 64";
        case 0xE:
            switch (x) {
                case 0x1:  // fine slides up, down
                case 0x2:
                case 0xA:  // fine volume slides up, down
                case 0xB:
                case 0xC:  // note cut
                    return "";
                case 0x9:
                    return y != 0 ? "" : "E90 retriggers nothing";
                case 0xD:
                    return y < 4 ? "" : "a note delayed past the row's last tick never plays";
                default:
                    return "extended command E" + std::to_string(x) + "x";
            }
        default:
            return "effect " + std::to_string(c.effect);
    }
}

TEST(SongModule, UsesOnlyEffectsThatKeepTheRowClockAndThePanning) {
    const int first = song()[orderAt];
    int speedEffects = 0;
    for (int p = 0; p < patternCount(); ++p) {
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t ch = 0; ch < channels; ++ch) {
                const Cell c = cell(p, row, ch);
                SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) +
                             " channel " + std::to_string(ch + 1));
                if (c.period != 0) {
                    EXPECT_NE(std::find(periods.begin(), periods.end(), c.period), periods.end())
                        << "period " << c.period;
                    EXPECT_LE(c.instrument, recordsWithData);
                    // A note without an instrument is a glide from the sounding one.
                    if (c.instrument == 0) {
                        EXPECT_TRUE(c.effect == 0x3 || c.effect == 0x5);
                    }
                }
                if (c.effect == 0xF) {
                    EXPECT_EQ(c.param, 4);
                    EXPECT_EQ(p, first);
                    EXPECT_EQ(row, 0u);
                    ++speedEffects;
                    continue;
                }
                EXPECT_EQ(effectFault(c), "") << std::hex << c.effect << " " << c.param;
            }
        }
    }
    EXPECT_EQ(speedEffects, 1);
}

// The check itself: each forbidden effect is caught, each allowed one passes.
TEST(SongModule, EffectCheckTellsAllowedFromForbidden) {
    struct Case {
        int effect, param;
        bool allowed;
        int period = 428;  // the cell's note (0: none)
    };
    const Case cases[] = {
        {0x0, 0x37, true},  {0x3, 0xFF, true},     {0x4, 0x82, true},  {0x5, 0x04, true},
        {0x6, 0x40, true},  {0x9, 0x10, true},     {0xA, 0x0E, true},  {0xC, 64, true},
        {0xE, 0x93, true},  {0xE, 0xC2, true},     {0xE, 0xD2, true},  {0xE, 0xA1, true},
        {0x1, 0xDF, true},  {0xE, 0xBF, true},     {0xA, 0x11, false}, {0xC, 65, false},
        {0x8, 0x80, false}, {0xB, 0x00, false},    {0xD, 0x00, false}, {0xE, 0x61, false},
        {0xE, 0x8F, false}, {0xE, 0xE2, false},    {0xE, 0x90, false}, {0xE, 0xD4, false},
        {0xA, 0x0F, false}, {0xA, 0xF0, false},    {0x5, 0x0F, false}, {0x6, 0xF0, false},
        {0x2, 0xE1, false}, {0xE, 0x92, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectFault({c.period, 0, c.effect, c.param}).empty(), c.allowed)
            << std::hex << c.effect << " " << c.param << " period " << std::dec << c.period;
}

// Players without volume ramping (mikmod) change a channel's level at once on
// each tick: a fast slide of a sustained voice steps audibly, and a new attack
// that cuts a bass or pad still sounding clicks, even under a hit. So fades
// slide a few steps a tick, and over the positions the demo plays a bass or
// pad attacks again only once silent. (A lead's saw breaks more sharply every
// period than a cut does, so its cut is not heard apart from it.)
TEST(SongModule, SustainedVoicesStepGentlyForPlayersWithoutVolumeRamping) {
    struct Voice {
        const char* name;
        int steepestSlide;  // volume steps a tick
        bool attacksOnlyWhenSilent;
    };
    const Voice voices[] = {{"pad", 2, true}, {"bass", 4, true}, {"lead", 4, false}};
    constexpr int slideTicks = 3;  // at speed 4 a slide acts on each tick after the first
    auto voiceOf = [&](int instrument) -> const Voice* {
        for (const Voice& v : voices)
            if (instrument != 0 && record(std::size_t(instrument)).name == v.name) return &v;
        return nullptr;
    };
    std::array<int, channels> instrument{}, volume{};
    for (std::size_t position = 0; position < std::size_t(positions); ++position) {
        const int pattern = song()[orderAt + position];
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t ch = 0; ch < channels; ++ch) {
                const Cell c = cell(pattern, row, ch);
                SCOPED_TRACE("position " + std::to_string(position) + " row " +
                             std::to_string(row) + " channel " + std::to_string(ch + 1));
                if (c.instrument != 0) {
                    const Voice* cut = volume[ch] > 0 ? voiceOf(instrument[ch]) : nullptr;
                    if (cut != nullptr && cut->attacksOnlyWhenSilent &&
                        position < std::size_t(demoPositions)) {
                        ADD_FAILURE()
                            << "a new attack cuts the " << cut->name << " at volume " << volume[ch];
                    }
                    instrument[ch] = c.instrument;
                    volume[ch] = record(std::size_t(c.instrument)).volume;
                }
                const int x = c.param >> 4, y = c.param & 0x0F;
                switch (c.effect) {
                    case 0xC:
                        volume[ch] = c.param;
                        break;
                    case 0x5:
                    case 0x6:
                    case 0xA:
                        if (const Voice* v = voiceOf(instrument[ch]);
                            v != nullptr && volume[ch] > 0) {
                            EXPECT_LE(std::max(x, y), v->steepestSlide)
                                << "a slide of the " << v->name;
                        }
                        volume[ch] =
                            std::clamp(volume[ch] + slideTicks * (x != 0 ? x : -y), 0, maxVolume);
                        break;
                    case 0xE:
                        if (x == 0xA) volume[ch] = std::min(volume[ch] + y, maxVolume);
                        if (x == 0xB) volume[ch] = std::max(volume[ch] - y, 0);
                        if (x == 0xC) volume[ch] = 0;
                        break;
                    default:
                        break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- the generator

const std::string generator = std::string(VORLA_BUILD_DIR) + "/tools/songgen/vorla-songgen";
const std::string score = std::string(VORLA_SOURCE_DIR) + "/tools/songgen/score/vorla.score";

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SongGenerator, MakesTheEmbeddedBytesAgain) {
    const std::string dir = testing_support::freshOutputDir("songgen-again");
    const auto result = testing_support::runProgram(generator, {score, dir});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(dir + "/song.mod"), song());
    std::filesystem::remove_all(dir);
}

// A fault stops the generator with one line naming the place, and whatever an
// earlier run wrote stays as it was.
TEST(SongGenerator, BadInputGivesOneLineAndLeavesEarlierOutputWhole) {
    struct Case {
        const char* what;
        std::string scoreText;  // empty: no score file at all
        const char* expected;   // part of the message
    };
    const std::string good = [] {
        const auto b = readFile(score);
        return std::string(b.begin(), b.end());
    }();
    const std::vector<Case> cases = {
        {"missing score", "", "cannot read"},
        {"unknown voice", good + "\ninstrument 12 theremin vol 40 low C-3 \"x\"\n", "theremin"},
        {"note out of range",
         "speed 4\ninstrument 1 bass vol 40 low C-1 \"b\"\n"
         "phrase p ins 1\n  | C-5 .*63\npattern 0\n  1: p\n  2: ~64\n  3: ~64\n"
         "  4: ~64\n  5: ~64\n  6: ~64\n  7: ~64\n  8: ~64\norder 0\n",
         ":6:"},
        {"channel too short",
         "speed 4\ninstrument 1 kick vol 40 \"k\"\n"
         "phrase p ins 1\n  | x .*15\npattern 0\n  1: p\norder 0\n",
         ":6:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testing_support::freshOutputDir("songgen-bad");
        const std::string earlier = "an earlier module";
        std::ofstream(dir + "/song.mod") << earlier;
        std::string path = dir + "/missing.score";
        if (!c.scoreText.empty()) {
            path = dir + "/bad.score";
            std::ofstream(path) << c.scoreText;
        }
        const auto result = testing_support::runProgram(generator, {path, dir});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        const auto kept = readFile(dir + "/song.mod");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), earlier);
        EXPECT_FALSE(std::filesystem::exists(dir + "/song_data.cpp"));
        std::filesystem::remove_all(dir);
    }
}

TEST(SongGenerator, UnwritableOutputDirectoryIsAnError) {
    const auto result = testing_support::runProgram(generator, {score, "/nonexistent/songgen"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// ---------------------------------------------------------------- as the demo plays it

constexpr std::size_t framesPerRow = platform::sampleRate * 80 / 1000;  // 80 ms rows
constexpr std::size_t rowsPerPosition = 64;
constexpr double secondsPerPosition = 5.12;  // 64 rows of 80 ms
constexpr double fullScale = 32768.0;
constexpr double quietRowDb = -50.0;  // a row this quiet counts as silence
// The quiet passes (the breakdown, the theme without drums) stay above this.
constexpr double weakPositionDb = -27.0;
constexpr double accentDb = 3.0;  // how much louder a cue's row is than the row before

double dbfs(double rms) {
    return rms > 0 ? 20.0 * std::log10(rms / fullScale) : -120.0;
}

/// The left channel of interleaved stereo through a band-pass from `low` to
/// `high` Hz: second-order Butterworth high-pass then low-pass.
std::vector<double> bandOf(const std::vector<std::int16_t>& stereo, double low, double high) {
    struct Biquad {
        double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        Biquad(double hz, bool highPass) {
            const double w = 2.0 * std::acos(-1.0) * hz / platform::sampleRate;
            const double alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
            const double a0 = 1.0 + alpha;
            const double side = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
            b0 = side / a0;
            b1 = (highPass ? -2.0 : 2.0) * side / a0;
            b2 = side / a0;
            a1 = -2.0 * c / a0;
            a2 = (1.0 - alpha) / a0;
        }
        double step(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    Biquad highPass(low, true), lowPass(high, false);
    std::vector<double> out;
    out.reserve(stereo.size() / 2);
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        out.push_back(lowPass.step(highPass.step(stereo[i])));
    return out;
}

// The demo's set-up (master volume 48, all channels centred) on the offline
// recorder, waiting refresh by refresh until position 18 begins.
class SongAsPlayed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        recording = new testing_support::InProcessRecording();
        recording->setUp();
        while (driver::waitFrame().position < demoPositions) {
        }
        recording->shutDown();
    }
    static void TearDownTestSuite() {
        delete recording;
        recording = nullptr;
    }
    // RMS of the left channel over whole rows [first, last); left and right are equal.
    static double rowsRms(std::size_t first, std::size_t last) {
        const auto& a = recording->audio;
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t f = first * framesPerRow; f < last * framesPerRow && 2 * f < a.size();
             ++f, ++n)
            sum += double(a[2 * f]) * a[2 * f];
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }
    // The same over one signal per frame, such as a band of the left channel.
    static double rowsRms(const std::vector<double>& mono, std::size_t first, std::size_t last) {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t f = first * framesPerRow; f < last * framesPerRow && f < mono.size();
             ++f, ++n)
            sum += mono[f] * mono[f];
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }
    static testing_support::InProcessRecording* recording;
};
testing_support::InProcessRecording* SongAsPlayed::recording = nullptr;

TEST_F(SongAsPlayed, RowsFollowEachOtherAndPosition18BeginsAt92Point16Seconds) {
    const auto& timeline = recording->timeline;
    ASSERT_FALSE(timeline.empty());
    int expected = 0;  // position * 64 + row, in playing order
    std::size_t first18 = timeline.size();
    for (std::size_t t = 0; t < timeline.size(); ++t) {
        const int at = timeline[t].position * int(rowsPerPosition) + timeline[t].row;
        if (at != expected) {
            ASSERT_EQ(at, expected + 1) << "refresh " << t << " skipped or repeated a row";
            expected = at;
        }
        if (timeline[t].position == demoPositions && first18 == timeline.size()) first18 = t;
    }
    EXPECT_EQ(expected, demoPositions * int(rowsPerPosition));
    ASSERT_LT(first18, timeline.size());
    const double seconds = double(platform::refreshEndFrame(first18)) / platform::sampleRate;
    const double refresh = double(platform::dotsPerRefresh) / platform::dotClockHz;
    EXPECT_NEAR(seconds, demoPositions * secondsPerPosition, refresh);
}

TEST_F(SongAsPlayed, IsCentredAndNeverClips) {
    const auto& a = recording->audio;
    ASSERT_GE(a.size(), 2 * demoPositions * rowsPerPosition * framesPerRow);
    std::size_t clipped = 0, offCentre = 0;
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        if (a[i] != a[i + 1]) ++offCentre;
        if (a[i] == std::numeric_limits<std::int16_t>::max() ||
            a[i] == std::numeric_limits<std::int16_t>::min())
            ++clipped;
    }
    EXPECT_EQ(offCentre, 0u);
    EXPECT_EQ(clipped, 0u);
}

TEST_F(SongAsPlayed, PositionsTwoToSixteenAreNotWeak) {
    for (std::size_t p = 2; p <= 16; ++p)
        EXPECT_GT(dbfs(rowsRms(p * rowsPerPosition, (p + 1) * rowsPerPosition)), weakPositionDb)
            << "position " << p;
}

// The picture's cues land on accents: each cue row is clearly louder than the
// row before it (the credit lines, each greeted name, every scene change and
// both flashes); at a scene change or a flash the 2-10 kHz band rises as
// well, so the hit is heard as a new attack, not only as more bass.
TEST_F(SongAsPlayed, CuesOfThePictureAreAccentsInTheMusic) {
    struct Cue {
        std::size_t position, row;
        bool brightens;
    };
    std::vector<Cue> cues = {{1, 14, false}, {1, 18, false}, {1, 28, false}, {1, 32, false},
                             {2, 0, true},   {5, 60, true},  {7, 0, true},   {8, 0, true},
                             {12, 0, true},  {13, 0, true},  {14, 0, true}};
    for (std::size_t row = 0; row < rowsPerPosition; row += 4) cues.push_back({4, row, false});
    const std::vector<double> band = bandOf(recording->audio, 2000.0, 10000.0);
    for (const Cue& c : cues) {
        const std::size_t r = c.position * rowsPerPosition + c.row;
        EXPECT_GE(dbfs(rowsRms(r, r + 1)) - dbfs(rowsRms(r - 1, r)), accentDb)
            << "position " << c.position << " row " << c.row;
        if (c.brightens) {
            EXPECT_GE(dbfs(rowsRms(band, r, r + 1)) - dbfs(rowsRms(band, r - 1, r)), accentDb)
                << "2-10 kHz at position " << c.position << " row " << c.row;
        }
    }
}

// A scene change or a flash is an event of its own, not a rise out of the
// silence before it: its row stands above the median row of the bar before
// and of the two bars after.
TEST_F(SongAsPlayed, SceneChangesAndFlashesStandAboveTheBarsAroundThem) {
    constexpr std::size_t bar = 16;
    auto medianDb = [](std::size_t first, std::size_t last) {
        std::vector<double> rowsDb;
        for (std::size_t r = first; r < last; ++r) rowsDb.push_back(dbfs(rowsRms(r, r + 1)));
        std::nth_element(rowsDb.begin(), rowsDb.begin() + std::ptrdiff_t(rowsDb.size() / 2),
                         rowsDb.end());
        return rowsDb[rowsDb.size() / 2];
    };
    for (const auto& [position, row] : hits) {
        const std::size_t r = position * rowsPerPosition + row;
        const double hit = dbfs(rowsRms(r, r + 1));
        EXPECT_GE(hit - medianDb(r - bar, r), accentDb)
            << "over the bar before " << position << "/" << row;
        EXPECT_GE(hit - medianDb(r + 1, r + 1 + 2 * bar), accentDb)
            << "over the two bars after " << position << "/" << row;
    }
}

TEST_F(SongAsPlayed, NoSilenceLongerThanTwoRowsFromRowSixToTheEndOfPosition16) {
    int quietRun = 0;
    for (std::size_t r = 6; r < 17 * rowsPerPosition; ++r) {
        quietRun = dbfs(rowsRms(r, r + 1)) < quietRowDb ? quietRun + 1 : 0;
        EXPECT_LE(quietRun, 2) << "position " << r / rowsPerPosition << " row "
                               << r % rowsPerPosition;
    }
}

}  // namespace
