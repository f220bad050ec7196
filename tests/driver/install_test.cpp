// cmake --install as a user runs it: the program, its desktop entry and
// metainfo, its icons, a manual page that documents every option --help names,
// the licence and credits; and the uninstall target taking all of it away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/offline/child_process.h"
#include "support/png_files.h"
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

    const auto version =
        testing_support::runProgram(prefix + "/" VORLA_INSTALL_BINDIR "/vorla", {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("vorla ", 0), 0u) << version.out;

    const std::string desktop = slurp(prefix + "/share/applications/vorla.desktop");
    EXPECT_NE(desktop.find("\nExec=vorla\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=vorla\n"), std::string::npos) << desktop;

    // One icon per size of the theme, each with an alpha channel (PNG colour type 6).
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::string path = prefix + "/share/icons/hicolor/" + dim + "/apps/vorla.png";
        const auto icon = testing_support::readPngAsRgb(path);
        EXPECT_EQ(icon.width, size) << path;
        EXPECT_EQ(icon.height, size) << path;
        constexpr std::size_t colourTypeAt = 25, rgba = 6;
        const std::string png = slurp(path);
        ASSERT_GT(png.size(), colourTypeAt) << path;
        EXPECT_EQ(static_cast<unsigned char>(png[colourTypeAt]), rgba) << path;
    }

    const std::string metainfo =
        slurp(prefix + "/share/metainfo/" VORLA_APPSTREAM_ID ".metainfo.xml");
    EXPECT_NE(metainfo.find("<release version=\"" VORLA_PROJECT_VERSION "\""), std::string::npos)
        << metainfo;
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">vorla.desktop</launchable>"),
              std::string::npos);
    for (const char* file : {"LICENSE", "CREDITS"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/doc/vorla/" + file)) << file;

    // Every option of --help is a term of the manual page (hyphens escaped for roff).
    const std::string page = slurp(prefix + "/share/man/man6/vorla.6");
    const std::string help =
        testing_support::runProgram(prefix + "/" VORLA_INSTALL_BINDIR "/vorla", {"--help"}).out;
    const std::regex option("--[a-z-]+");
    int options = 0;
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
        const std::string escaped = std::regex_replace(it->str(), std::regex("-"), "\\-");
        EXPECT_NE(page.find(escaped), std::string::npos) << it->str();
        ++options;
    }
    EXPECT_GE(options, 10);
    EXPECT_EQ(page.rfind(".\\\"", 0), 0u) << "a roff comment says which tool made it";
    for (const char* section :
         {"KEYS", "OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
    EXPECT_NE(page.find("\n.IP \\(bu 2\nEscape ends it\n"), std::string::npos)
        << "the keys of --help are the KEYS section's";
    EXPECT_NE(page.find("\"vorla " VORLA_PROJECT_VERSION "\""), std::string::npos);

    // The uninstall target removes every file the install put there.
    const auto un = testing_support::runProgram(
        platform::findProgram("cmake"), {"--build", VORLA_BUILD_DIR, "--target", "uninstall"});
    ASSERT_EQ(un.exitCode, 0) << un.out << un.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix))
        if (!entry.is_directory()) left.push_back(entry.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
    std::filesystem::remove_all(prefix);
}

}  // namespace
