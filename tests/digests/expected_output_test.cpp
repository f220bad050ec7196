// The generated data must be what the committed digest table says, and the
// digests themselves must be SHA-256 and name what moved.
#include "support/expected_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sha256.h"

namespace {

using testing_support::Digest;

// Tests the digest support from three sides: this build's generated data against the table read
// from disk, the hash against known SHA-256 values, and the comparison against two small tables
// written out here. The last two need no table file, so when the first test fails they help tell
// changed data from a broken hash or comparison.
TEST(ExpectedOutput, GeneratedDataMatchesTheCommittedDigests) {
    const std::vector<Digest> table =
        testing_support::readDigestTable(testing_support::expectedDigestsPath());
    // Stops here because an empty table would make each generated digest count as "not in the
    // table", burying the single cause under many failures.
    ASSERT_FALSE(table.empty()) << "no digests in " << testing_support::expectedDigestsPath();
    for (const std::string& moved :
         testing_support::movedDigests(table, testing_support::generatedDataDigests(), "data."))
        ADD_FAILURE() << moved << "\nIf the change is meant, run "
                      << testing_support::updateDigestsCommand
                      << " and say why in the commit message.";
}

TEST(ExpectedOutput, DigestsAreSha256) {
    struct Case {
        std::string message, digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the padding spills into a second block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 64 bytes: exactly one block before the padding.
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes(c.message.begin(), c.message.end());
        EXPECT_EQ(testing_support::sha256Hex(bytes), c.digest) << c.message.size() << " bytes";
        // Fed in pieces that straddle the 64-byte blocks, the digest is the same.
        testing_support::Sha256 pieces;
        // Seven does not divide 64, so the tenth piece starts at byte 63 and crosses the block
        // boundary in a longer message. For the 64-byte message the min cuts that piece to 1 byte,
        // and the empty message makes no update call at all.
        for (std::size_t at = 0; at < bytes.size(); at += 7)
            pieces.update(
                std::span(bytes).subspan(at, std::min<std::size_t>(7, bytes.size() - at)));
        EXPECT_EQ(pieces.hex(), c.digest) << c.message.size() << " bytes in pieces";
    }
}

TEST(ExpectedOutput, AComparisonNamesEachDigestThatMovedAppearedOrWentMissing) {
    const std::vector<Digest> table = {
        {"data.palette", "aa"}, {"data.tiles", "bb"}, {"data.font", "cc"}, {"run.audio.wav", "dd"}};
    const std::vector<Digest> build = {
        {"data.palette", "aa"}, {"data.tiles", "b0"}, {"data.song", "ee"}, {"run.audio.wav", "d0"}};
    // The prefix keeps run.audio.wav out of the result although its digests differ (dd against
    // d0). data.palette is equal in both lists and so yields no line.
    const std::vector<std::string> moved = testing_support::movedDigests(table, build, "data.");
    ASSERT_EQ(moved.size(), 3u);
    // The order is part of what is checked: first the build's entries that differ or are new, in
    // build order, then the table entries the build lacks. That puts data.song before data.font.
    EXPECT_EQ(moved[0], "data.tiles moved: the table has bb, this build makes b0");
    EXPECT_EQ(moved[1], "data.song is not in the table (this build: ee)");
    EXPECT_EQ(moved[2], "data.font is in the table but this build makes no such output");
}

}  // namespace
