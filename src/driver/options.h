// The command line: how the demo is watched (window, files) and what it writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace driver {

struct Options {
    enum class Mode { live, record, exportSong, help, version };
    Mode mode = Mode::live;
    std::string path;        ///< --record DIR or --export-song FILE
    int scale = 0;           ///< --scale N; 0: the largest that fits
    bool fullscreen = false; ///< --fullscreen
    bool sound = true;       ///< false with --no-sound
    bool vsync = true;       ///< false with --no-vsync
};

/// Parses argv[1..]; on a bad option returns nothing and sets error to one line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

/// The --help text.
const char* helpText();

}  // namespace driver
