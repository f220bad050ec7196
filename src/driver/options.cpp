// Command-line parsing: every option checked, one line for whatever is wrong.
#include "driver/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "driver/moment.h"

namespace driver {

namespace {
// These upper bounds are enforced through numericOptions below, while the help text spells out
// 1..16 and 1..240 by hand, so a change here needs the same change there.
constexpr int maxScale = 16;
constexpr int maxFps = 240;
constexpr int maxJobs = 256;
constexpr int defaultVideoScale = 4;  // 1280x800: sharp on a 1080p or larger screen

// A whole number in [low, high] with nothing after it.
bool parseWhole(const std::string& text, int low, int high, int& out) {
    // from_chars takes no leading blank or plus sign and reports overflow through ec. Comparing
    // end with the text's end turns away trailing characters: "12x" stops at the x and fails.
    // Empty text fails as well.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return false;
    // Written only on success, so a rejected value leaves the caller's field as it was.
    out = value;
    return true;
}

// The container follows from the file's ending, as ffmpeg picks it.
bool isVideoName(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: in "out.d/clip" the dot is at 3 and the
    // slash at 5, so the file has no ending. A dot at the very end leaves an empty ending.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size()) {
        return false;
    }
    std::string ending = path.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Something must stand before the dot: for "out/.mkv" the slash is at 3 and the dot at 4,
    // which is not greater than 4, so the name is refused. Case is already folded, so "A.MKV"
    // passes.
    const bool named = dot > (slash == std::string::npos ? 0 : slash + 1);
    return named && (ending == "mkv" || ending == "mp4");
}
}  // namespace

namespace {

// The modes an option applies to, as bits.
enum : unsigned { window = 1, record = 2, video = 4, song = 8 };

// One row per option, giving the modes it may be used in and how it acts. A row with a flag is a
// switch and takes no value; a row without one needs a value. A row that chooses a mode other than
// live also stores its value as the path.
struct OptionRule {
    const char* name;
    unsigned appliesTo;
    Options::Mode chooses = Options::Mode::live;  // a mode option: the mode; others: live
    bool Options::*flag = nullptr;                // a switch: the field it sets, to setTo
    bool setTo = true;
};

// A new option that takes a value needs more than its row here: unless it chooses a mode, it must
// also be in numericOptions or be handled by name in parseOptions, or its value is accepted and
// dropped.
constexpr OptionRule rules[] = {
    {"--record", record, Options::Mode::record},
    {"--video", video, Options::Mode::video},
    {"--export-song", song, Options::Mode::exportSong},
    {"--scale", window | video},
    {"--start", window | record | video},
    {"--at", window | record | video},
    {"--until", record | video},
    {"--fps", video},
    {"--jobs", record},
    {"--stats", window | record | video, Options::Mode::live, &Options::stats},
    {"--fullscreen", window, Options::Mode::live, &Options::fullscreen},
    {"--no-sound", window, Options::Mode::live, &Options::sound, false},
    {"--no-vsync", window, Options::Mode::live, &Options::vsync, false},
};

// The options that take a whole number, with the range each allows.
struct NumericOption {
    // Must equal a name in rules, since an option not found there is refused before this table is
    // consulted.
    const char* name;
    const char* what;
    int low, high;
    int Options::*field;
};

constexpr NumericOption numericOptions[] = {
    {"--scale", "a whole number", 1, maxScale, &Options::scale},
    {"--start", "a scene number", 1, sceneCount, &Options::startScene},
    {"--fps", "a whole number", 1, maxFps, &Options::fps},
    {"--jobs", "a whole number", 1, maxJobs, &Options::jobs},
};

// A separate value that starts with '-' is taken for a forgotten value followed
// by the next option; a negative number is a value (and out of range).
bool looksLikeOption(const std::string& value) {
    // A lone "-" counts as an option too, and so does "--". "-5" does not, so it goes on to the
    // range check and gets the message that names the allowed range.
    return !value.empty() && value[0] == '-' &&
           (value.size() == 1 || !std::isdigit(static_cast<unsigned char>(value[1])));
}

}  // namespace

