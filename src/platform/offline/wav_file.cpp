// RIFF/WAVE writing: little-endian fields, a fixed 44-byte header.
#include "platform/offline/wav_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/machine.h"
#include "platform/output_file.h"

namespace platform {

namespace {
// Writes 16-bit stereo PCM as a WAV file that grows while samples arrive. Opening puts down a
// header for zero frames, appending adds sample bytes and counts frames, and updating goes back to
// the start to write a header for the real length before returning to the end. Closing does one
// last update. The first failure is remembered and stops later sample writes, and from then on the
// header's length comes from the file's size on disk instead of the count.
constexpr std::uint32_t channels = 2;
constexpr std::uint32_t bytesPerSample = 2;
constexpr std::uint32_t headerBytes = wavHeaderBytes;

void put32(std::array<std::uint8_t, headerBytes>& h, std::size_t at, std::uint32_t v) {
    // Lowest byte first whatever the host order: 36 becomes the bytes 36, 0, 0, 0.
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::array<std::uint8_t, headerBytes>& h, std::size_t at, std::uint32_t v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::array<std::uint8_t, headerBytes> header(std::uint64_t frames) {
    const auto dataBytes = static_cast<std::uint32_t>(frames * channels * bytesPerSample);
    std::array<std::uint8_t, headerBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF length leaves out its own first 8 bytes, so it is the other 36 header bytes plus
    // the data: one frame gives 40 here and 4 in the data length.
    put32(h, 4, 36 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(h, 16, 16);
    put16(h, 20, 1);  // PCM
    put16(h, 22, channels);
    put32(h, 24, sampleRate);
    put32(h, 28, sampleRate * channels * bytesPerSample);
    put16(h, 32, channels * bytesPerSample);
    put16(h, 34, 8 * bytesPerSample);
    std::memcpy(&h[36], "data", 4);
    put32(h, 40, dataBytes);
    return h;
}
}  // namespace

bool isOurWavHeader(std::span<const std::uint8_t> header) {
    if (header.size() < headerBytes) return false;
    // The RIFF and data lengths (bytes 4 to 7 and 40 to 43) are the file's own.
    auto expected = platform::header(0);
    // Copying both lengths from the given header makes them compare equal, so only the format
    // fields decide the result.
    for (const std::size_t at : {4u, 40u}) std::memcpy(&expected[at], &header[at], 4);
    return std::equal(expected.begin(), expected.end(), header.begin());
}

std::string WavFile::open(const std::string& path, int fd) {
    // Finishes an earlier file while its path, count and failure state still stand, since the last
    // header update needs them.
    close();
    path_ = path;
    frames_ = 0;
    failed_ = false;
    reason_.clear();
    if (fd < 0) fd = createNewFile(path);
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        fail(errno);
        // Without a stream nothing else owns the descriptor; once fdopen succeeds, fclose closes
        // it. The errno is taken first because this close may change it.
        if (fd >= 0) ::close(fd);
        return error();
    }
    const auto h = header(0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) fail(errno);
    return "";
}

void WavFile::fail(int error) {
    if (!failed_) reason_ = std::strerror(error != 0 ? error : EIO);
    failed_ = true;
}

void WavFile::append(std::span<const std::int16_t> samples) {
    if (file_ == nullptr) return;
    // Samples are written little-endian whatever the host order.
    std::array<std::uint8_t, 4096> bytes;
    std::size_t i = 0;
    while (i < samples.size()) {
        std::size_t n = 0;
        // Fills at most 4096 bytes a round, so 5000 samples go out as 2048, 2048 and 904.
        for (; i < samples.size() && n + 2 <= bytes.size(); ++i, n += 2) {
            const auto v = static_cast<std::uint16_t>(samples[i]);
            bytes[n] = static_cast<std::uint8_t>(v);
            bytes[n + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        if (!failed_ && std::fwrite(bytes.data(), 1, n, file_) != n) fail(errno);
    }
    // Counts frames even after a failure; update() then lowers the number to what the disk holds.
    frames_ += samples.size() / channels;
}

void WavFile::update() {
    if (file_ == nullptr) return;
    // Buffered samples must reach the file first, or the size read below would miss them.
    if (std::fflush(file_) != 0) fail(errno);
    // After a failed write the file holds fewer samples than were appended: the
    // header gives what is on disk, whole frames only, so the file stays valid.
    std::uint64_t frames = frames_;
    struct stat st {};
    if (failed_ && ::fstat(::fileno(file_), &st) == 0) {
        const auto onDisk = static_cast<std::uint64_t>(st.st_size);
        // A part-written frame is dropped by the division: 1047 bytes on disk give 1003 / 4 = 250
        // frames.
        const std::uint64_t whole =
            onDisk > headerBytes ? (onDisk - headerBytes) / (channels * bytesPerSample) : 0;
        frames = std::min(frames, whole);
    }
    const auto h = header(frames);
    const long end = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(h.data(), 1, h.size(), file_) != h.size())
        fail(errno);
    // Back to the end, or the next append would overwrite the first samples.
    if (end < 0 || std::fseek(file_, end, SEEK_SET) != 0) fail(errno);
    if (std::fflush(file_) != 0) fail(errno);
}

void WavFile::close() {
    if (file_ == nullptr) return;
    update();
    if (std::fclose(file_) != 0) fail(errno);
    // A null stream is what makes later append(), update() and close() calls return at once.
    file_ = nullptr;
}

}  // namespace platform
