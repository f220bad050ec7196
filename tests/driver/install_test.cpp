// cmake --install as a user runs it: the program, its desktop entry, its icon
// and a manual page that documents every option --help names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/offline/child_process.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Install, PutsTheProgramItsDesktopEntryIconAndManualPageInTheUsualPlaces) {
    const std::string prefix = testing_support::freshOutputDir("install");
    const auto r = testing_support::runProgram(platform::findProgram("cmake"),
                                               {"--install", VORLA_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const auto version = testing_support::runProgram(prefix + "/bin/vorla", {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("vorla ", 0), 0u) << version.out;

    const std::string desktop = slurp(prefix + "/share/applications/vorla.desktop");
    EXPECT_NE(desktop.find("\nExec=vorla\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=vorla\n"), std::string::npos) << desktop;

    const auto icon =
        testing_support::readPngAsRgb(prefix + "/share/icons/hicolor/64x64/apps/vorla.png");
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);

    // Every option of --help is a term of the manual page (hyphens escaped for roff).
    const std::string page = slurp(prefix + "/share/man/man6/vorla.6");
    const std::string help = testing_support::runProgram(prefix + "/bin/vorla", {"--help"}).out;
    const std::regex option("--[a-z-]+");
    int options = 0;
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
        const std::string escaped = std::regex_replace(it->str(), std::regex("-"), "\\-");
        EXPECT_NE(page.find(escaped), std::string::npos) << it->str();
        ++options;
    }
    EXPECT_GE(options, 10);
    EXPECT_EQ(page.rfind(".\\\"", 0), 0u) << "a roff comment says which tool made it";
    std::filesystem::remove_all(prefix);
}

}  // namespace
