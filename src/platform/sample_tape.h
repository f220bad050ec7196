// The song's tape kept compact and exact: 16-bit samples of one channel in
// blocks of 256, each stored as the differences from a straight line through
// the two samples before it, Rice-coded (about 5 MB for the run instead of 8).
// Any sample can be read back at once, as it went in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class SampleTape {
  public:
    /// Samples per coded block.
    static constexpr std::size_t blockSamples = 256;

    /// Empties the tape, with room kept for `samples` samples so it need not move as it grows.
    void clear(std::size_t samples);

    /// Appends one sample.
    void push(std::int16_t sample);

    /// Samples on the tape.
    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// Copies the `count` samples from sample `from` on (all on the tape) to out[0],
    /// out[stride], out[2 * stride] ... (stride 2 fills one channel of interleaved frames).
    void read(std::uint64_t from, std::size_t count, std::int16_t* out, std::size_t stride);

    /// Bytes the coded blocks take, for tests and the memory figures.
    std::size_t codedBytes() const { return coded_.size(); }

  private:
    void codeBlock();                 // open_ (full) onto coded_
    void decodeBlock(std::size_t b);  // block b into decoded_

    std::vector<std::uint8_t> coded_;                // the coded blocks, each starting on a byte
    std::vector<std::uint32_t> starts_;              // where block b begins in coded_
    std::array<std::int16_t, blockSamples> open_{};  // the block being filled
    std::uint64_t size_ = 0;
    // The last block decoded: a run's reads go forward through the tape, a
    // few hundred samples at a time, so each block is decoded about once.
    std::array<std::int16_t, blockSamples> decoded_{};
    std::size_t decodedBlock_ = SIZE_MAX;
};

}  // namespace platform
