// vorla-write-digests RUN_DIR TABLE: writes the expected-output digest table
// from the data linked into this build and from a run recorded into RUN_DIR.
#include <cstdio>
#include <string>
#include <vector>

#include "support/expected_output.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorla-write-digests RUN_DIR TABLE\n");
        return 2;
    }
    std::string error;
    std::vector<testing_support::Digest> digests = testing_support::generatedDataDigests();
    const std::vector<testing_support::Digest> run =
        testing_support::recordedRunDigests(argv[1], error);
    if (!error.empty()) {
        std::fprintf(stderr, "vorla-write-digests: %s\n", error.c_str());
        return 1;
    }
    digests.insert(digests.end(), run.begin(), run.end());
    error = testing_support::writeDigestTable(argv[2], digests);
    if (!error.empty()) {
        std::fprintf(stderr, "vorla-write-digests: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %zu digests to %s\n", digests.size(), argv[2]);
    return 0;
}
