// The recorded run must be what the committed digest table says, scene by
// scene: frames (as pixels, not PNG bytes), the timeline and the music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_output.h"

namespace {

TEST(ExpectedOutput, RecordedRunMatchesTheCommittedDigests) {
    const std::vector<testing_support::Digest> table =
        testing_support::readDigestTable(testing_support::expectedDigestsPath());
    ASSERT_FALSE(table.empty()) << "no digests in " << testing_support::expectedDigestsPath();
    std::string error;
    const std::vector<testing_support::Digest> run =
        testing_support::recordedRunDigests(VORLA_WHOLE_RUN_DIR, error);
    ASSERT_EQ(error, "");
    for (const std::string prefix : {"frames.", "run."}) {
        for (const std::string& moved : testing_support::movedDigests(table, run, prefix))
            ADD_FAILURE() << moved << "\nIf the change is meant, run "
                          << testing_support::updateDigestsCommand
                          << " and say why in the commit message.";
    }
}

}  // namespace
