// The music kit: a dozen operations that load and play the embedded module,
// set its volume and panning, report where the song is, and run the refresh
// tick. A thin layer over the platform's module player and sound device.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace music {

/// Where the song is: the order position and row now being heard.
struct PlayerInfo {
    std::uint16_t position;     ///< index in the order list (not the pattern number)
    std::uint16_t row;          ///< 0..63
    std::uint64_t refresh = 0;  ///< the refresh being heard, counted from the song's start
};

/// The master volume 0..64 the song is to have from the refresh that begins at a position
/// and row on, or a negative number for no change.
using VolumeSchedule = int (*)(std::uint16_t position, std::uint16_t row);

/// kept for shape: handle of a loaded module (0 means none); there is only ever one.
using ModuleHandle = int;

/// kept for shape: the refresh period in microseconds of the 70.0863 Hz mode, as a 16-bit
/// value; the refresh clock paces itself by the sound instead.
std::uint16_t measureRetraceSync();

/// Opens the sound device (44,100 Hz stereo). On failure: the kit's error path.
void initMusic();

/// Loads a module from memory with the ProTracker player. On failure: the kit's error path.
ModuleHandle loadModule(std::span<const std::uint8_t> module);

/// Starts playback from order position 0, row 0. The device begins to sound with the
/// retrace timer, once volume and panning are set.
void playModule(ModuleHandle module);

/// The volume changes the song makes as the run plays, applied as the music is rendered:
/// the song is rendered ahead of the run once, so a volume set from a scene would come
/// too late. Set before playModule.
void setVolumeSchedule(VolumeSchedule schedule);

/// Renders the song ahead of the run, up to the end of refresh `refreshes` - 1, on a
/// thread of its own where the machine has threads.
void renderAhead(std::uint64_t refreshes);

/// Master volume 0..64 (64 = unity), mapped linearly onto the player. Takes effect before
/// the first sample; later changes are the schedule's (setVolumeSchedule).
void setMasterVolume(int volume);

/// Panning of one output channel: -64 left, 0 centre, 64 right.
void setChannelPanning(int channel, int panning);

/// Starts the sound device and calls onRetrace once per display refresh from now on,
/// paced by it; after holdPlayback, only keeps onRetrace for resumePlaybackAt.
void startRetraceTimer(std::uint16_t retraceSync, void (*onRetrace)());

/// The tick and the sound stop where they are (nothing is heard or ticked) while the run
/// is moved to another refresh; may come before startRetraceTimer.
void holdPlayback();

/// Sound and tick start again at the first sample of refresh `refresh`: the next tick is
/// that refresh's, and the music from there is what a whole run plays.
void resumePlaybackAt(std::uint64_t refresh);

/// Where the song is at the start of refresh `refresh` of a whole run, whatever is
/// being heard (the music is rendered up to there if need be).
PlayerInfo songAt(std::uint64_t refresh);

/// True when songAt(refresh) answers without rendering any more of the song.
bool songRenderedTo(std::uint64_t refresh);

/// Sleeps until the retrace timer has ticked: returns once ticks is not 0 (it may
/// return spuriously; callers loop).
void awaitRetrace(const std::atomic<std::uint16_t>& ticks);

/// The refresh clock lets its host run for a moment, where it shares the host's thread.
void letHostRun();

/// Position and row being heard, and the refresh they belong to, from one consistent snapshot.
PlayerInfo getPlayerInfo();

/// The refresh callbacks stop.
void stopRetraceTimer();

/// Playback stops; the device falls silent.
void stopModule(ModuleHandle module);

/// The module's memory is returned.
void freeModule(ModuleHandle module);

/// Closes the sound device; the kit holds nothing back and keeps no tick from here on.
void closeMusic();

/// A failure of the kit (the sound device, the module): thrown to the driver, which
/// stops the services, writes "vorla: MIDAS Error: " and message on stderr and ends
/// the run with exit code 1.
struct KitError {
    std::string message;
};

/// The kit's error path: throws KitError with message.
[[noreturn]] void kitError(const char* message);

}  // namespace music
