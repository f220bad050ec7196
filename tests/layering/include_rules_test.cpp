// The layering the folders stand for, enforced: every #include "folder/..." in
// src/ must be an edge the table below allows, only the part of platform/ that
// links one of the machine's libraries (SDL, libX11, libxmp, libpng,
// libdeflate) may include it, and platform/ itself sees nothing of the system
// but the picture formats. The tests, benchmarks and generators reach the machine only through
// the platform's headers, and each of their includes names one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// One allowed edge: files whose path (below src/) starts with `from` may include
// headers whose path starts with `to`.
struct Edge {
    const char* from;
    const char* to;
};

// Every folder may include its own files.
const Edge allowedEdges[] = {
    {"data/", "video/formats.h"},
    // The driver sets everything up and runs the scenes in order.
    {"driver/", "data/"},
    {"driver/", "effects/"},
    // The window's I key opens the inspector through the program entry.
    {"driver/main.cpp", "inspect/"},
    {"driver/", "music/"},
    {"driver/", "render3d/"},
    {"driver/", "scenes/"},
    {"driver/", "video/"},
    // Of the platform the driver sees only the machine it picks at program entry,
    // the refresh period for statistics and for seeks by seconds, and the file writer.
    {"driver/main.cpp", "platform/"},
    {"driver/frame_stats.cpp", "platform/machine.h"},
    // The song export writes its file as every other file is written.
    {"driver/song_export.cpp", "platform/output_file.h"},
    {"driver/seek.cpp", "platform/machine.h"},
    // The driver opens and closes the machine's services.
    {"driver/services.cpp", "platform/machine.h"},
    {"effects/", "common/"},
    // The inspector reads what the renderers, the lookup effects and the display
    // leave behind, makes the twin scene's overlap mask with the scene's rule, and
    // tells the scenes' cues from their rules.
    {"inspect/", "data/palette.h"},
    {"inspect/", "effects/"},
    {"inspect/", "render3d/"},
    {"inspect/", "scenes/lookup_scene_rules.h"},
    {"inspect/", "scenes/object_scene_rules.h"},
    {"inspect/", "video/"},
    {"effects/", "data/"},
    {"effects/", "video/"},
    {"meshes/", "common/"},
    {"meshes/", "data/"},
    {"meshes/", "render3d/"},
    // The music kit stands on the platform's module player, sound device and clock.
    {"music/", "platform/"},
    {"platform/", "video/formats.h"},
    // The page's inspector panel reads the capture through exports of its own.
    {"platform/web/inspector.cpp", "inspect/"},
    {"render3d/", "common/"},
    {"render3d/", "video/"},
    {"scenes/", "common/"},
    {"scenes/", "data/"},
    {"scenes/", "driver/frame_clock.h"},
    {"scenes/", "effects/"},
    {"scenes/", "meshes/"},
    {"scenes/", "music/"},
    {"scenes/", "render3d/"},
    {"scenes/", "text/"},
    {"scenes/", "video/"},
    {"text/", "common/"},
    {"text/", "data/"},
    {"text/", "video/"},
    // The display: the machine's services.
    {"video/", "platform/machine.h"},
};

// Inside platform/: the top holds the contract and what every machine shares;
// each machine has a folder of its own and may use the top and its own folder.
// The top uses no machine, and a machine another machine's files only by an
// edge below.
const char* const machineFolders[] = {"platform/sdl/", "platform/offline/", "platform/web/"};

const Edge crossMachineEdges[] = {
    // The page cannot run ffmpeg: it provides the video export's factory as a refusal.
    {"platform/web/video_sink.cpp", "platform/offline/video_sink.h"},
};

// Libraries of the machine: only platform/ may include them, and each only
// the part of it that links the library, so that a build leaving out a machine
// (the page has no SDL window) needs none of that machine's libraries.
struct MachineLibrary {
    const char* header;
    const char* usedBy;  // the folder or file below src/ that may include it
};
const MachineLibrary machineLibraries[] = {
    {"SDL", "platform/sdl/"},
    {"X11/", "platform/sdl/display_lost.cpp"},  // a lost X server ends the run in our words
    {"png.h", "platform/sdl/screenshot.cpp"},   // F12's screenshots
    {"pngconf.h", "platform/sdl/screenshot.cpp"},
    {"libdeflate.h", "platform/offline/png_file.cpp"},  // the recorder's frames
    {"xmp.h", "platform/module_player.cpp"},
    {"emscripten", "platform/web/"},
};

// Outside src/, the one library of the machine's that code may use: the PNG files
// of the tests' support code (reading the demo's output) and of the generators
// (their previews and icons). Everything else reaches the machine through the
// platform's own headers.
const MachineLibrary librariesOutsideSrc[] = {
    {"png.h", "tests/support/png_files.cpp"},
    {"png.h", "tools/common/png_write.cpp"},
};

const std::string repoDir = std::string(VORLA_SOURCE_DIR) + "/";
const std::string srcDir = repoDir + "src/";

struct Include {
    std::string file;  // below src/
    int line;
    std::string target;  // as written between the quotes or angle brackets
    bool angled;
};

