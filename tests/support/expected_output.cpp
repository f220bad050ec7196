// Computing, reading and comparing the expected-output digests.
#include "support/expected_output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <span>
#include <sstream>

#include "data/font.h"
#include "data/icon.h"
#include "data/meshes.h"
#include "data/palette.h"
#include "data/song.h"
#include "data/textures.h"
#include "support/png_files.h"
#include "support/sha256.h"

namespace testing_support {

namespace {

// The names the scenes go by in the table, 1-based as in timeline.csv.
constexpr std::array<const char*, 6> sceneNames = {
    "1-title", "2-greetings", "3-first-tunnel", "4-twin-objects", "5-second-tunnel", "6-final"};

// ok reports whether the file could be opened, which tells an empty file from a missing one: both
// give an empty vector.
std::vector<std::uint8_t> readBytes(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Pads the number to six digits, so frame 42 in dir becomes dir/000042.png.
std::string frameName(const std::string& dir, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.png", frame);
    return dir + name;
}

// The digest of the frames listed, in order; error names the first unreadable one.
std::string framesDigest(const std::string& dir, const std::vector<long>& frames,
                         std::string& error) {
    Sha256 digest;
    // One running digest takes in all the frames, so their order matters as much as their content.
    // An empty list raises no error and gives the digest of no bytes.
    for (long frame : frames) {
        const IndexedImage image = readIndexedPng(frameName(dir, frame));
        // An image without indices is how a failed read shows; the digest so far is dropped and an
        // empty string returned.
        if (image.indices.empty()) {
            error = "cannot read " + frameName(dir, frame) + " as a palette image";
            return "";
        }
        digest.update(image.indices);
        digest.update(image.palette);
    }
    return digest.hex();
}

}  // namespace

std::string expectedDigestsPath() {
    return std::string(VORLA_SOURCE_DIR) + "/tests/expected_digests.txt";
}

std::vector<Digest> generatedDataDigests() {
    const std::span<const std::uint8_t> font(data::fontBitmap);
    // The entries are joined end to end, so a single digest covers the whole greetings table.
    std::vector<std::uint8_t> greetings;
    for (const auto& entry : data::greetingsTable)
        greetings.insert(greetings.end(), entry.begin(), entry.end());
    std::vector<Digest> out = {
        {"data.song", sha256Hex(data::songData)},
        {"data.palette", sha256Hex(data::basePalette)},
        {"data.tiles", sha256Hex(data::textureTiles)},
        {"data.font", sha256Hex(font)},
        {"data.greetings", sha256Hex(greetings)},
        {"data.icon", sha256Hex(data::iconPixels)},
    };
    // These names become part of the keys in the committed table. Renaming one makes movedDigests
    // report two lines, the new name as not in the table and the old one as no longer made.
    const std::pair<const char*, std::span<const std::uint8_t>> meshTables[] = {
        {"greetRimVerts", data::greetRimVerts},     {"greetRimFaces", data::greetRimFaces},
        {"greetPegVerts", data::greetPegVerts},     {"greetPegFaces", data::greetPegFaces},
        {"greetPlateVerts", data::greetPlateVerts}, {"greetPlateFaces", data::greetPlateFaces},
        {"greetCapVerts", data::greetCapVerts},     {"greetCapFaces", data::greetCapFaces},
        {"greetHubVerts", data::greetHubVerts},     {"greetHubFaces", data::greetHubFaces},
        {"greetCoilVerts1", data::greetCoilVerts1}, {"greetCoilFaces", data::greetCoilFaces},
        {"greetCoilVerts2", data::greetCoilVerts2}, {"greetCoilVerts3", data::greetCoilVerts3},
        {"finalBarVerts", data::finalBarVerts},     {"finalBarFaces", data::finalBarFaces},
        {"finalPostVerts", data::finalPostVerts},   {"finalPostFaces", data::finalPostFaces},
        {"finalBraceVerts", data::finalBraceVerts}, {"finalBraceFaces", data::finalBraceFaces},
        {"finalPanelVerts", data::finalPanelVerts}, {"finalPanelFaces", data::finalPanelFaces},
        {"finalCrossVerts", data::finalCrossVerts}, {"finalCrossFaces", data::finalCrossFaces},
        {"finalAxleVerts", data::finalAxleVerts},   {"finalAxleFaces", data::finalAxleFaces},
        {"finalEndVerts", data::finalEndVerts},     {"finalEndFaces", data::finalEndFaces},
        {"twinKnotVerts", data::twinKnotVerts},     {"twinKnotFaces", data::twinKnotFaces},
        {"twinSphereVerts", data::twinSphereVerts}, {"twinSphereFaces", data::twinSphereFaces},
    };
    for (const auto& [name, bytes] : meshTables)
        out.push_back({std::string("data.mesh.") + name, sha256Hex(bytes)});
    return out;
}

std::vector<Digest> recordedRunDigests(const std::string& dir, std::string& error) {
    // Must start empty, because the later steps store a message only while error is still empty.
    error.clear();
    bool ok = false;
    const std::vector<std::uint8_t> timeline = readBytes(dir + "/timeline.csv", ok);
    // Without the timeline it is unknown which frames belong to which scene, so nothing else is
    // tried.
    if (!ok) {
        error = "cannot read " + dir + "/timeline.csv";
        return {};
    }
    // Each scene's frames, from the timeline's frame,position,row,scene lines.
    std::map<int, std::vector<long>> framesOf;
    std::istringstream lines(std::string(timeline.begin(), timeline.end()));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        long frame = 0;
        int position = 0, row = 0, scene = 0;
        // A line such as 120,4,17,2 files frame 120 under scene 2. Lines that don't yield all four
        // numbers are skipped.
        if (std::sscanf(line.c_str(), "%ld,%d,%d,%d", &frame, &position, &row, &scene) == 4)
            framesOf[scene].push_back(frame);
    }
    // The scenes are decoded side by side: six thousand frames take a while in one thread.
    std::vector<std::future<std::string>> digests;
    std::vector<std::string> errors(sceneNames.size());
    for (std::size_t s = 0; s < sceneNames.size(); ++s) {
        // s is copied into the task because the loop goes on changing it. Each task writes its
        // message to its own slot of errors, which was given its full size beforehand so that no
        // slot moves.
        digests.push_back(std::async(std::launch::async, [&, s] {
            return framesDigest(dir, framesOf[static_cast<int>(s) + 1], errors[s]);
        }));
    }
    std::vector<Digest> out;
    // Collecting in scene order, with get waiting for each task, keeps both the order of the table
    // and the choice of the reported error independent of which thread finishes first.
    for (std::size_t s = 0; s < sceneNames.size(); ++s) {
        out.push_back({std::string("frames.") + sceneNames[s], digests[s].get()});
        if (error.empty()) error = errors[s];
    }
    out.push_back({"run.timeline.csv", sha256Hex(timeline)});
    const std::vector<std::uint8_t> audio = readBytes(dir + "/audio.wav", ok);
    // An earlier error is kept. The audio digest is added even after a failed read, so a caller
    // has to look at error before using the list.
    if (!ok && error.empty()) error = "cannot read " + dir + "/audio.wav";
    out.push_back({"run.audio.wav", sha256Hex(audio)});
    return out;
}

std::vector<Digest> readDigestTable(const std::string& path) {
    std::ifstream in(path);
    std::vector<Digest> out;
    std::string line;
    while (std::getline(in, line)) {
        // Only a wholly empty line or a # in the first column is skipped here.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Digest d;
        // Fields are split at any run of blanks, so the column padding has no effect. A line with
        // a name but no value is dropped.
        if (fields >> d.name >> d.value) out.push_back(d);
    }
    return out;
}

std::string writeDigestTable(const std::string& path, const std::vector<Digest>& digests) {
    // The table is written beside its final place and renamed at the end, so a failed write leaves
    // the old table as it was.
    const std::string temporary = path + ".part";
    {
        // The stream lives in a block of its own, which closes the file before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << "# The expected output: SHA-256 of the generated data and of a recorded run\n"
               "# (frames as palette indices + palette per scene, timeline.csv, audio.wav).\n"
               "# Made by: "
            << updateDigestsCommand
            << "\n"
               "# A change that moves any of these updates this file in the same commit and\n"
               "# says why in its message.\n";
        // Lines the values up two blanks after the longest name: if that has 20 characters, a name
        // of 12 is followed by 10 blanks.
        std::size_t width = 0;
        for (const Digest& d : digests) width = std::max(width, d.name.size());
        for (const Digest& d : digests)
            out << d.name << std::string(width + 2 - d.name.size(), ' ') << d.value << '\n';
        // Pushes buffered text out now, so that a full disk, for example, shows in the stream's
        // state at the check below.
        out.flush();
        if (!out) return "cannot write " + temporary;
    }
    std::error_code ec;
    // The error_code form reports failure through ec instead of throwing, which lets it be
    // returned as a message.
    std::filesystem::rename(temporary, path, ec);
    if (ec) return "cannot write " + path + ": " + ec.message();
    return "";
}

std::vector<std::string> movedDigests(const std::vector<Digest>& expected,
                                      const std::vector<Digest>& actual,
                                      const std::string& prefix) {
    // Sorted by name, so the leftovers at the end are reported in name order. If expected repeats
    // a name, its last value counts.
    std::map<std::string, std::string> table;
    for (const Digest& d : expected) table[d.name] = d.value;
    std::vector<std::string> moved;
    for (const Digest& d : actual) {
        // rfind with position 0 can match only at the start, which makes it a prefix test; an
        // empty prefix accepts every name.
        if (d.name.rfind(prefix, 0) != 0) continue;
        const auto found = table.find(d.name);
        if (found == table.end()) {
            moved.push_back(d.name + " is not in the table (this build: " + d.value + ")");
        } else if (found->second != d.value) {
            moved.push_back(d.name + " moved: the table has " + found->second +
                            ", this build makes " + d.value);
        }
        // Names that were met are taken out, so what remains is what actual lacks.
        if (found != table.end()) table.erase(found);
    }
    for (const auto& [name, value] : table) {
        // The prefix is tested again so that checking one group, such as data., does not report
        // the frames and run entries as lacking.
        if (name.rfind(prefix, 0) == 0)
            moved.push_back(name + " is in the table but this build makes no such output");
    }
    return moved;
}

}  // namespace testing_support
