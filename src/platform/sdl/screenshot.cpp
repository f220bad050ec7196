// Screenshot names and files; the PNG itself is written by png_file.
#include "platform/sdl/screenshot.h"

#include <ctime>

#include "platform/offline/png_file.h"

namespace platform {

std::string screenshotName(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(t);
    const auto millis = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[64];
    std::snprintf(name, sizeof name, "vorla-%s-%03d.png", stamp, static_cast<int>(millis));
    return name;
}

std::string saveScreenshot(const std::string& dir, std::chrono::system_clock::time_point t,
                           const video::Block& frame, const video::Palette& palette, int scale,
                           std::string& error) {
    const std::string path =
        (dir.empty() || dir.back() == '/' ? dir : dir + "/") + screenshotName(t);
    error = writeScaledPng(path, frame, palette, scale);
    return error.empty() ? path : "";
}

}  // namespace platform
