// The music kit's operations over the platform's module player, sound device
// and refresh clock. Failures take the kit's own error path, up to the driver.
#include "music/music.h"

#include <memory>

#include "platform/machine.h"
#include "platform/module_player.h"

namespace music {

namespace {
std::unique_ptr<platform::ModulePlayer> player;  // the loaded module, one at a time
bool deviceOpen = false;
bool deviceRunning = false;
bool timerRunning = false;
bool held = false;                    // holdPlayback: nothing runs until resumePlaybackAt
void (*retraceCallback)() = nullptr;  // kept for resumePlaybackAt
VolumeSchedule volumeSchedule = nullptr;
int scheduledVolume(platform::SongPoint point) {
    return volumeSchedule(point.position, point.row);
}
constexpr ModuleHandle theModule = 1;
constexpr std::uint64_t microsecondsPerSecond = 1000000;
}  // namespace

std::uint16_t measureRetraceSync() {
    // Nothing to time against here: the period follows from the mode's dot clock.
    return static_cast<std::uint16_t>(platform::dotsPerRefresh * microsecondsPerSecond /
                                      platform::dotClockHz);
}

void initMusic() {
    const std::string error = platform::machine.sound->open();
    if (!error.empty()) kitError(error.c_str());
    deviceOpen = true;
}

ModuleHandle loadModule(std::span<const std::uint8_t> module) {
    auto loaded = std::make_unique<platform::ModulePlayer>();
    const std::string error = loaded->load(module);
    if (!error.empty()) kitError(error.c_str());
    player = std::move(loaded);
    return theModule;
}

void playModule(ModuleHandle) {
    if (!player) kitError("Invalid module handle");
    const std::string error = player->start();
    if (!error.empty()) kitError(error.c_str());
    if (volumeSchedule != nullptr) player->setVolumeSchedule(scheduledVolume);
}

void setVolumeSchedule(VolumeSchedule schedule) {
    volumeSchedule = schedule;
}

void renderAhead(std::uint64_t refreshes) {
    if (player) player->renderAhead(platform::refreshEndFrame(refreshes));
}

void setMasterVolume(int volume) {
    if (player) player->setVolume(volume);
}

void setChannelPanning(int channel, int panning) {
    if (player) player->setPanning(channel, panning);
}

void startRetraceTimer(std::uint16_t, void (*onRetrace)()) {
    retraceCallback = onRetrace;
    if (held) return;
    if (player) {
        platform::machine.sound->start(*player);
        deviceRunning = true;
    }
    platform::machine.clock->start(onRetrace);
    timerRunning = true;
}

void holdPlayback() {
    held = true;
    stopRetraceTimer();
    if (deviceRunning) platform::machine.sound->stop();
    deviceRunning = false;
}

void resumePlaybackAt(std::uint64_t refresh) {
    holdPlayback();
    held = false;
    if (player) player->seek(platform::refreshEndFrame(refresh));
    if (retraceCallback != nullptr) startRetraceTimer(0, retraceCallback);
}

PlayerInfo songAt(std::uint64_t refresh) {
    if (!player) return {0, 0, refresh};
    const platform::SongPoint point = player->pointAt(platform::refreshEndFrame(refresh));
    return {point.position, point.row, refresh};
}

bool songRenderedTo(std::uint64_t refresh) {
    return !player || player->tapeFrames() > platform::refreshEndFrame(refresh);
}

void awaitRetrace(const std::atomic<std::uint16_t>& ticks) {
    platform::machine.clock->awaitTick(ticks);
}

void letHostRun() {
    if (platform::machine.clock != nullptr) platform::machine.clock->letHostRun();
}

PlayerInfo getPlayerInfo() {
    if (!player) return {0, 0, 0};
    // Where the song is at the start of the refresh being heard: a live device may be
    // a moment past its boundary when asked, the recorder never is, and both must agree.
    const std::uint64_t heard = platform::machine.sound->heardFrames();
    const std::uint64_t refresh = platform::refreshesEndedBy(heard);
    const platform::SongPoint point = player->pointAt(platform::refreshEndFrame(refresh));
    return {point.position, point.row, refresh};
}

void stopRetraceTimer() {
    if (timerRunning) platform::machine.clock->stop();
    timerRunning = false;
}

void stopModule(ModuleHandle) {
    if (deviceRunning) platform::machine.sound->stop();
    deviceRunning = false;
    if (player) player->stop();
}

void freeModule(ModuleHandle) {
    player.reset();
}

void closeMusic() {
    held = false;
    retraceCallback = nullptr;
    if (deviceOpen) platform::machine.sound->close();
    deviceOpen = false;
}

void kitError(const char* message) {
    throw KitError{message};
}

}  // namespace music
