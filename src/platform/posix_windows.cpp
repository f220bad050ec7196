// Files as POSIX has them, on Windows. Every file opens in binary mode, so no
// CR goes in before each LF of a PNG or a CSV line.
//
// rename() as POSIX has it: the platform code writes every file
// under a temporary name and renames it over the old one when complete, which
// the C library's rename refuses once the name exists. The Windows build links
// with --wrap=rename, so every call to rename() comes here and replaces the
// file in one step, as MoveFileEx does with MOVEFILE_REPLACE_EXISTING.
#include <fcntl.h>
#include <stdlib.h>
#include <windows.h>

#include <cerrno>

namespace {
// Set before main() runs and before anything opens a file.
[[maybe_unused]] const int binaryFiles = (_fmode = _O_BINARY);
}  // namespace

extern "C" int __wrap_rename(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return 0;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_DISK_FULL:
            errno = ENOSPC;
            break;
        default:
            errno = EIO;
    }
    return -1;
}
