// The command line as a user meets it: answers, usage errors, and failures
// of the machine, each with one clear line and its exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/song.h"
#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

using testing_support::runVorla;

// Runs the program with chosen arguments and environment variables and judges it from outside: by
// its exit code, its two output streams and the files it leaves. Code 2 means the command line was
// refused, 1 that the machine failed it, and 0 success. The helper counts newline characters, so a
// count of 1 also demands that the message ends its line; text without a newline counts as 0.
// Tests that write files work in a directory of their own from freshOutputDir.
int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    // Both answers are results, not errors, so the error stream must stay empty and a script can
    // read them from standard output.
    for (const char* option : {"--help", "--version"}) {
        const auto r = runVorla({option});
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_NE(r.out.find("vorla"), std::string::npos) << option;
        EXPECT_EQ(r.err, "") << option;
    }
}

TEST(CommandLine, BadOptionsGiveOneUsageLineNamingTheOptionAndExitCode2) {
    struct Case {
        std::vector<std::string> args;
        // Compared with the start of the error after "vorla: ", so a shortened text such as
        // "--scale takes" is enough where another row already checks the full wording.
        std::string says;  // the error names what it refuses
    };
    // Range rows sit just outside the limits, such as 0 and 17 for a scale of 1 to 16, and
    // 99999999999 does not fit in 32 bits, so a wrapped value would show. Some rows also fix which
    // complaint wins: a.mp4 with --scale 17 breaks two rules, and the scale is the one reported.
    const std::vector<Case> cases = {
        // unknown or stray
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--", "extra"}, "unexpected argument 'extra'"},
        // missing, empty, option-like, non-numeric and out-of-range values
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", ""}, "--scale needs a value"},
        {{"--scale="}, "--scale needs a value"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not '0'"},
        {{"--scale", "x"}, "--scale takes a whole number from 1 to 16, not 'x'"},
        {{"--scale", "17"}, "--scale takes"},
        {{"--scale", "-1"}, "--scale takes"},
        {{"--scale", "2x"}, "--scale takes"},
        {{"--scale", "99999999999"}, "--scale takes"},
        {{"--start"}, "--start needs a value"},
        {{"--start", "0"}, "--start takes a scene number from 1 to 6, not '0'"},
        {{"--start", "7"}, "--start takes"},
        {{"--start", "2x"}, "--start takes"},
        {{"--start=-2"}, "--start takes"},
        {{"--at", "99:00"}, "--at: '99:00' is past the run's end"},
        {{"--at", "#6461"}, "--at: '#6461' is past the run's end"},
        {{"--at", "8/64"}, "--at: '8/64' is not in the run"},
        {{"--at", "18/0"}, "--at: '18/0' is not in the run"},
        {{"--at", "0:60"}, "--at: '0:60' is not seconds"},
        {{"--at", "1.2.3"}, "--at: '1.2.3' is not seconds"},
        {{"--at", "#"}, "--at: '#' is not seconds"},
        {{"--at", "4", "--start", "2"}, "--at cannot be combined with --start"},
        {{"--until", "9/0"}, "--until only applies to --record or --video"},
        {{"--record", "r", "--at", "9/0", "--until", "8/63"}, "--until must come after --at"},
        {{"--record", "r", "--until", "0"}, "--until must come after the start"},
        {{"--record"}, "--record needs a value"},
        {{"--record", ""}, "--record needs a value"},
        {{"--record", "--stats"}, "--record needs a value, not the option '--stats'"},
        {{"--record", "-"}, "--record needs a value, not the option '-'"},
        {{"--export-song"}, "--export-song needs a value"},
        {{"--export-song", "--start"}, "--export-song needs a value, not the option"},
        {{"--video"}, "--video needs a value"},
        {{"--video", "-x.mkv"}, "--video needs a value, not the option '-x.mkv'"},
        {{"--video", "demo.avi"}, "--video FILE must end in .mkv"},
        {{"--video", "demo"}, "--video FILE must end in .mkv"},
        {{"--video", "dir/.mkv"}, "--video FILE must end in .mkv"},
        {{"--video", "a.mkv", "--fps"}, "--fps needs a value"},
        {{"--video", "a.mkv", "--fps", "0"}, "--fps takes a whole number from 1 to 240"},
        {{"--video", "a.mkv", "--fps", "241"}, "--fps takes"},
        {{"--video", "a.mkv", "--fps", "59.94"}, "--fps takes"},
        {{"--video", "a.mp4", "--scale", "17"}, "--scale takes"},
        {{"--stats=yes"}, "--stats takes no value"},
        // repeated
        {{"--scale", "2", "--scale", "3"}, "--scale is given twice"},
        {{"--scale=2", "--scale", "2"}, "--scale is given twice"},
        {{"--stats", "--stats"}, "--stats is given twice"},
        {{"--record", "a", "--record", "b"}, "--record is given twice"},
        // conflicting modes, and options that do not apply to the mode
        {{"--record", "a", "--export-song", "b"}, "--export-song cannot be combined with --record"},
        {{"--video", "a.mkv", "--record", "b"}, "--record cannot be combined with --video"},
        {{"--fps", "60"}, "--fps only applies to --video"},
        {{"--jobs", "4"}, "--jobs only applies to --record"},
        {{"--video", "a.mkv", "--jobs", "4"}, "--jobs does not apply to --video"},
        {{"--record", "r", "--jobs", "0"}, "--jobs takes a whole number from 1 to 256, not '0'"},
        {{"--record", "out", "--fps", "60"}, "--fps does not apply to --record"},
        {{"--record", "out", "--scale", "2"}, "--scale does not apply to --record"},
        {{"--fullscreen", "--record", "out"}, "--fullscreen does not apply to --record"},
        {{"--record", "out", "--no-vsync"}, "--no-vsync does not apply to --record"},
        {{"--record", "out", "--no-sound"}, "--no-sound does not apply to --record"},
        {{"--video", "a.mkv", "--fullscreen"}, "--fullscreen does not apply to --video"},
        {{"--export-song", "a.mod", "--start", "3"}, "--start does not apply to --export-song"},
        {{"--export-song", "a.mod", "--stats"}, "--stats does not apply to --export-song"},
        {{"--export-song", "a.mod", "--scale", "2"}, "--scale does not apply to --export-song"},
    };
    // Run where a mistaken value would be taken for a name, to see that nothing is written.
    const std::string dir = testing_support::freshOutputDir("bad-options");
    for (const Case& c : cases) {
        const auto r = testing_support::runVorlaWith(c.args, {{}, dir, -1});
        // The arguments joined with spaces label each failure below, since the loop gives no other
        // sign of which row it is on.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_EQ(lineCount(r.err), 1) << line << ": " << r.err;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: the result is 0 on a match and npos otherwise.
        EXPECT_EQ(r.err.rfind("vorla: " + c.says, 0), 0u) << line << ": " << r.err;
        EXPECT_EQ(r.out, "") << line;
    }
    // Looked at once after the loop, so it covers each row: relative names such as r, out or a.mkv
    // would have appeared here had a refused command gone on to open them.
    EXPECT_TRUE(testing_support::filesIn(dir).empty()) << "a refused command writes nothing";
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ValuesMayFollowAnEqualsSignAndOptionsEndAtADoubleDash) {
    const std::string dir = testing_support::freshOutputDir("equals");
    // Scene 6 is the highest that --start takes, so the recording covers only the end of the run.
    // The closing double dash has nothing after it and must be accepted; the same dash followed by
    // an argument is refused in the table of bad options.
    const auto r = runVorla({"--record=" + dir + "/-run", "--start=6", "--"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir + "/-run/timeline.csv"))
        << "a value given after = may start with -";
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, StatsTabulateEachSceneSeenWithTheRefreshPeriod) {
    const std::string dir = testing_support::freshOutputDir("stats");
    // No --at or --until is given, so the run goes from scene 6 to its end and the table has a
    // single scene row.
    const auto r = runVorla({"--record", dir, "--start", "6", "--stats"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // An assertion rather than an expectation, because the search for the third line below relies
    // on two newlines coming before it.
    ASSERT_EQ(lineCount(r.err), 3) << "the summary, a header and the one scene seen: " << r.err;
    EXPECT_NE(r.err.find("refresh period 14.27 ms"), std::string::npos) << r.err;
    // The inner find gives the end of the summary, the outer one the end of the header, and the
    // row starts one past that. Were a newline absent, npos + 1 would wrap to 0 and the whole text
    // would be taken for the row.
    const std::string row = r.err.substr(r.err.find('\n', r.err.find('\n') + 1) + 1);
    char name[16] = {};
    unsigned long long frames = 0, missed = 0;
    double median = -1, worst = -1;
    // The 6 in the format is literal, so a row for another scene stops the scan before its first
    // conversion and the result is not 5. The width 15 leaves room in name for the terminating
    // zero.
    ASSERT_EQ(std::sscanf(row.c_str(), "vorla: 6 %15s %llu %llu %lf %lf", name, &frames, &missed,
                          &median, &worst),
              5)
        << row;
    EXPECT_STREQ(name, "final");
    // Counting the pictures on disk checks the reported frame number independently of the
    // program's own tally. The extension filter leaves out other files of the recording, such as
    // timeline.csv.
    const auto pictures = std::count_if(
        std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator(),
        [](const auto& e) { return e.path().extension() == ".png"; });
    EXPECT_EQ(frames, static_cast<unsigned long long>(pictures))
        << "one frame shown per refresh recorded";
    EXPECT_EQ(missed, 0u) << "the recorder's clock waits for every frame";
    EXPECT_GE(median, 0.0);
    EXPECT_GE(worst, median);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, RecordIntoAPlaceThatCannotBeWrittenFailsBeforeAnyWork) {
    const std::string dir = testing_support::freshOutputDir("unwritable");
    const std::string file = dir + "/plain-file";
    std::ofstream(file) << "x";
    // Three targets that cannot become a directory: a name already held by a plain file, a path
    // whose parent is a plain file, and a place in /proc, where the kernel refuses new entries
    // even to root. Removing write permission would not stop a test run as root.
    for (const std::string& target : {file, file + "/below-a-file", std::string("/proc/vorla")}) {
        const auto r = runVorla({"--record", target});
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
    }
    // The file holds the single character x, so a size of 0 would mean that the program had opened
    // it for writing and cut it short.
    EXPECT_EQ(std::filesystem::file_size(file), 1u) << "an existing file is left as it was";
}

TEST(CommandLine, NoDisplayIsRefusedBeforeTheSoundDeviceAndSuggestsTheRecorder) {
    // SDL's invisible drivers would otherwise stand in for a missing display and
    // the demo would play unseen; a broken sound driver shows the display is checked first.
    const std::vector<std::vector<std::string>> environments = {
        {"SDL_VIDEODRIVER=x11", "DISPLAY=:9731"},
        {"SDL_VIDEODRIVER=", "DISPLAY=:9731", "WAYLAND_DISPLAY="},
        {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="},
    };
    // Each environment is taken by copy because the list is const and the sound driver is appended
    // to it.
    for (auto env : environments) {
        env.push_back("SDL_AUDIODRIVER=no-such-driver");
        const auto r = runVorla({}, env);
        EXPECT_EQ(r.exitCode, 1) << env[1];
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        // Had the sound device been opened first, the error would be the MIDAS line that the next
        // test expects, and this prefix would not match.
        EXPECT_EQ(r.err.rfind("vorla: no display", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--record"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, NoSoundDeviceIsTheKitsHardwareFailureWithExitCode1) {
    // A missing display is refused before sound is tried, so this test reaches the sound driver
    // only where the inherited environment lets a display open.
    const auto r = runVorla({}, {"SDL_AUDIODRIVER=no-such-driver"});
    EXPECT_EQ(r.exitCode, 1) << "exit code 0 would report the failure as success";
    EXPECT_EQ(r.err.rfind("vorla: MIDAS Error: Sound Device hardware failure", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--no-sound"), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
}

TEST(CommandLine, ExportSongWritesTheEmbeddedModule) {
    const std::string dir = testing_support::freshOutputDir("export");
    const auto r = runVorla({"--export-song", dir + "/vorla.mod"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dir + "/vorla.mod", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The form of equal that takes both ends also compares lengths, so a truncated file, one with
    // extra bytes, or one that could not be opened and read as empty fails here.
    EXPECT_TRUE(
        std::equal(bytes.begin(), bytes.end(), data::songData.begin(), data::songData.end()));
    // A finished export must not leave its partial file behind under the .part name.
    EXPECT_FALSE(std::filesystem::exists(dir + "/vorla.mod.part"));

    // The command line is well formed and only the parent directory is absent, so this is a
    // failure of the machine with code 1, not a usage error with code 2.
    const auto bad = runVorla({"--export-song", dir + "/missing/vorla.mod"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(lineCount(bad.err), 1) << bad.err;
}

}  // namespace
