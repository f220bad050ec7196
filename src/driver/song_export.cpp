// The song export: the module exactly as embedded, so any player can play it.
#include "driver/song_export.h"

#include <cstdio>

#include "data/song.h"
#include "platform/output_file.h"

namespace driver {

int exportSong(const std::string& path) {
    const std::string error = platform::writeWholeFile(path, data::songData);
    if (error.empty()) return 0;
    std::fprintf(stderr, "vorla: %s\n", error.c_str());
    return 1;
}

}  // namespace driver
