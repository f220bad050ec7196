// Seeking: where the scenes of a whole run begin, the state saved as each
// scene begins, and the replay from one of them to any refresh.
#pragma once

#include <chrono>
#include <cstdint>

#include "driver/run_state.h"
#include "driver/scene_table.h"
#include "video/formats.h"

namespace driver {

/// Refreshes in a whole run: the last one is the pass that sees the song reach
/// runEndsAt.
std::uint64_t runRefreshes();

/// The first refresh of scene n (1..6) in a whole run, and runRefreshes() for n = 7.
std::uint64_t sceneStart(int n);

/// The scene a whole run shows at refresh k.
int sceneAt(std::uint64_t k);

/// The first refresh of a whole run whose song point is at or past `point`.
std::uint64_t firstRefreshAt(SongMoment point);

/// The first refresh of the song row `rows` rows after (or, negative, before) the row
/// refresh k is in; 0 back past the first row, the last refresh past the last.
std::uint64_t rowStep(std::uint64_t k, int rows);

/// The refresh a viewer's move from refresh k goes to, within the run (a catch-up's
/// may lie past its end, where the replay ends the run).
std::uint64_t moveTarget(const video::Move& move, std::uint64_t k);

/// k, or the run's last refresh if k lies beyond it.
std::uint64_t clampToRun(std::uint64_t k);

/// True when the run so far is exactly a whole run's (every delta 1 since its state was
/// last put back); a live run that misses a refresh is not.
bool runIsExact();
void markExact(bool exact);

/// True when a seek from refresh `now` to target can carry on forward from here, rather
/// than begin again at a scene's start.
bool continuesTo(std::uint64_t target, std::uint64_t now);

/// The scene is about to begin: its state is saved if the run is exact and it has none.
void sceneBegins(int n);

/// Saves the start of the first scene that has none, from the saved start of the one
/// before it, by replaying that scene unseen, once the song's tape is whole; the run's own
/// state, the scene playing's geometry with it, is put back as it was. Called between
/// passes of any scene (the frame clock does, where a pass leaves most of its refresh
/// idle); outside a run, prepareSceneStartsBeforeRun (driver/demo.h) saves them all.
/// Returns false once every scene's start is saved.
bool prepareSceneStart();

/// True when a pass that took passTook from its refresh's start leaves enough of the
/// refresh idle for prepareSceneStart: at most a quarter of it (3.6 ms) taken.
bool leavesTimeToPrepare(std::chrono::steady_clock::duration passTook);

/// The state saved as scene n began, or none yet.
const StateSnapshot* savedSceneStart(int n);

/// Puts back the state saved at the latest scene start from which target is reached
/// with every pass it shows drawn, starts the replay there, and returns that scene.
int restoreForSeek(std::uint64_t target);

/// Lets a display ask for the run's landmarks (platform::runLandmarks.find), and a machine
/// save scene starts while it waits before the first refresh (platform::spareTimeWork).
void offerLandmarks();

/// Forgets every saved state (a new run).
void forgetSceneStates();

/// Between the frame clock and the run: the replay from refresh `from` to target (the
/// run's own, begun past its start, lets the machine's host run now and then while it
/// lasts), the seek that unwound the loops, and the clock's values back at zero.
void beginReplay(std::uint64_t from, std::uint64_t target, bool runStart = false);

/// Before a viewer's run's replay: the song's tape rendered to the run's end (where its
/// landmarks are found), a few refreshes at a time, the host let run meanwhile likewise.
void renderSongLettingHostRun();
std::uint64_t pendingSeek();
void resetClock();

}  // namespace driver
