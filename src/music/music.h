// The music kit: a dozen operations that load and play the embedded module,
// set its volume and panning, report where the song is, and run the refresh
// tick. A thin layer over the platform's module player and sound device.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace music {

/// Where the song is: the order position and row now being heard.
struct PlayerInfo {
    std::uint16_t position;  ///< index in the order list (not the pattern number)
    std::uint16_t row;       ///< 0..63
};

/// Handle of a loaded module; 0 means none.
using ModuleHandle = int;

/// The refresh period in microseconds of the 70.0863 Hz mode, as a 16-bit value.
std::uint16_t measureRetraceSync();

/// Opens the sound device (44,100 Hz stereo). On failure: the kit's error path.
void initMusic();

/// Loads a module from memory with the ProTracker player. On failure: the kit's error path.
ModuleHandle loadModule(std::span<const std::uint8_t> module);

/// Starts playback from order position 0, row 0; the device begins to sound.
void playModule(ModuleHandle module);

/// Master volume 0..64 (64 = unity), mapped linearly onto the player; takes effect at once.
void setMasterVolume(int volume);

/// Panning of one output channel: -64 left, 0 centre, 64 right.
void setChannelPanning(int channel, int panning);

/// Calls onRetrace once per display refresh from now on, paced by the sound device.
void startRetraceTimer(std::uint16_t retraceSync, void (*onRetrace)());

/// Sleeps until the retrace timer has ticked: returns once ticks is not 0 (it may
/// return spuriously; callers loop).
void awaitRetrace(const std::atomic<std::uint16_t>& ticks);

/// Position and row being heard, from one consistent snapshot.
PlayerInfo getPlayerInfo();

/// The refresh callbacks stop.
void stopRetraceTimer();

/// Playback stops; the device falls silent.
void stopModule(ModuleHandle module);

/// The module's memory is returned.
void freeModule(ModuleHandle module);

/// Closes the sound device.
void closeMusic();

/// Every ending's stop (the run's end, the abort path, the kit's error path), in order:
/// the refresh callbacks, playback, the module, the sound device, then the display.
/// Steps for what is not running are skipped, so it may run at any point of set-up.
void stopServices();

/// The kit's error path: closes what the kit opened and the display, writes
/// "vorla: MIDAS Error: " and message on stderr, exits with code 1.
[[noreturn]] void kitError(const char* message);

}  // namespace music
