// The tape's code: per block the Rice parameter, the first two samples as
// they are, then each sample's difference from the line through the two
// before it, folded to a non-negative number (0, -1, 1, -2 ... as 0, 1, 2,
// 3 ...) and written as a unary quotient and k remainder bits, least
// significant bit first.
#include "platform/sample_tape.h"

#include <algorithm>
#include <bit>

namespace platform {

namespace {

// A quotient this large is written as that many ones and the folded value in
// full: a click in the music costs a few bytes, not a run of ones.
constexpr unsigned escapeOnes = 24;
// Folded differences of 16-bit samples from a line through two others are below 2^19.
constexpr unsigned foldedBits = 19;
constexpr unsigned sampleBits = 16;
constexpr unsigned largestK = 18;

std::uint32_t fold(std::int32_t d) {
    return d >= 0 ? 2 * static_cast<std::uint32_t>(d) : 2 * static_cast<std::uint32_t>(-d) - 1;
}
std::int32_t unfold(std::uint32_t z) {
    return (z & 1) != 0 ? -static_cast<std::int32_t>((z + 1) / 2)
                        : static_cast<std::int32_t>(z / 2);
}
std::int32_t predicted(std::int32_t before, std::int32_t last) {
    return 2 * last - before;
}

// Bits appended least significant first, whole bytes to the tape as they fill.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint64_t bits, unsigned n) {
        word_ |= bits << used_;
        used_ += n;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(word_));
            word_ >>= 8;
            used_ -= 8;
        }
    }
    void ones(unsigned n) {
        for (; n > 32; n -= 32) put(0xFFFFFFFFu, 32);
        put((std::uint64_t{1} << n) - 1, n);
    }
    // The block's last bits, padded to a whole byte.
    void finish() {
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(word_));
        word_ = 0;
        used_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t word_ = 0;
    unsigned used_ = 0;
};

class BitReader {
  public:
    BitReader(const std::vector<std::uint8_t>& in, std::size_t at) : in_(in), at_(at) {}
    // At least 43 bits (the longest code) are available after it.
    void fill() {
        while (used_ <= 56) {
            const std::uint64_t byte = at_ < in_.size() ? in_[at_] : 0;
            word_ |= byte << used_;
            ++at_;
            used_ += 8;
        }
    }
    std::uint64_t take(unsigned n) {
        const std::uint64_t bits = word_ & ((std::uint64_t{1} << n) - 1);
        word_ >>= n;
        used_ -= n;
        return bits;
    }
    unsigned leadingOnes() const { return static_cast<unsigned>(std::countr_one(word_)); }

  private:
    const std::vector<std::uint8_t>& in_;
    std::size_t at_;
    std::uint64_t word_ = 0;
    unsigned used_ = 0;
};

}  // namespace

void SampleTape::clear(std::size_t samples) {
    coded_.clear();
    starts_.clear();
    // Room for the worst case: pages not written to take no memory.
    const std::size_t blocks = samples / blockSamples + 1;
    coded_.reserve(blocks *
                   (blockSamples * (escapeOnes + foldedBits) / 8 + 2 * sizeof(std::int16_t) + 2));
    starts_.reserve(blocks);
    size_ = 0;
    decodedBlock_ = SIZE_MAX;
}

void SampleTape::push(std::int16_t sample) {
    open_[size_ % blockSamples] = sample;
    ++size_;
    if (size_ % blockSamples == 0) codeBlock();
}

void SampleTape::codeBlock() {
    std::array<std::uint32_t, blockSamples> folded{};
    std::uint64_t sum = 0;
    for (std::size_t i = 2; i < blockSamples; ++i) {
        folded[i] = fold(open_[i] - predicted(open_[i - 2], open_[i - 1]));
        sum += folded[i];
    }
    // The Rice parameter near log2 of the mean folded value, the best of three around it.
    const std::uint64_t mean = sum / (blockSamples - 2);
    const unsigned guess = mean == 0 ? 0 : static_cast<unsigned>(std::bit_width(mean)) - 1;
    const auto bitsWith = [&folded](unsigned k) {
        std::uint64_t bits = 0;
        for (std::size_t i = 2; i < blockSamples; ++i) {
            const std::uint32_t q = folded[i] >> k;
            bits += q < escapeOnes ? q + 1 + k : escapeOnes + foldedBits;
        }
        return bits;
    };
    unsigned k = std::min(guess, largestK);
    std::uint64_t fewest = bitsWith(k);
    for (const unsigned other : {k == 0 ? k : k - 1, std::min(k + 1, largestK)}) {
        const std::uint64_t bits = bitsWith(other);
        if (bits < fewest) {
            k = other;
            fewest = bits;
        }
    }

    starts_.push_back(static_cast<std::uint32_t>(coded_.size()));
    coded_.push_back(static_cast<std::uint8_t>(k));
    BitWriter out(coded_);
    out.put(static_cast<std::uint16_t>(open_[0]), sampleBits);
    out.put(static_cast<std::uint16_t>(open_[1]), sampleBits);
    for (std::size_t i = 2; i < blockSamples; ++i) {
        const std::uint32_t q = folded[i] >> k;
        if (q < escapeOnes) {
            out.ones(q);
            out.put(0, 1);
            out.put(folded[i] & ((1u << k) - 1), k);
        } else {
            out.ones(escapeOnes);
            out.put(folded[i], foldedBits);
        }
    }
    out.finish();
}

void SampleTape::decodeBlock(std::size_t b) {
    if (decodedBlock_ == b) return;
    const unsigned k = coded_[starts_[b]];
    BitReader in(coded_, starts_[b] + 1);
    in.fill();
    decoded_[0] = static_cast<std::int16_t>(in.take(sampleBits));
    decoded_[1] = static_cast<std::int16_t>(in.take(sampleBits));
    for (std::size_t i = 2; i < blockSamples; ++i) {
        in.fill();
        const unsigned q = std::min(in.leadingOnes(), escapeOnes);
        std::uint32_t folded;
        if (q < escapeOnes) {
            in.take(q + 1);
            folded = (q << k) | static_cast<std::uint32_t>(in.take(k));
        } else {
            in.take(escapeOnes);
            folded = static_cast<std::uint32_t>(in.take(foldedBits));
        }
        decoded_[i] =
            static_cast<std::int16_t>(predicted(decoded_[i - 2], decoded_[i - 1]) + unfold(folded));
    }
    decodedBlock_ = b;
}

void SampleTape::read(std::uint64_t from, std::size_t count, std::int16_t* out,
                      std::size_t stride) {
    const std::uint64_t codedBlocks = size_ / blockSamples;
    while (count > 0) {
        const std::uint64_t b = from / blockSamples;
        const std::size_t at = from % blockSamples;
        const std::size_t n = std::min(count, blockSamples - at);
        const std::int16_t* block = open_.data();
        if (b < codedBlocks) {
            decodeBlock(static_cast<std::size_t>(b));
            block = decoded_.data();
        }
        for (std::size_t i = 0; i < n; ++i, out += stride) *out = block[at + i];
        from += n;
        count -= n;
    }
}

}  // namespace platform
