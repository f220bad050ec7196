// A 16-bit stereo PCM WAV file written as it grows; its header always
// describes the samples on disk once update() or close() has run, even after
// a write failed part-way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace platform {

/// Bytes of the header open() writes.
inline constexpr std::size_t wavHeaderBytes = 44;

/// True when header (the first wavHeaderBytes of a file) has the format open()
/// writes: 44,100 Hz 16-bit stereo PCM, whatever the lengths in it.
bool isOurWavHeader(std::span<const std::uint8_t> header);

class WavFile {
  public:
    WavFile() = default;
    ~WavFile() { close(); }
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    /// Starts the file with an empty 44,100 Hz 16-bit stereo header: in fd, a new
    /// file already open for writing at path, or with fd -1 in path created anew
    /// (platform::createNewFile). Returns "" or an error.
    std::string open(const std::string& path, int fd = -1);
    /// Appends interleaved left/right samples.
    void append(std::span<const std::int16_t> samples);
    /// Rewrites the header for the frames written so far and flushes.
    void update();
    /// update(), then closes; further calls do nothing.
    void close();
    /// True once a write, flush or close has failed (a full disk, for example).
    bool failed() const { return failed_; }
    /// "" while all is well, else "cannot write PATH: reason" for the first failure.
    std::string error() const { return failed_ ? "cannot write " + path_ + ": " + reason_ : ""; }
    /// Why the first failure happened (strerror's text), or "".
    std::string reason() const { return reason_; }

  private:
    void fail(int error);  // records the first failure, with errno's reason

    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
    std::string reason_;
};

}  // namespace platform
