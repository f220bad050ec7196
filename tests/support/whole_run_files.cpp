// Reading the recorded whole run's files.
#include "support/whole_run_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/machine.h"
#include "support/png_files.h"

namespace testing_support {

// An entry's place in the result is its refresh number, so the file's order must be kept. The cut
// at the first comma turns "12,3,40,2" into "3,40,2", and a line without a comma stays whole,
// since npos + 1 is 0.
std::vector<std::string> wholeRunTimeline() {
    std::ifstream in(std::string(VORLA_WHOLE_RUN_DIR) + "/timeline.csv");
    std::vector<std::string> lines;
    std::string line;
    // This read drops the header; without it entry 0 would be the column names and each refresh
    // would be off by one.
    std::getline(in, line);
    while (std::getline(in, line)) lines.push_back(line.substr(line.find(',') + 1));
    return lines;
}

std::vector<std::int16_t> wholeRunMusic() {
    std::ifstream in(std::string(VORLA_WHOLE_RUN_DIR) + "/audio.wav", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::size_t header = 44;
    // A file of 44 bytes or fewer gives no samples, which also keeps the unsigned subtraction from
    // wrapping. An odd last byte is dropped by the division.
    std::vector<std::int16_t> samples(bytes.size() > header ? (bytes.size() - header) / 2 : 0);
    std::copy_n(bytes.data() + header, samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

std::string wholeRunFrame(std::uint64_t k) {
    char name[32];
    // Refresh 12 becomes "/000012.png". Even a 20-digit number needs only 26 bytes with its
    // terminator.
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(k));
    return std::string(VORLA_WHOLE_RUN_DIR).append(name);
}

std::string differenceFromWholeRun(const video::Refresh& info,
                                   const std::vector<std::uint8_t>& pixels,
                                   const video::Palette& palette,
                                   const std::vector<std::int16_t>& music,
                                   const std::vector<std::string>& timeline,
                                   const std::vector<std::int16_t>& wholeMusic) {
    const std::uint64_t k = info.index;
    if (k >= timeline.size()) return "a refresh past the recording's end";
    const std::string point = std::to_string(info.position) + "," + std::to_string(info.row) + "," +
                              std::to_string(info.scene);
    if (point != timeline[k]) return "song point and scene " + point + ", recorded " + timeline[k];
    const IndexedImage png = readIndexedPng(wholeRunFrame(k));
    if (png.indices != pixels) return "the picture";
    for (std::size_t i = 0; i < video::paletteBytes; ++i) {
        // The palette holds 6-bit components and the PNG 8-bit ones, so ours is widened before
        // comparing: 63 must be stored as 255.
        if (png.palette[i] != video::widenComponent(palette[i]))
            return "the palette, from byte " + std::to_string(i);
    }
    // Frames are stereo pairs, so the sample index is twice the frame index.
    const auto from = static_cast<std::size_t>(platform::refreshEndFrame(k)) * 2;
    // This must come before std::equal, which reads music.size() samples from the recording
    // without knowing where it ends.
    if (from + music.size() > wholeMusic.size()) return "music past the recording's end";
    if (!std::equal(music.begin(), music.end(),
                    wholeMusic.begin() + static_cast<std::ptrdiff_t>(from)))
        return "the music";
    return "";
}

}  // namespace testing_support
