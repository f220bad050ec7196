// The mesh generator and the preview tool run as programs: the generator
// makes the same bytes as the build did, and bad input gets one line on
// stderr, a non-zero exit and leaves earlier output alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::runProgram;

const std::string meshgen = std::string(VORLA_BUILD_DIR) + "/tools/meshgen/vorla-meshgen";
const std::string meshpreview =
    std::string(VORLA_BUILD_DIR) + "/tools/meshpreview/vorla-meshpreview";

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that can't
// be opened reads as an empty string.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expectOneLine(const std::string& message, const std::string& has) {
    // The first newline must also be the last character, which rules out a second line. An empty
    // message gets past this check, as npos equals size() - 1 wrapped round, but fails the next
    // one because the expected text is not empty.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    EXPECT_NE(message.find(has), std::string::npos) << message;
}

TEST(MeshgenTool, MakesTheSameBytesAsTheBuildDid) {
    const std::filesystem::path dir = testing_support::freshOutputDir("meshgen");
    const auto result = runProgram(meshgen, {(dir / "mesh_tables.cpp").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(read(dir / "mesh_tables.cpp"),
              read(std::filesystem::path(VORLA_BUILD_DIR) / "generated/mesh_tables.cpp"));
    // No partial file may remain beside the finished one after a successful run.
    EXPECT_FALSE(std::filesystem::exists(dir / "mesh_tables.cpp.part"));
}

TEST(MeshgenTool, BadArgumentsGiveOneLineAndKeepEarlierOutput) {
    const std::filesystem::path dir = testing_support::freshOutputDir("meshgen-bad");
    const auto earlier = dir / "mesh_tables.cpp";
    { std::ofstream(earlier) << "earlier output\n"; }
    std::filesystem::create_directories(dir / "taken");
    struct Case {
        std::vector<std::string> arguments;
        std::string messageHas;
    };
    // The second case names the existing file first, so a program that opened its output before
    // counting its arguments would destroy it.
    const Case cases[] = {
        {{}, "usage"},
        {{earlier.string(), "extra"}, "usage"},
        {{(dir / "missing/mesh_tables.cpp").string()}, "missing/mesh_tables.cpp"},
        {{(dir / "taken").string()}, "taken"},  // a folder stands where the file should go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messageHas);
        const auto result = runProgram(meshgen, c.arguments);
        EXPECT_NE(result.exitCode, 0);
        expectOneLine(result.err, c.messageHas);
        // Checked after each case, so the trace names the run that did the damage. A deleted file
        // fails too, since it reads as empty.
        EXPECT_EQ(read(earlier), "earlier output\n");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
        EXPECT_FALSE(std::filesystem::exists(dir / "taken.part"));
    }
}

TEST(MeshpreviewTool, NeedsAnExistingFolder) {
    const std::filesystem::path dir = testing_support::freshOutputDir("meshpreview-bad");
    for (const auto& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{(dir / "missing").string()}}) {
        const auto result = runProgram(meshpreview, arguments);
        EXPECT_NE(result.exitCode, 0);
        // No argument must bring up the usage line, while a folder that doesn't exist must be
        // named in the message.
        expectOneLine(result.err, arguments.empty() ? "usage" : "missing");
    }
}

}  // namespace
