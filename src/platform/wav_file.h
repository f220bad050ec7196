// A 16-bit stereo PCM WAV file written as it grows; its header always
// describes the samples written so far once update() or close() has run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace platform {

class WavFile {
  public:
    WavFile() = default;
    ~WavFile() { close(); }
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    /// Creates path with an empty 44,100 Hz 16-bit stereo header. Returns "" or an error.
    std::string open(const std::string& path);
    /// Appends interleaved left/right samples.
    void append(std::span<const std::int16_t> samples);
    /// Rewrites the header for the frames written so far and flushes.
    void update();
    /// update(), then closes; further calls do nothing.
    void close();
    std::uint64_t frames() const { return frames_; }
    /// True once a write, flush or close has failed (a full disk, for example).
    bool failed() const { return failed_; }

  private:
    std::FILE* file_ = nullptr;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace platform
