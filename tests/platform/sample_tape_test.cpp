// The song's tape: every sample read back as it went in, whatever the sound
// (silence, full-scale clicks, noise), from any sample on, across blocks and
// from the block still being filled.
#include "platform/sample_tape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::SampleTape;

// A fixed-seed generator: the same sounds on every run.
struct Lcg {
    std::uint32_t state;
    std::int16_t next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int16_t>(state >> 16);
    }
};

std::vector<std::int16_t> sound(int kind, std::size_t n) {
    std::vector<std::int16_t> s(n);
    Lcg random{static_cast<std::uint32_t>(kind) + 1};
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
            case 0:  // silence
                s[i] = 0;
                break;
            case 1:  // full-scale square wave: the largest jumps a line can miss by
                s[i] = (i / 3) % 2 == 0 ? INT16_MAX : INT16_MIN;
                break;
            case 2:  // white noise at full scale
                s[i] = random.next();
                break;
            default:  // a slow ramp with quiet noise on it, like music
                s[i] = static_cast<std::int16_t>(static_cast<int>(i % 4000) * 8 - 16000 +
                                                 random.next() / 256);
                break;
        }
    }
    return s;
}

TEST(SampleTape, GivesBackEverySampleFromAnyPoint) {
    // Lengths that end inside a block, on a block's end, and short of one block.
    for (const std::size_t length : {std::size_t{3 * SampleTape::blockSamples + 77},
                                     std::size_t{4 * SampleTape::blockSamples}, std::size_t{5}}) {
        for (int kind = 0; kind < 4; ++kind) {
            const std::vector<std::int16_t> in = sound(kind, length);
            SampleTape tape;
            tape.clear(length);
            for (const std::int16_t s : in) tape.push(s);
            ASSERT_EQ(tape.size(), length);
            // From every point on, a short read and one to the end (into one channel
            // of interleaved frames: the other stays as it was).
            for (std::size_t from = 0; from < length; from += 37) {
                for (const std::size_t count : {std::size_t{1}, length - from}) {
                    std::vector<std::int16_t> out(2 * count, 7);
                    tape.read(from, count, out.data(), 2);
                    for (std::size_t i = 0; i < count; ++i) {
                        ASSERT_EQ(out[2 * i], in[from + i])
                            << "sound " << kind << ", length " << length << ", sample " << from + i;
                        ASSERT_EQ(out[2 * i + 1], 7);
                    }
                }
            }
        }
    }
}

TEST(SampleTape, MusicLikeSoundTakesFewerBytesThanItsSamples) {
    const std::vector<std::int16_t> in = sound(3, 64 * SampleTape::blockSamples);
    SampleTape tape;
    tape.clear(in.size());
    for (const std::int16_t s : in) tape.push(s);
    EXPECT_LT(tape.codedBytes(), in.size() * sizeof(std::int16_t) * 3 / 4);
}

TEST(SampleTape, ClearEmptiesItForANewRun) {
    SampleTape tape;
    tape.clear(1000);
    for (int i = 0; i < 600; ++i) tape.push(static_cast<std::int16_t>(i));
    std::int16_t first;
    tape.read(0, 1, &first, 1);  // the first block, decoded
    tape.clear(1000);
    EXPECT_TRUE(tape.empty());
    for (int i = 0; i < 300; ++i) tape.push(static_cast<std::int16_t>(-i));
    std::int16_t out[300];
    tape.read(0, 300, out, 1);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(out[i], -i);
}

}  // namespace
