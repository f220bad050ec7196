// Writing files: temporaries made with O_EXCL beside their target and renamed
// over it, links followed to what they name, pipes and devices written into.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace platform {

namespace {

// As many links as the kernel follows in one lookup before it gives up (ELOOP).
constexpr int maxLinks = 40;
// Names tried for a temporary before giving up: a folder full of stale ones is a fault.
constexpr int maxTemporaryNames = 1000;
constexpr const char* temporarySuffix = ".part";

OutputPath::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return OutputPath::Kind::file;
    if (S_ISDIR(mode)) return OutputPath::Kind::folder;
    if (S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode)) return OutputPath::Kind::stream;
    return OutputPath::Kind::other;
}

void sayWaitingForReader(const std::string& shown) {
    std::fprintf(stderr, "vorla: waiting for a program to read %s\n", shown.c_str());
}

// Opens a pipe or a device for writing. A pipe with no reader would block in
// open() with nothing said: it is tried without blocking first, and waited for
// after a line that says so.
int openStream(const std::string& target, const std::string& shown) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) {
        sayWaitingForReader(shown);
        do {
            fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
    }
    // Writes wait for the reader as any write to a pipe does.
    if (fd >= 0) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

void sayIfPipeHasNoReader(const std::string& target, const std::string& shown) {
    // Opening a pipe's writing end without blocking fails with ENXIO exactly when
    // nobody has its reading end open.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno == ENXIO) {
        sayWaitingForReader(shown);
    }
}

OutputPath resolveOutput(const std::string& path) {
    namespace fs = std::filesystem;
    std::string target = path;
    for (int links = 0; links <= maxLinks; ++links) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) return {target, OutputPath::Kind::missing, 0};
            return {target, OutputPath::Kind::other, errno};
        }
        if (!S_ISLNK(st.st_mode)) return {target, kindOf(st.st_mode), 0};
        std::error_code ec;
        const fs::path named = fs::read_symlink(target, ec);
        if (ec) return {target, OutputPath::Kind::other, ec.value()};
        target = named.is_absolute() ? named.string()
                                     : (fs::path(target).parent_path() / named).string();
    }
    return {path, OutputPath::Kind::other, ELOOP};
}

int createNewFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int createTemporary(const std::string& stem, const std::string& ending, std::string& made) {
    for (int n = 1; n <= maxTemporaryNames; ++n) {
        made = n == 1 ? stem + ending : stem + "-" + std::to_string(n) + ending;
        const int fd = createNewFile(made);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string OutputFile::open(const std::string& path) {
    abandon();
    path_ = path;
    error_ = 0;
    failed_ = false;
    const OutputPath out = resolveOutput(path);
    target_ = out.target;
    switch (out.kind) {
        case OutputPath::Kind::missing:
        case OutputPath::Kind::file:
            fd_ = createTemporary(target_ + temporarySuffix, "", temporary_);
            if (fd_ < 0) temporary_.clear();
            break;
        case OutputPath::Kind::stream:
            fd_ = openStream(target_, path);
            break;
        case OutputPath::Kind::folder:
            return "cannot write " + path + ": it is a folder";
        case OutputPath::Kind::other:
            if (out.error == 0)
                return "cannot write " + path + ": it is not a file, pipe or device";
            errno = out.error;
            break;
    }
    if (fd_ < 0) {
        fail(errno);
        return commit();
    }
    return "";
}

std::FILE* OutputFile::stream() {
    if (stream_ == nullptr && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "wb");
        if (stream_ == nullptr) fail(errno);
    }
    return stream_;
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, std::size_t* done) {
    std::size_t at = 0;
    int error = 0;
    while (at < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            error = n == 0 ? ENOSPC : errno;
        }
    }
    if (done != nullptr) *done = at;
    return error;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failed_) return false;
    if (const int error = writeAll(fd_, bytes); error != 0) {
        fail(error);
        return false;
    }
    return true;
}

void OutputFile::fail(int error) {
    if (!failed_) error_ = error;
    failed_ = true;
}

bool OutputFile::close() {
    if (stream_ != nullptr) {
        if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) fail(errno);
        if (std::fclose(stream_) != 0) fail(errno);
    } else if (fd_ >= 0 && ::close(fd_) != 0) {
        fail(errno);
    }
    stream_ = nullptr;
    fd_ = -1;
    return !failed_;
}

std::string OutputFile::commit() {
    if (close() && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail(errno);
    if (!failed_) {
        temporary_.clear();
        return "";
    }
    abandon();
    return "cannot write " + path_ + ": " + std::strerror(error_ != 0 ? error_ : EIO);
}

void OutputFile::abandon() {
    const bool failed = failed_;
    (void)close();  // a failure here changes nothing: the file goes
    failed_ = failed;
    // Only the temporary this made, which nothing else can have taken over:
    // it was created new, never through a link.
    if (!temporary_.empty()) (void)::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    OutputFile file;
    std::string e = file.open(path);
    if (!e.empty()) return e;
    (void)file.write(bytes);  // a failure is kept and reported by commit
    return file.commit();
}

namespace {

// writeNewFile where there are no unnamed files: a temporary renamed, to a name not taken.
std::string writeNewFileNamed(const std::string& path, std::span<const std::uint8_t> bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return "cannot write " + path + ": " + std::strerror(EEXIST);
    return writeWholeFile(path, bytes);
}

}  // namespace

std::string writeNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    const auto failure = [&](int error) {
        return "cannot write " + path + ": " + std::strerror(error != 0 ? error : EIO);
    };
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A file system without unnamed files says so in one of these ways.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return writeNewFileNamed(path, bytes);
        return failure(errno);
    }
    int error = writeAll(fd, bytes);
    // The file gets its name through its descriptor's entry in /proc.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (error == 0 &&
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        if (error == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
            ::close(fd);  // without /proc, the file goes unnamed
            return writeNewFileNamed(path, bytes);
        }
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        (void)::unlink(path.c_str());  // named just now, by this run, and not whole
    }
    return error == 0 ? "" : failure(error);
#else
    return writeNewFileNamed(path, bytes);
#endif
}

std::string writeWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    OutputFile file;
    std::string e = file.open(path);
    if (!e.empty()) return e;
    std::FILE* stream = file.stream();
    errno = 0;
    if (stream != nullptr && !write(stream)) file.fail(errno);
    return file.commit();
}

}  // namespace platform
