// Program entry's two halves around the scene sequence: everything the six
// scenes share is set up before the first and shut down after the last.
#pragma once

#include <cstdint>

#include "music/music.h"

namespace driver {

/// kept for shape: the refresh-period value measured at set-up and handed to the retrace
/// timer, which paces itself by the sound device instead.
extern std::uint16_t retraceSync;

/// kept for shape: the loaded embedded song, from set-up until shutdown; there is only one.
extern music::ModuleHandle moduleHandle;

/// Palettes cleared, the three work blocks, the atlas and the title tables, the display,
/// the music at volume 48 with all channels centred (rendered ahead on a thread if asked),
/// and the tick (held back when the run is to begin elsewhere than at its start).
void setupDemo(bool holdPlayback = false, bool renderAhead = false);

/// The services stopped (stopServices), then two work blocks released; returns the
/// display's exit code.
int shutdownDemo();

/// Outside a run only (before runDemo, or between two): saves every scene's start ahead by
/// one whole run replayed unseen and unheard, opening no service of the machine, then puts
/// every piece of the demo's state back; the next runDemo begins with them saved, so its
/// first seek far ahead replays one scene. Costs about 120 ms natively, nearly all of it
/// the song's tape. False, nothing saved, if the song or a block failed.
bool prepareSceneStartsBeforeRun();

/// Outside a run only: the song loaded and started as a run starts it, and its tape
/// rendered through refresh `refresh` (on from where an earlier call left it). The next
/// runDemo, in this process or in a copy of it made since (a recording's segment), plays
/// that song on from there instead of rendering its tape again. False if the song could
/// not be loaded: the run then loads it itself, and fails as it would have.
bool prepareSongBeforeRun(std::uint64_t refresh);

/// Where a run begins and ends, in refreshes of a whole run.
struct RunSpan {
    std::uint64_t from = 0;    ///< the first refresh shown
    int fromScene = 0;         ///< 1..6: begin at that scene's first refresh instead
    std::uint64_t until = 0;   ///< the run ends before this refresh; 0: at its end
    bool renderAhead = false;  ///< render the song ahead on a thread, for a viewer's seeks
};

/// Set-up, the six scenes in order with the geometry between the first two, shutdown.
/// A span that starts later replays the passes before it unseen and unheard, so the
/// first refresh shown is the one a whole run shows there. Every mutable piece of the
/// demo's state is put back as the process began first, so runs may follow each other;
/// only scene starts saved by prepareSceneStartsBeforeRun since the last run are kept.
/// Returns the process exit code: 0, the display's when its output failed, 1 when the
/// display or the music kit failed, or 203 when a work block could not be allocated,
/// a failure with one line on stderr (the run still ends with every service closed,
/// so another may follow).
int runDemo(const RunSpan& span = {});

}  // namespace driver
