// The song export: the module exactly as embedded, so any player can play it.
#include "driver/song_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "data/song.h"

namespace driver {

namespace {

int cannotWrite(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "vorla: cannot write %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

// Writes the song into path as it is opened; "" or the reason it failed.
std::string writeSong(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    const bool written =
        std::fwrite(data::songData.data(), 1, data::songData.size(), file) == data::songData.size();
    const bool flushed = std::fflush(file) == 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && flushed && closed) return "";
    return std::strerror(!written || !flushed ? error : errno);
}

}  // namespace

int exportSong(const std::string& path) {
    // A link is written through: the file it names changes, the link stays.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const auto resolved = std::filesystem::canonical(path, ec);
        if (ec) {
            // A link to a name not there yet: opening it creates that file.
            const std::string error = writeSong(path);
            return error.empty() ? 0 : cannotWrite(path, error);
        }
        target = resolved.string();
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return cannotWrite(path, "it is a folder");
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe cannot be replaced by renaming; it takes the bytes as they come.
        const std::string error = writeSong(target);
        return error.empty() ? 0 : cannotWrite(path, error);
    }
    // A file, or no file yet: written whole under a temporary name and renamed
    // over it, so a failure leaves an older file as it was.
    const std::string temporary = target + ".part";
    std::string error = writeSong(temporary);
    if (error.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = std::strerror(errno);
    if (!error.empty()) {
        (void)std::remove(temporary.c_str());  // best effort; the failure above is reported
        return cannotWrite(path, error);
    }
    return 0;
}

}  // namespace driver
