// What the POSIX calls the platform code makes mean on Windows. The Windows
// build includes this header first in every file it compiles (-include, see
// windows/exe/CMakeLists.txt), so the files that only need a name or a flag
// from POSIX build unchanged; what needs more has a *_windows.cpp of its own.
#pragma once

#ifdef _WIN32

// localtime_r, which mingw-w64 provides over localtime_s when asked.
#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif

#include <fcntl.h>
#include <io.h>
#include <signal.h>
#include <sys/stat.h>
#include <wchar.h>

// Close-on-exec: a descriptor Windows does not let child processes inherit.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
// Flags for what Windows files do not have (links to refuse, a controlling
// terminal, a pipe opened without a reader): asking for nothing is the same.
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
// fcntl() is asked only to set and clear O_NONBLOCK, which is nothing here.
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
inline int fcntl(int, int, ...) {
    return 0;
}
#endif

// The C library does not see links on Windows: lstat() is stat(), and no
// file is one.
#ifndef S_ISLNK
#define S_ISLNK(mode) (static_cast<void>(mode), false)
#endif
inline int lstat(const char* path, struct stat* st) {
    return stat(path, st);
}

// Windows has no file size limit and so no signal for it; SIGTERM, which
// Windows never raises by itself, stands in, so ignoring it changes nothing.
#ifndef SIGXFSZ
#define SIGXFSZ SIGTERM
#endif

// access(): Windows checks existence (0), writing (2) and reading (4); a
// folder has no search permission of its own, so "search" asks for nothing more.
#ifndef W_OK
#define W_OK 2
#endif
#ifndef X_OK
#define X_OK 0
#endif

#ifdef __cplusplus
// std::filesystem paths are wide on Windows: access() takes them as they are.
inline int access(const wchar_t* path, int mode) {
    return _waccess(path, mode);
}
#endif

#endif  // _WIN32
