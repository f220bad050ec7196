// Placeholder until the player lands.
#include "music/music.h"

#include <cstdio>
#include <cstdlib>

namespace music {
std::uint16_t measureRetraceSync() { return 14268; }
void initMusic() {}
ModuleHandle loadModule(std::span<const std::uint8_t>) { return 1; }
void playModule(ModuleHandle) {}
void setMasterVolume(int) {}
void setChannelPanning(int, int) {}
void startRetraceTimer(std::uint16_t, void (*)()) {}
PlayerInfo getPlayerInfo() { return {}; }
void stopRetraceTimer() {}
void stopModule(ModuleHandle) {}
void freeModule(ModuleHandle) {}
void closeMusic() {}
void kitError(const char* message) {
    std::fprintf(stderr, "MIDAS Error: %s\n", message);
    std::exit(1);
}
}  // namespace music
