// How every file the program writes reaches the disk, in one place: a file
// appears under its name only once complete, a link is written through, a pipe
// or a device is written into, and nothing is ever created through a link or
// over a name that is already taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace platform {

/// What a path to be written leads to once its links are followed.
struct OutputPath {
    enum class Kind {
        missing,  ///< nothing there yet: the file is created
        file,     ///< a regular file: replaced whole
        stream,   ///< a pipe or a device: written into, never replaced
        folder,   ///< refused
        other,    ///< a socket, or a link that cannot be read or followed: refused (see error)
    };
    std::string target;  ///< the path itself, or the name its links end at (they stay links)
    Kind kind = Kind::missing;
    int error = 0;  ///< errno for Kind::other
};

/// Follows path's links (a dangling one to the name it gives) and says what is there.
OutputPath resolveOutput(const std::string& path);

/// For a pipe that another program will open (ffmpeg writing into it): if no
/// program reads it yet, says on stderr that the run waits for one, as
/// OutputFile does, since the writer's open() then blocks without a word.
void sayIfPipeHasNoReader(const std::string& target, const std::string& shown);

/// Writes all of bytes to descriptor fd, going on after an interrupted write. Returns 0,
/// or the errno of the failure (ENOSPC when a write takes nothing); done (if given) is
/// then the number of bytes written.
int writeAll(int fd, std::span<const std::uint8_t> bytes, std::size_t* done = nullptr);

/// Creates path as a new empty file of ours, open for writing: never through a
/// link and never over anything already there (O_CREAT | O_EXCL | O_NOFOLLOW),
/// mode 0666 less the umask. Returns the descriptor, or -1 with errno set.
int createNewFile(const std::string& path);

/// Creates a new temporary file for writing: stem + ending, or, while that
/// name is taken by anything (a link, a file this run did not make), stem + "-2"
/// + ending, stem + "-3" + ending, ... as createNewFile makes them. Sets made to
/// the name used. Returns the descriptor, or -1 with errno set.
int createTemporary(const std::string& stem, const std::string& ending, std::string& made);

/// One file written whole. open() picks how, by what the path leads to:
/// - a new name or a regular file: a temporary beside it (path + ".part", see
///   createTemporary) that commit() renames over it, so an older file stays as
///   it was until the new one is complete;
/// - a link: what it names, by the same rules; the link stays;
/// - a pipe or a device: opened and written directly. A pipe that no program
///   reads yet is waited for, after a line on stderr saying so;
/// - a folder or anything else: refused.
/// A write that is neither committed nor abandoned is abandoned when it goes.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Returns "" or "cannot write PATH: reason".
    std::string open(const std::string& path);
    /// The stream to write through (stdio, fully buffered), valid until commit or abandon.
    std::FILE* stream();
    /// Writes all of bytes straight to the descriptor. False on a failure (kept for commit).
    bool write(std::span<const std::uint8_t> bytes);
    /// Notes that writing failed with errno error (0: the reason is not known).
    void fail(int error);
    /// Flushes and closes the file, then puts it under its name. Returns "" or
    /// "cannot write PATH: reason" for the first failure; the temporary is then gone.
    std::string commit();
    /// Closes the file and removes the temporary this made; an older file stays as it was.
    void abandon();

  private:
    bool close();  // false on a failure, kept in error_

    std::string path_;       // as given, for messages
    std::string target_;     // where the bytes end up
    std::string temporary_;  // "" when written directly
    int fd_ = -1;
    std::FILE* stream_ = nullptr;  // owns fd_ once made
    int error_ = 0;
    bool failed_ = false;
};

/// bytes as the whole content of path, by OutputFile's rules. Returns "" or
/// "cannot write PATH: reason".
std::string writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

/// bytes as a new file at path, in a folder the run has made ready for its files (a
/// recording's): made without a name in that folder and given path once whole (Linux's
/// O_TMPFILE, then a link), so it never shows incomplete, nothing is left of it when it
/// fails, and a name already taken is refused, never replaced. One change to the folder,
/// where a temporary and its rename make two: many writers into one folder wait less for
/// each other. Where the file system cannot make such files, by OutputFile's rules.
/// Returns "" or "cannot write PATH: reason".
std::string writeNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

/// write(stream) as the whole content of path, by OutputFile's rules; write
/// returns false on a failure. Returns "" or "cannot write PATH: reason".
std::string writeWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace platform
