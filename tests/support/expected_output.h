// The expected-output digests: SHA-256 digests of the generated data and of a
// recorded run, and the committed table (tests/expected_digests.txt) they are
// checked against. A change that moves one updates the table in the same commit.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct Digest {
    std::string name;   ///< e.g. "data.palette", "frames.3-first-tunnel", "run.audio.wav"
    std::string value;  ///< 64 hex digits
};

/// The committed table's path in the source tree.
std::string expectedDigestsPath();

/// The command that writes the table anew from a build.
inline constexpr const char* updateDigestsCommand = "cmake --build build --target update-digests";

/// The embedded data as linked into the demo: song, palette, tiles, font strip,
/// greetings, one digest per mesh table.
std::vector<Digest> generatedDataDigests();

/// A recorder's output directory: per scene, its frames in order, each frame's decoded
/// palette indices followed by its 256 RGB palette entries (so the digest does not depend
/// on how the PNG is compressed); then timeline.csv and audio.wav byte for byte. error is
/// set (and the digests incomplete) when a file cannot be read.
std::vector<Digest> recordedRunDigests(const std::string& dir, std::string& error);

/// The table at path: one "name digest" per line, '#' lines are comments. Empty if missing.
std::vector<Digest> readDigestTable(const std::string& path);

/// Writes digests as a table to path, with its header. Returns "" or a one-line error.
std::string writeDigestTable(const std::string& path, const std::vector<Digest>& digests);

/// One line per digest of actual whose name starts with prefix and whose value differs
/// from, or is missing in, expected, and per expected digest with that prefix that
/// actual lacks; empty when they agree.
std::vector<std::string> movedDigests(const std::vector<Digest>& expected,
                                      const std::vector<Digest>& actual, const std::string& prefix);

}  // namespace testing_support
