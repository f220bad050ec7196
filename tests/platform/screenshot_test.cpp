// F12 in the window: the picture on screen becomes a PNG in the current
// directory at the window's whole scale factor, named by the time it was taken.
#include "platform/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/live.h"
#include "support/media_probe.h"
#include "support/png_files.h"
#include "support/run_program.h"
#include "support/virtual_display.h"

namespace {

// Sets NAME=VALUE settings for its lifetime and puts the old values back after.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const std::vector<std::string>& settings) {
        for (const std::string& setting : settings) {
            // The split is at the first equals sign, so a value may hold more of them; each
            // setting needs at least one.
            const auto equals = setting.find('=');
            const std::string name = setting.substr(0, equals);
            const char* old = std::getenv(name.c_str());
            // The old value is copied into a string before setenv, which may invalidate the
            // pointer getenv gave. The flag tells a variable that was unset from one set to
            // nothing, so that the destructor can remove the former.
            saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
            setenv(name.c_str(), setting.substr(equals + 1).c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& s : saved_) {
            if (s.wasSet) {
                setenv(s.name.c_str(), s.value.c_str(), 1);
            } else {
                unsetenv(s.name.c_str());
            }
        }
    }
    // A copy would put the old values back a second time, at the end of its own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    struct Saved {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(Screenshot, NameSaysTheLocalTimeToTheMillisecond) {
    std::tm local{};
    // Years in std::tm count from 1900 and months from 0, so month 11 comes out as 12 in the name.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 22;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 9;
    // A negative value lets mktime work out whether daylight saving applies. As mktime reads these
    // fields as local time, the expected name holds in whatever time zone the test runs.
    local.tm_isdst = -1;
    const auto t =
        std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(42);
    // The 42 milliseconds are padded to three digits, 042.
    EXPECT_EQ(platform::screenshotName(t), "vorla-20261222-070509-042.png");
}

TEST(Screenshot, F12SavesThePictureShownAtTheWindowsScale) {
    const testing_support::VirtualDisplay x;
    if (!x.available()) {
        // Where a display is required its absence fails the test; elsewhere the test is skipped.
        if (testing_support::VirtualDisplay::required()) FAIL() << x.why();
        GTEST_SKIP() << x.why();
    }
    const std::string dir = testing_support::freshOutputDir("screenshot");
    const auto previous = std::filesystem::current_path();
    // The picture is saved in the current directory, which belongs to the whole process, so the
    // old one is kept to go back to at the end.
    std::filesystem::current_path(dir);
    // Set before the display is opened, so that the window goes to the virtual display. Declared
    // after x, it is undone before x is destroyed.
    const ScopedEnvironment onTheDisplay(x.env());

    video::Block frame{};
    video::Palette palette{};
    for (std::size_t i = 0; i < video::screenBytes; ++i)
        frame[i] = static_cast<std::uint8_t>(i % 7);
    // Only the reds are filled in; green and blue stay 0, so a swapped channel shows up in the
    // comparison below.
    for (std::size_t c = 0; c < 7; ++c)
        palette[3 * c] = static_cast<std::uint8_t>(9 * c);  // reds 0..54
    {
        // The 3 is the scale that the saved picture's size is checked against.
        auto display = platform::makeLiveDisplay({3, false, true});
        ASSERT_EQ(display->open(), "");
        display->refresh(frame, palette, {});
        const std::string window = x.awaitWindow("^vorla");
        ASSERT_NE(window, "");
        x.xdotool({"key", "--window", window, "F12"});
        // The key arrives when the window next looks at its events, as the demo's
        // refreshes do; a minute is the most it waits.
        ::testing::internal::CaptureStderr();
        bool quit = false;
        // 1200 rounds of 50 ms make the minute; the first file to appear, or a request to quit,
        // ends the wait sooner.
        for (int i = 0; i < 1200 && !quit && testing_support::filesIn(dir).empty(); ++i) {
            quit = display->takeViewerInput();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(quit) << "F12 does not end the run";
        display->close();

        const auto files = testing_support::filesIn(dir);
        // Exactly one file: a single key press must not save twice, and files[0] is used from here
        // on.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind("vorla-", 0), 0u) << files[0];
        EXPECT_EQ(said, "vorla: screenshot saved to " + dir + "/" + files[0] + "\n");
        const auto image = testing_support::readPngAsRgb(dir + "/" + files[0]);
        // The size must match before the loop, which finds its place in frame by dividing the
        // image's coordinates by 3.
        ASSERT_EQ(image.width, 3 * video::screenWidth);
        ASSERT_EQ(image.height, 3 * video::screenHeight);
        std::size_t wrong = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Each frame pixel covers a 3 by 3 square: image columns 3, 4 and 5 of the top row
                // all map to frame[1], colour 1, whose red is 9 before widening.
                const std::size_t c =
                    frame[static_cast<std::size_t>(y / 3) * video::screenWidth + x / 3];
                const std::uint8_t* rgb =
                    &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
                // Mismatches are counted and checked once after the loop, so a wrong picture gives
                // one failure rather than one for each pixel.
                wrong +=
                    rgb[0] != video::widenComponent(palette[3 * c]) || rgb[1] != 0 || rgb[2] != 0;
            }
        }
        EXPECT_EQ(wrong, 0u) << "square pixels in the colours shown";
    }
    // The process leaves the folder before it is removed, so that later tests don't start in a
    // directory that is gone.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace
