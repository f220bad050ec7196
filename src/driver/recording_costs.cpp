// The scenes' recording costs, as measured: each scene recorded alone in one
// process (--start N --until the next scene, --jobs 1), its processor time less
// that of the set-up, over its refreshes. The greetings object costs the most,
// the title and the second tunnel the least.
#include "driver/recording_costs.h"

#include "driver/moment.h"

namespace driver {

namespace {
constexpr std::array<double, sceneCount> msPerRefresh = {
    0.80,  // title
    1.37,  // greetings
    1.00,  // first tunnel
    1.04,  // twin objects
    0.70,  // second tunnel
    0.93,  // final
};
}  // namespace

std::uint64_t firstRefreshOfScene(int n) {
    const SongMoment start = scene(n).firstAt;
    // A scene begins on the refresh after the pass that hears its first point.
    return n > 1 ? firstRefreshOfRow(start.position, start.row) + 1 : 0;
}

std::array<SceneRecordingCost, sceneCount> sceneRecordingCosts() {
    std::array<SceneRecordingCost, sceneCount> costs{};
    for (int n = 1; n <= sceneCount; ++n)
        costs[static_cast<std::size_t>(n - 1)] = {firstRefreshOfScene(n),
                                                  msPerRefresh[static_cast<std::size_t>(n - 1)]};
    return costs;
}

}  // namespace driver