// Works in three stages: a scan for help and version, a left-to-right pass that checks and stores
// each option, then the checks that need the whole line. The first fault found ends parsing, and
// error is written only then.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // A question is answered whatever else the line holds.
    for (const std::string& a : args) {
        // What follows "--" is not an option, so a "--help" there is not answered.
        if (a == "--") break;
        // The first of these on the line wins, even where it stands in a value's place: "--record
        // --help" shows the help. The other fields keep their defaults.
        if (a == "--help" || a == "-h" || a == "--version") {
            o.mode = a == "--version" ? Options::Mode::version : Options::Mode::help;
            return o;
        }
    }
    // Returns nullopt so that each check can set the message and leave in one statement.
    auto fail = [&](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    std::vector<std::string> given;  // option names in order, each once
    std::string modeOption;          // the option that chose the mode, if any
    // Stays at window unless a mode option replaces it, so the window's rules hold for a line
    // without one.
    unsigned mode = window;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // "--" is accepted only as the last argument, because the program takes no positional
            // ones.
            if (i + 1 < args.size()) return fail("unexpected argument '" + args[i + 1] + "'");
            break;
        }
        // --name=value or --name value.
        const auto eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        // Without an equals sign eq is npos and substr keeps the whole argument. "--scale=4" has
        // eq at 7 and gives "--scale".
        const std::string name = a.substr(0, eq);
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : rules) {
            if (name == r.name) rule = &r;
        }
        if (rule == nullptr) {
            if (a.empty() || a[0] != '-') return fail("unexpected argument '" + a + "'");
            return fail("unknown option '" + name + "'");
        }
        // Compares the name without its value, so "--scale=2 --scale 3" is caught as well.
        if (std::find(given.begin(), given.end(), name) != given.end())
            return fail(name + " is given twice");
        given.push_back(name);
        std::string value;
        if (rule->flag != nullptr) {
            if (eq != std::string::npos) return fail(name + " takes no value");
            // Writes through the member pointer: --no-sound sets o.sound to false, --stats sets
            // o.stats to true.
            o.*rule->flag = rule->setTo;
        } else if (eq != std::string::npos) {
            value = a.substr(eq + 1);
            if (value.empty()) return fail(name + " needs a value");
        } else {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail(name + " needs a value");
            // Only the separate form is checked this way; a value after an equals sign may start
            // with "-".
            if (looksLikeOption(args[i + 1])) {
                return fail(name + " needs a value, not the option '" + args[i + 1] + "' (" + name +
                            "=VALUE if it starts with -)");
            }
            // Advancing i consumes the value, so the loop does not read it as an argument of its
            // own.
            value = args[++i];
        }
        // Live marks a rule that chooses no mode, so the window mode can't be asked for by an
        // option.
        if (rule->chooses != Options::Mode::live) {
            if (!modeOption.empty()) return fail(name + " cannot be combined with " + modeOption);
            modeOption = name;
            // A mode option's appliesTo holds the single bit of its own mode, so it doubles as the
            // mode and the option passes the final check itself.
            mode = rule->appliesTo;
            o.mode = rule->chooses;
            o.path = value;
            if (o.mode == Options::Mode::video && !isVideoName(o.path)) {
                return fail("--video FILE must end in .mkv (lossless) or .mp4, not '" + o.path +
                            "'");
            }
        }
        if (name == "--at" || name == "--until") {
            std::string why;
            const auto k = parseMoment(value, why);
            if (!k) return fail(name + ": " + why);
            (name == "--at" ? o.at : o.until) = *k;
        }
        for (const NumericOption& n : numericOptions) {
            // A name that matches no entry falls through untouched. "--jobs 300" parses but
            // exceeds 256, and the message quotes the range from the same entry that was tested.
            if (name == n.name && !parseWhole(value, n.low, n.high, o.*n.field)) {
                return fail(name + " takes " + n.what + " from " + std::to_string(n.low) + " to " +
                            std::to_string(n.high) + ", not '" + value + "'");
            }
        }
    }
    // Every option given must apply to the mode chosen.
    for (const std::string& name : given) {
        // Done after the whole line is read, so order doesn't matter: "--fps 30 --video a.mkv" is
        // as good as the reverse.
        for (const OptionRule& r : rules) {
            if (name != r.name || (r.appliesTo & mode) != 0) continue;
            if (!modeOption.empty()) return fail(name + " does not apply to " + modeOption);
            // Reached only in window mode, with an option that lacks the window bit: --until names
            // both modes, --jobs only --record, --fps only --video.
            const unsigned both = record | video;
            return fail(name + " only applies to " +
                        std::string((r.appliesTo & both) == both  ? "--record or --video"
                                    : (r.appliesTo & record) != 0 ? "--record"
                                                                  : "--video"));
        }
    }
    // Looks in given because startScene is 1 by default and can't show whether --start was used.
    if (o.at && std::find(given.begin(), given.end(), "--start") != given.end())
        return fail("--at cannot be combined with --start");
    // The end is exclusive, so it must exceed the beginning: "--at #100 --until #101" leaves one
    // refresh, while "--until #100" would leave none.
    if (o.until && o.until <= o.at.value_or(0))
        return fail("--until must come after " + std::string(o.at ? "--at" : "the start"));
    // Zero can only mean that --scale was not given, since its range starts at 1.
    if (o.mode == Options::Mode::video && o.scale == 0) o.scale = defaultVideoScale;
    return o;
}

