// Command-line parsing: every option checked, one line for whatever is wrong.
#include "driver/options.h"

#include <charconv>

namespace driver {

namespace {
constexpr int maxScale = 16;

bool parseScale(const std::string& text, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > maxScale) return false;
    out = value;
    return true;
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool modeSet = false;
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
        } else if (a == "--export-song") {
            if (!setMode(Options::Mode::exportSong, a) || !value(o.path)) return std::nullopt;
        } else if (a == "--scale") {
            std::string text;
            if (!value(text)) return std::nullopt;
            if (!parseScale(text, o.scale)) {
                error = "--scale takes a whole number from 1 to " + std::to_string(maxScale) + ", not '" + text + "'";
                return std::nullopt;
            }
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
    return o;
}

const char* helpText() {
    return "usage: vorla [options]\n"
           "A real-time demo in 320x200 with 256 colours, timed to its own music.\n"
           "\n"
           "  (no options)        watch it in a window with sound; Escape ends it,\n"
           "                      Alt+Enter toggles full screen\n"
           "  --scale N           window scale factor 1..16 (default: the largest that fits)\n"
           "  --fullscreen        start in full screen\n"
           "  --no-sound          run without an audio device\n"
           "  --no-vsync          present frames as they come (for variable-refresh monitors)\n"
           "  --record DIR        render every refresh to DIR/NNNNNN.png with DIR/audio.wav\n"
           "                      and DIR/timeline.csv, as fast as the machine allows\n"
           "  --export-song FILE  write the demo's music as a ProTracker module\n"
           "  --help, --version   this text, or the version\n";
}

}  // namespace driver
