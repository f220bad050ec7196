// The command line: how the demo is watched (window, files) and what it writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/scene_table.h"

namespace driver {

struct Options {
    enum class Mode { live, record, video, exportSong, help, version };
    Mode mode = Mode::live;
    std::string path;                 ///< --record DIR, --video FILE or --export-song FILE
    int scale = 0;                    ///< --scale N; 0: the largest that fits (window), 4 (video)
    bool fullscreen = false;          ///< --fullscreen
    bool sound = true;                ///< false with --no-sound
    bool vsync = true;                ///< false with --no-vsync
    int startScene = 1;               ///< --start N, 1..6: the scene the run begins at
    std::optional<std::uint64_t> at;  ///< --at TIME: the refresh the run begins at
    std::optional<std::uint64_t> until;  ///< --until TIME: the recording ends before it
    int fps = 0;         ///< --fps N for --video, frames per second; 0: the native refresh
    int jobs = 0;        ///< --jobs N for --record, processes at once; 0: as the machine allows
    bool stats = false;  ///< --stats: per-scene frame costs on stderr at exit
};

/// Parses argv[1..]; on a bad option returns nothing and sets error to one line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

/// The --help text.
const char* helpText();

}  // namespace driver
