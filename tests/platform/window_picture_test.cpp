// What the live window shows is the picture the demo drew: the window sends
// only the rows that changed since the last refresh, and a row it missed
// would stay on screen as a stale strip. The test stops the picture with
// Space, reads the window's pixels back from the X server (xwd) and compares
// them with the screenshot the window saves with F12 from its own copy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/offline/child_process.h"
#include "support/png_files.h"
#include "support/run_program.h"
#include "support/virtual_display.h"

namespace {

using testing_support::RgbImage;
using testing_support::VirtualDisplay;

// An X window dump of 32-bit true-colour pixels, as RGB; empty if it is not one.
RgbImage readXwd(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    const auto field = [&file](std::size_t k) {  // header fields are big-endian words
        const std::size_t at = 4 * k;
        if (at + 4 > file.size()) return std::uint32_t{0};
        return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
               std::uint32_t{file[at + 2]} << 8 | file[at + 3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5);
    const std::uint32_t lsbFirst = field(7) == 0, bitsPerPixel = field(11);
    const std::uint32_t bytesPerLine = field(12), colours = field(19);
    const std::size_t start = std::size_t{headerSize} + 12 * std::size_t{colours};
    RgbImage image;
    if (bitsPerPixel != 32 || start + std::size_t{bytesPerLine} * height > file.size())
        return image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &file[start + std::size_t{y} * bytesPerLine + 4 * x];
            // 0x00RRGGBB in the dump's byte order.
            const std::uint8_t r = lsbFirst ? p[2] : p[1];
            const std::uint8_t g = lsbFirst ? p[1] : p[2];
            const std::uint8_t b = lsbFirst ? p[0] : p[3];
            image.rgb.insert(image.rgb.end(), {r, g, b});
        }
    }
    return image;
}

// The first file in dir whose name ends with suffix, waiting up to ten seconds for one.
std::string awaitFile(const std::string& dir, const std::string& suffix) {
    for (int tries = 0; tries < 100; ++tries) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().string().ends_with(suffix)) return entry.path().string();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

TEST(LiveWindowPicture, TheWindowShowsEveryRowOfThePictureItDrew) {
    VirtualDisplay display;
    const std::string xwd = platform::findProgram("xwd");
    const std::string missing = !display.available() ? display.why()
                                : xwd.empty()        ? "needs xwd (Debian package x11-apps)"
                                                     : "";
    if (!missing.empty()) {
        if (VirtualDisplay::required()) FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    const std::string dir = testing_support::freshOutputDir("window-picture");
    // The greetings object turns over a still background: most refreshes
    // change some rows and leave others as they were.
    auto run = testing_support::startVorla({"--no-sound", "--scale", "2", "--start", "2"},
                                           {display.env(), dir, -1});
    const std::string window = display.awaitWindow("^vorla");
    ASSERT_NE(window, "") << run->wait(1).err;
    display.xdotool({"mousemove", "--window", window, "10", "10"});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    display.xdotool({"key", "space"});
    ASSERT_EQ(display.awaitWindow("^vorla - .*paused"), window);
    display.xdotool({"key", "F12"});
    const std::string screenshot = awaitFile(dir, ".png");
    ASSERT_NE(screenshot, "");
    const std::string dump = dir + "/window.xwd";
    const auto dumped = testing_support::runProgram(xwd, {"-silent", "-id", window, "-out", dump},
                                                    {"DISPLAY=" + display.name()});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    display.xdotool({"key", "Escape"});
    EXPECT_EQ(run->wait().exitCode, 0);

    // The screenshot may still be being written as it appears: wait for the whole file.
    RgbImage saved;
    for (int tries = 0; tries < 50 && saved.width == 0; ++tries) {
        saved = testing_support::readPngAsRgb(screenshot);
        if (saved.width == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const RgbImage shown = readXwd(dump);
    ASSERT_EQ(saved.width, 640);
    ASSERT_EQ(saved.height, 400);
    ASSERT_EQ(shown.width, saved.width);
    ASSERT_EQ(shown.height, saved.height);
    int wrongRows = 0;
    for (int y = 0; y < saved.height; ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y) * saved.width * 3;
        if (!std::equal(saved.rgb.begin() + row, saved.rgb.begin() + row + saved.width * 3,
                        shown.rgb.begin() + row) &&
            wrongRows++ < 5) {
            ADD_FAILURE() << "window row " << y << " differs from the picture drawn";
        }
    }
    EXPECT_EQ(wrongRows, 0);
}

}  // namespace
