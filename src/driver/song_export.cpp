// The song export: the module exactly as embedded, so any player can play it.
#include "driver/song_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/song.h"

namespace driver {

int exportSong(const std::string& path) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "vorla: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    const bool written =
        std::fwrite(data::songData.data(), 1, data::songData.size(), file) == data::songData.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "vorla: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

}  // namespace driver