// Every #include in the C++ files below base + tree, with file named below base.
std::vector<Include> includesIn(const std::string& base, const std::string& tree) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base + tree)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string file = entry.path().string().substr(base.size());
        std::ifstream in(entry.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (std::regex_search(text, m, include))
                out.push_back({file, line, m[2].str(), m[1].str() == "<"});
        }
    }
    return out;
}

std::vector<Include> includesInSrc() {
    return includesIn(srcDir, "");
}

// The tests, the benchmarks and the generators, named from the repository's top.
std::vector<Include> includesOutsideSrc() {
    std::vector<Include> out;
    for (const char* tree : {"tests/", "bench/", "tools/"}) {
        const std::vector<Include> found = includesIn(repoDir, tree);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find('/') + 1);
}

TEST(IncludeRules, EveryIncludeOfAnotherFolderIsAnAllowedEdge) {
    const std::vector<Include> includes = includesInSrc();
    ASSERT_GT(includes.size(), 100u) << "no sources found under " << srcDir;
    for (const Include& i : includes) {
        if (i.angled || i.target.find('/') == std::string::npos) continue;
        if (folderOf(i.target) == folderOf(i.file)) continue;
        bool allowed = false;
        for (const Edge& e : allowedEdges)
            allowed = allowed || (startsWith(i.file, e.from) && startsWith(i.target, e.to));
        EXPECT_TRUE(allowed) << "src/" << i.file << ":" << i.line << " includes \"" << i.target
                             << "\": no rule lets " << folderOf(i.file) << " include it";
    }
}

std::string machineOf(const std::string& path) {
    for (const char* folder : machineFolders)
        if (startsWith(path, folder)) return folder;
    return "";
}

TEST(IncludeRules, EachMachineUsesTheTopOfThePlatformAndItsOwnFolder) {
    for (const Include& i : includesInSrc()) {
        if (i.angled || !startsWith(i.file, "platform/") || !startsWith(i.target, "platform/"))
            continue;
        const std::string target = machineOf(i.target);
        if (target.empty() || target == machineOf(i.file)) continue;
        bool allowed = false;
        for (const Edge& e : crossMachineEdges)
            allowed = allowed || (startsWith(i.file, e.from) && startsWith(i.target, e.to));
        EXPECT_TRUE(allowed) << "src/" << i.file << ":" << i.line << " includes \"" << i.target
                             << "\": "
                             << (machineOf(i.file).empty() ? "the top of platform/"
                                                           : machineOf(i.file))
                             << " may not use " << target;
    }
}

TEST(IncludeRules, EachMachineLibraryIsIncludedOnlyWhereItIsLinked) {
    for (const Include& i : includesInSrc()) {
        if (!i.angled) continue;
        for (const MachineLibrary& library : machineLibraries)
            EXPECT_TRUE(!startsWith(i.target, library.header) || startsWith(i.file, library.usedBy))
                << "src/" << i.file << ":" << i.line << " includes <" << i.target << ">: only src/"
                << library.usedBy << " may";
    }
}

TEST(IncludeRules, TestsBenchmarksAndToolsReachTheMachineThroughThePlatformOnly) {
    const std::vector<Include> includes = includesOutsideSrc();
    ASSERT_GT(includes.size(), 100u) << "no sources found under " << repoDir;
    for (const Include& i : includes) {
        if (!i.angled) continue;
        for (const MachineLibrary& library : machineLibraries) {
            if (!startsWith(i.target, library.header)) continue;
            bool allowed = false;
            for (const MachineLibrary& outside : librariesOutsideSrc)
                allowed =
                    allowed || (startsWith(i.target, outside.header) && i.file == outside.usedBy);
            EXPECT_TRUE(allowed) << i.file << ":" << i.line << " includes <" << i.target
                                 << ">: outside src/ only the PNG files of tests/support/ and "
                                    "tools/common/ may use a library of the machine's";
        }
    }
}

TEST(IncludeRules, EveryIncludeOutsideSrcNamesOneFile) {
    // Tests and benchmarks search tests/ and src/, the generators the repository's top
    // and src/, and all of them their own folder: a name found in two of them (a test
    // header "effects/..." beside src/effects/) would be read as the wrong one.
    namespace fs = std::filesystem;
    for (const Include& i : includesOutsideSrc()) {
        if (i.angled) continue;
        const std::string own = fs::path(repoDir + i.file).parent_path().string() + "/";
        const std::string first = startsWith(i.file, "tools/") ? repoDir : repoDir + "tests/";
        std::vector<std::string> roots = {first, srcDir};
        if (own != first) roots.push_back(own);
        int found = 0;
        for (const std::string& root : roots) found += fs::exists(root + i.target) ? 1 : 0;
        EXPECT_EQ(found, 1) << i.file << ":" << i.line << " includes \"" << i.target
                            << "\": " << (found == 0 ? "no such file" : "two files of that name");
    }
}

TEST(IncludeRules, EveryIncludeOfOurOwnNamesAFolder) {
    // A bare "name.h" would be found beside the file and hide the edge from the rules.
    for (const Include& i : includesInSrc()) {
        EXPECT_TRUE(i.angled || i.target.find('/') != std::string::npos)
            << "src/" << i.file << ":" << i.line << " includes \"" << i.target
            << "\" without its folder";
    }
}

}  // namespace
