// Per-scene pass costs, kept in storage reserved up front so that measuring
// adds no allocation to a pass.
#include "driver/frame_stats.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "driver/scene_table.h"
#include "platform/machine.h"

namespace driver {

namespace {

using Clock = std::chrono::steady_clock;

// A minute of 70 Hz passes per scene; a longer scene only costs a reallocation.
constexpr std::size_t reservedPasses = 4096;

struct SceneStats {
    std::uint64_t frames = 0;
    std::uint64_t missed = 0;
    std::vector<double> costs;  // milliseconds per pass
};

bool statsEnabled = false;
std::array<SceneStats, sceneCount + 1> scenes;  // index 0: before the first scene
Clock::time_point lastReturn;
int sceneAtReturn = -1;  // none yet

SceneStats& statsOf(int scene) {
    return scenes[static_cast<std::size_t>(std::clamp(scene, 0, sceneCount))];
}

const char* sceneName(int n) {
    return n >= 1 && n <= sceneCount ? scene(n).name : "set-up";
}

}  // namespace

void enableFrameStats() {
    for (SceneStats& s : scenes) s.costs.reserve(reservedPasses);
    statsEnabled = true;
}

void statsPassEnded(int scene) {
    if (!statsEnabled) return;
    // A pass that began in another scene holds the new scene's set-up, not a frame.
    if (sceneAtReturn != scene) return;
    SceneStats& s = statsOf(scene);
    s.costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - lastReturn).count());
}

void statsFrameShown(const video::Refresh& shown) {
    if (!statsEnabled) return;
    SceneStats& s = statsOf(shown.scene);
    ++s.frames;
    s.missed += shown.delta > 0 ? shown.delta - 1u : 0u;
    sceneAtReturn = shown.scene;
    lastReturn = Clock::now();
}

void printFrameStats(std::FILE* out, int firstScene) {
    if (!statsEnabled) return;
    const double periodMs = 1000.0 * static_cast<double>(platform::dotsPerRefresh) /
                            static_cast<double>(platform::dotClockHz);
    std::fprintf(out, "vorla: %-16s %7s %7s %10s %9s   refresh period %.2f ms\n", "scene", "frames",
                 "missed", "median ms", "worst ms", periodMs);
    for (int scene = std::max(firstScene, 1); scene <= sceneCount; ++scene) {
        SceneStats& s = statsOf(scene);
        if (s.frames == 0) continue;
        double median = 0, worst = 0;
        if (!s.costs.empty()) {
            std::vector<double> sorted = s.costs;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t n = sorted.size();
            median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
            worst = sorted.back();
        }
        std::fprintf(out, "vorla: %d %-14s %7llu %7llu %10.2f %9.2f\n", scene, sceneName(scene),
                     static_cast<unsigned long long>(s.frames),
                     static_cast<unsigned long long>(s.missed), median, worst);
    }
    std::fflush(out);
}

}  // namespace driver
