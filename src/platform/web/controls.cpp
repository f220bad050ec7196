// The run's controls for the page's script: moving to any refresh, stepping,
// and reading where the run is and where its scenes and cues lie. Exported
// from the module (call them as Module._name(...)); all numbers are plain.
//
//   vorla_seek(refresh)         go to refresh number `refresh` (0: the start; past the end:
//                               the last). The picture, palette, song point and music
//                               are those of a whole run there. Paused, the page shows
//                               that refresh and stays paused.
//   vorla_move(unit, steps)     a move counted from the refresh shown: unit 0 refreshes,
//                               1 seconds, 2 song rows, 3 scenes (back: to the start of
//                               the scene shown first), 4 the start (steps unused).
//   vorla_refresh()             the refresh shown last (from 0), and its moment:
//   vorla_seconds()             its start in seconds from the song's start,
//   vorla_position(), vorla_row(), vorla_scene()
//                               song position, row and scene (1..6) as the scene saw them.
//   vorla_refreshes()           refreshes in a whole run (the slider's length).
//   vorla_scene_start(n)        first refresh of scene n (1..6); 0 for other n.
//   vorla_scene_name(n)         its name ("" for other n; a C string, as below).
//   vorla_cue_count()           cues of the run worth a mark, in song order, and each
//   vorla_cue_refresh(i)        one's first refresh and
//   vorla_cue_name(i)           its name (a C string in the module's memory; UTF8ToString).
//
// The first call of the last four renders the song to its end (a moment, once).
#include "platform/web/controls.h"

#include <emscripten.h>

#include <cstdint>

namespace platform::web {

// The page's last request and the refresh shown, shared with the exports below.
std::optional<Move> asked;
Refresh shown{0, 0, 0};

const RunLandmarks& landmarks() {
    if (runLandmarks.refreshes == 0 && runLandmarks.find != nullptr) runLandmarks.find();
    return runLandmarks;
}

std::optional<Move> takeMove() {
    const std::optional<Move> move = asked;
    asked.reset();
    return move;
}

bool moveWaiting() {
    return asked.has_value();
}

bool askCatchUp(std::uint64_t k) {
    if (asked) return false;
    asked = Move{Move::Unit::catchUp, static_cast<int>(k)};
    return true;
}

void noteShown(const Refresh& info) {
    shown = info;
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void vorla_seek(double refresh) {
    platform::web::asked =
        platform::Move{platform::Move::Unit::to, refresh > 0 ? static_cast<int>(refresh) : 0};
}

EMSCRIPTEN_KEEPALIVE void vorla_move(int unit, int steps) {
    if (unit < 0 || unit > static_cast<int>(platform::Move::Unit::start)) return;
    platform::web::asked = platform::Move{static_cast<platform::Move::Unit>(unit), steps};
}

EMSCRIPTEN_KEEPALIVE double vorla_refresh() {
    return static_cast<double>(platform::web::shown.index);
}

EMSCRIPTEN_KEEPALIVE double vorla_seconds() {
    return static_cast<double>(platform::web::shown.index) * platform::dotsPerRefresh /
           platform::dotClockHz;
}

EMSCRIPTEN_KEEPALIVE int vorla_position() {
    return platform::web::shown.position;
}

EMSCRIPTEN_KEEPALIVE int vorla_row() {
    return platform::web::shown.row;
}

EMSCRIPTEN_KEEPALIVE int vorla_scene() {
    return platform::web::shown.scene;
}

EMSCRIPTEN_KEEPALIVE double vorla_refreshes() {
    return static_cast<double>(platform::web::landmarks().refreshes);
}

EMSCRIPTEN_KEEPALIVE double vorla_scene_start(int n) {
    const auto& scenes = platform::web::landmarks().scenes;
    if (n < 1 || n > static_cast<int>(scenes.size())) return 0;
    return static_cast<double>(scenes[static_cast<std::size_t>(n - 1)].refresh);
}

EMSCRIPTEN_KEEPALIVE const char* vorla_scene_name(int n) {
    const auto& scenes = platform::web::landmarks().scenes;
    if (n < 1 || n > static_cast<int>(scenes.size())) return "";
    return scenes[static_cast<std::size_t>(n - 1)].name;
}

EMSCRIPTEN_KEEPALIVE int vorla_cue_count() {
    return static_cast<int>(platform::web::landmarks().cues.size());
}

EMSCRIPTEN_KEEPALIVE double vorla_cue_refresh(int i) {
    const auto& cues = platform::web::landmarks().cues;
    if (i < 0 || i >= static_cast<int>(cues.size())) return 0;
    return static_cast<double>(cues[static_cast<std::size_t>(i)].refresh);
}

EMSCRIPTEN_KEEPALIVE const char* vorla_cue_name(int i) {
    const auto& cues = platform::web::landmarks().cues;
    if (i < 0 || i >= static_cast<int>(cues.size())) return "";
    return cues[static_cast<std::size_t>(i)].name;
}

}  // extern "C"
