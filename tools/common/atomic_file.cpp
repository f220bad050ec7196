// Write beside, then rename: rename(2) replaces the target in one step.
#include "tools/common/atomic_file.h"

#include <cerrno>
#include <cstring>

namespace tools {

namespace {
std::string failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + (error != 0 ? std::strerror(error) : "the write failed");
}
}  // namespace

std::string writeAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    const std::string temporary = path + std::string(temporarySuffix);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return failure(path, errno);
    errno = 0;
    const bool written = write(file) && std::ferror(file) == 0;
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeErrno = errno;
    // The temporary is removed on a failure already reported; if even that fails,
    // it is only a stray .part file beside the intact target.
    if (!written || !closed) {
        static_cast<void>(std::remove(temporary.c_str()));
        return failure(path, written ? closeErrno : writeErrno);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        static_cast<void>(std::remove(temporary.c_str()));
        return failure(path, renameErrno);
    }
    return "";
}

std::string writeFileAtomically(const std::string& path, std::string_view bytes) {
    return writeAtomically(path, [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

}  // namespace tools