const char* helpText() {
    // Ranges and defaults are plain text here, so they must be kept in step with the constants and
    // tables above and with sceneCount.
    return "usage: vorla [options]\n"
           "A real-time demo in 320x200 with 256 colours, timed to its own music.\n"
           "\n"
           "  (no options)        watch it in a window with sound; Escape ends it, Space\n"
           "                      pauses, the comma and full stop keys step one refresh\n"
           "                      back and forward, Left and Right seek 5 s (with Shift:\n"
           "                      one song row), Page Up and Page Down go to the previous\n"
           "                      and next scene, Home to the start, - and + turn the\n"
           "                      volume down and up, Alt+Enter toggles full screen, F12\n"
           "                      saves a screenshot (vorla-DATE-TIME.png in the current\n"
           "                      directory), I opens the inspector (each pass told on\n"
           "                      the terminal, its wireframe drawn in a window beside)\n"
           "  --scale N           pixel size 1..16 in the window (default: the largest that\n"
           "                      fits) or in a video (default 4)\n"
           "  --fullscreen        start in full screen\n"
           "  --no-sound          run without an audio device\n"
           "  --no-vsync          present frames as they come (for variable-refresh monitors)\n"
           "  --start N           begin at scene N (1..6), looking as it does in a full run\n"
           "  --at TIME           begin at TIME, exactly as a full run is there: seconds\n"
           "                      (41.3), minutes and seconds (0:41.30), song position and\n"
           "                      row (8/12) or refresh number (#2874)\n"
           "  --until TIME        end a recording or video just before TIME\n"
           "  --stats             at exit, per scene: frames drawn, refreshes missed, costs\n"
           "  --record DIR        render every refresh to DIR/NNNNNN.png with DIR/audio.wav\n"
           "                      and DIR/timeline.csv, as fast as the machine allows (a\n"
           "                      folder used before may hold only an older recording);\n"
           "                      NNNNNN is the refresh's number in a whole run\n"
           "  --jobs N            record in N processes at once, each a span of the run\n"
           "                      (default: one per core, from 3 on; 1: one process)\n"
           "  --video FILE        render to a video through ffmpeg, faster than real time:\n"
           "                      .mkv lossless (FFV1, FLAC), .mp4 for players (H.264, AAC);\n"
           "                      --scale N (default 4: 1280x800)\n"
           "  --fps N             a video's frame rate 1..240 (default: the display's own\n"
           "                      70.0863 Hz); a frame shows the newest refresh by its time\n"
           "  --export-song FILE  write the demo's music as a ProTracker module: the whole\n"
           "                      song of 29 positions (2:28), of which the demo plays 1:32\n"
           "  --help, --version   this text, or the version\n"
           "\n"
           "A value may also follow an equals sign (--video=-x.mkv for a name that starts\n"
           "with -). Each option is given at most once, and only with the mode it applies to.\n";
}

}  // namespace driver
