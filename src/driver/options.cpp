// Command-line parsing: every option checked, one line for whatever is wrong.
#include "driver/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace driver {

namespace {
constexpr int maxScale = 16;
constexpr int maxFps = 240;
constexpr int defaultVideoScale = 4;  // 1280x800: sharp on a 1080p or larger screen

// A whole number in [low, high] with nothing after it.
bool parseWhole(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// The container follows from the file's ending, as ffmpeg picks it.
bool isVideoName(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size()) {
        return false;
    }
    std::string ending = path.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool named = dot > (slash == std::string::npos ? 0 : slash + 1);
    return named && (ending == "mkv" || ending == "mp4");
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool modeSet = false;
    bool fpsGiven = false;
    auto setMode = [&](Options::Mode m, const std::string& name) {
        if (modeSet && o.mode != m) {
            error = name + " cannot be combined with the option before it";
            return false;
        }
        o.mode = m;
        modeSet = true;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::help;
            return o;
        } else if (a == "--version") {
            o.mode = Options::Mode::version;
            return o;
        } else if (a == "--record") {
            if (!setMode(Options::Mode::record, a) || !value(o.path)) return std::nullopt;
        } else if (a == "--video") {
            if (!setMode(Options::Mode::video, a) || !value(o.path)) return std::nullopt;
            if (!isVideoName(o.path)) {
                error = "--video FILE must end in .mkv (lossless) or .mp4, not '" + o.path + "'";
                return std::nullopt;
            }
        } else if (a == "--export-song") {
            if (!setMode(Options::Mode::exportSong, a) || !value(o.path)) return std::nullopt;
        } else if (a == "--scale") {
            std::string text;
            if (!value(text)) return std::nullopt;
            if (!parseWhole(text, 1, maxScale, o.scale)) {
                error = "--scale takes a whole number from 1 to " + std::to_string(maxScale) +
                        ", not '" + text + "'";
                return std::nullopt;
            }
        } else if (a == "--start") {
            std::string text;
            if (!value(text)) return std::nullopt;
            if (!parseWhole(text, 1, sceneCount, o.startScene)) {
                error = "--start takes a scene number from 1 to " + std::to_string(sceneCount) +
                        ", not '" + text + "'";
                return std::nullopt;
            }
        } else if (a == "--fps") {
            std::string text;
            if (!value(text)) return std::nullopt;
            if (!parseWhole(text, 1, maxFps, o.fps)) {
                error = "--fps takes a whole number from 1 to " + std::to_string(maxFps) +
                        ", not '" + text + "'";
                return std::nullopt;
            }
            fpsGiven = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--no-sound") {
            o.sound = false;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (fpsGiven && o.mode != Options::Mode::video) {
        error = "--fps only applies to --video FILE";
        return std::nullopt;
    }
    if (o.mode == Options::Mode::exportSong && (o.startScene != 1 || o.stats)) {
        error =
            "--export-song writes the whole song and cannot be combined with --start or --stats";
        return std::nullopt;
    }
    if (o.mode == Options::Mode::video && o.scale == 0) o.scale = defaultVideoScale;
    return o;
}

const char* helpText() {
    return "usage: vorla [options]\n"
           "A real-time demo in 320x200 with 256 colours, timed to its own music.\n"
           "\n"
           "  (no options)        watch it in a window with sound; Escape ends it,\n"
           "                      Alt+Enter toggles full screen, F12 saves a screenshot\n"
           "                      (vorla-DATE-TIME.png in the current directory)\n"
           "  --scale N           pixel size 1..16 in the window (default: the largest that\n"
           "                      fits) or in a video (default 4)\n"
           "  --fullscreen        start in full screen\n"
           "  --no-sound          run without an audio device\n"
           "  --no-vsync          present frames as they come (for variable-refresh monitors)\n"
           "  --start N           begin at scene N (1..6), looking as it does in a full run\n"
           "  --stats             at exit, per scene: frames drawn, refreshes missed, costs\n"
           "  --record DIR        render every refresh to DIR/NNNNNN.png with DIR/audio.wav\n"
           "                      and DIR/timeline.csv, as fast as the machine allows\n"
           "  --video FILE        render to a video through ffmpeg, faster than real time:\n"
           "                      .mkv lossless (FFV1, FLAC), .mp4 for players (H.264, AAC);\n"
           "                      --scale N (default 4: 1280x800), 70.0863 Hz unless --fps N\n"
           "  --export-song FILE  write the demo's music as a ProTracker module\n"
           "  --help, --version   this text, or the version\n";
}

}  // namespace driver
