// libxmp behind the module player: pinned to ProTracker rules, mixed with the
// channels where the demo wants them, rendered one tick at a time.
#include "platform/module_player.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <system_error>

#include "platform/machine.h"

namespace platform {

namespace {
constexpr int unityVolume = 64;
constexpr int xmpUnityVolume = 100;  // libxmp's player volume is a percentage
constexpr int fullSeparation = 100;
// Room for the demo's 92 s and a margin, so the tape is not moved while it grows.
constexpr std::size_t tapeFramesReserved = 96 * 44100;
constexpr std::size_t tapeRows = 1300;

xmp_context ctx(void* p) {
    return static_cast<xmp_context>(p);
}

std::string describe(int error) {
    switch (-error) {
        case XMP_ERROR_FORMAT:
            return "Invalid module file";
        case XMP_ERROR_LOAD:
            return "Unexpected end of file";
        case XMP_ERROR_SYSTEM:
            return "Out of memory";
        case XMP_ERROR_STATE:
            return "Invalid player state";
        default:
            return "Module player failure";
    }
}
}  // namespace

ModulePlayer::ModulePlayer() : context_(xmp_create_context()) {}

ModulePlayer::~ModulePlayer() {
    stopAhead();
    std::lock_guard lock(mutex_);
    if (playing_) xmp_end_player(ctx(context_));
    if (loaded_) xmp_release_module(ctx(context_));
    if (context_ != nullptr) xmp_free_context(ctx(context_));
}

std::string ModulePlayer::load(std::span<const std::uint8_t> module) {
    std::lock_guard lock(mutex_);
    if (context_ == nullptr) return "Out of memory";
    const int result =
        xmp_load_module_from_memory(ctx(context_), module.data(), static_cast<long>(module.size()));
    if (result < 0) return describe(result);
    loaded_ = true;
    return "";
}

std::string ModulePlayer::start() {
    stopAhead();
    std::lock_guard lock(mutex_);
    if (!loaded_) return "Invalid player state";
    if (playing_) xmp_end_player(ctx(context_));
    playing_ = false;
    const int result = xmp_start_player(ctx(context_), static_cast<int>(sampleRate), 0);
    if (result < 0) return describe(result);
    // libxmp guesses the tracker of an "8CHN" file; the song is written for
    // ProTracker's rules, so they are pinned rather than guessed.
    xmp_set_player(ctx(context_), XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    playing_ = true;
    rows_.clear();
    rows_.reserve(tapeRows);
    tape_.clear(tapeFramesReserved);
    refreshesOnTape_ = 0;
    read_ = 0;
    tick_.clear();
    tickUsed_ = 0;
    return "";
}

void ModulePlayer::setVolume(int volume) {
    std::lock_guard lock(mutex_);
    if (!playing_ || (schedule_ != nullptr && !tape_.empty())) return;
    const int clamped = std::clamp(volume, 0, unityVolume);
    xmp_set_player(ctx(context_), XMP_PLAYER_VOLUME, clamped * xmpUnityVolume / unityVolume);
}

void ModulePlayer::setPanning(int channel, int panning) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || channel >= static_cast<int>(panning_.size())) return;
    panning_[static_cast<std::size_t>(channel)] = panning;
    // libxmp cannot place one channel; its stereo separation scales every
    // channel's offset from the middle, so 0 puts all of them exactly there.
    // That is the only placement the demo asks for.
    const bool allCentred =
        std::all_of(panning_.begin(), panning_.end(), [](int p) { return p == 0; });
    if (playing_) xmp_set_player(ctx(context_), XMP_PLAYER_MIX, allCentred ? 0 : fullSeparation);
}

void ModulePlayer::setVolumeSchedule(VolumeSchedule schedule) {
    std::lock_guard lock(mutex_);
    schedule_ = schedule;
}

void ModulePlayer::renderTick() {
    if (!playing_ || xmp_play_frame(ctx(context_)) != 0) {
        tick_.assign(tick_.empty() ? 2 * 882 : tick_.size(), 0);
    } else {
        xmp_frame_info info;
        xmp_get_frame_info(ctx(context_), &info);
        const auto* samples = static_cast<const std::int16_t*>(info.buffer);
        tick_.assign(samples, samples + info.buffer_size / static_cast<int>(sizeof(std::int16_t)));
        if (info.frame == 0) {
            rows_.push_back(
                {tape_.size(),
                 {static_cast<std::uint16_t>(info.pos), static_cast<std::uint16_t>(info.row)}});
        }
    }
    tickUsed_ = 0;
}

void ModulePlayer::renderRefresh() {
    // Refresh by refresh, as the recorder renders: a volume set at the end of one
    // refresh reaches the first player tick rendered after it, on the same sample.
    const std::uint64_t end = refreshEndFrame(refreshesOnTape_ + 1);
    while (tape_.size() < end) {
        if (tickUsed_ >= tick_.size()) renderTick();
        const std::size_t n =
            std::min<std::size_t>(end - tape_.size(), (tick_.size() - tickUsed_) / 2);
        for (std::size_t i = 0; i < n; ++i) tape_.push(tick_[tickUsed_ + 2 * i]);
        tickUsed_ += 2 * n;
    }
    if (schedule_ != nullptr) {
        const int volume = schedule_(pointOnTape(refreshEndFrame(refreshesOnTape_)));
        if (volume != noVolumeChange && playing_) {
            xmp_set_player(ctx(context_), XMP_PLAYER_VOLUME,
                           std::clamp(volume, 0, unityVolume) * xmpUnityVolume / unityVolume);
        }
    }
    ++refreshesOnTape_;
}

void ModulePlayer::renderTo(std::uint64_t frame) {
    while (tape_.size() < frame) renderRefresh();
}

void ModulePlayer::renderAhead(std::uint64_t frames) {
#ifdef __EMSCRIPTEN__
    // No threads in the page: its waits render the tape a slice at a time.
    std::lock_guard lock(mutex_);
    aheadTo_ = frames;
#else
    stopAhead();
    std::lock_guard lock(mutex_);
    aheadTo_ = frames;
    aheadRunning_ = true;
    // Short of threads, the tape grows as it is read instead.
    try {
        ahead_ = std::thread([this, frames] {
            std::unique_lock lock(mutex_);
            // A refresh at a time, so a reader never waits for more than one.
            while (aheadRunning_ && tape_.size() < frames) {
                renderRefresh();
                lock.unlock();
                std::this_thread::yield();
                lock.lock();
            }
        });
    } catch (const std::system_error&) {
        aheadRunning_ = false;
    }
#endif
}

bool ModulePlayer::renderAheadSlice(std::uint64_t refreshes) {
    std::lock_guard lock(mutex_);
    for (std::uint64_t n = 0; n < refreshes && playing_ && tape_.size() < aheadTo_; ++n) {
        renderRefresh();
    }
    return playing_ && tape_.size() < aheadTo_;
}

void ModulePlayer::stopAhead() {
    {
        std::lock_guard lock(mutex_);
        aheadRunning_ = false;
    }
    if (ahead_.joinable()) ahead_.join();
}

void ModulePlayer::render(std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    const std::size_t frames = out.size() / 2;
    if (!playing_) {
        std::fill(out.begin(), out.end(), 0);
        read_ += frames;
        return;
    }
    renderTo(read_ + frames);
    tape_.read(read_, frames, out.data(), 2);
    for (std::size_t i = 0; i < frames; ++i) out[2 * i + 1] = out[2 * i];
    read_ += frames;
}

std::uint64_t ModulePlayer::renderedFrames() {
    std::lock_guard lock(mutex_);
    return read_;
}

void ModulePlayer::seek(std::uint64_t frame) {
    std::lock_guard lock(mutex_);
    if (playing_) renderTo(frame);
    read_ = frame;
}

SongPoint ModulePlayer::pointOnTape(std::uint64_t frame) const {
    // The newest row that had begun by that frame.
    auto after = std::upper_bound(rows_.begin(), rows_.end(), frame,
                                  [](std::uint64_t f, const RowStart& r) { return f < r.frame; });
    if (after == rows_.begin()) return {0, 0};
    return std::prev(after)->point;
}

SongPoint ModulePlayer::pointAt(std::uint64_t frame) {
    std::lock_guard lock(mutex_);
    if (playing_) renderTo(frame + 1);
    return pointOnTape(frame);
}

void ModulePlayer::stop() {
    stopAhead();
    std::lock_guard lock(mutex_);
    if (playing_) xmp_end_player(ctx(context_));
    playing_ = false;
}

std::uint64_t ModulePlayer::tapeFrames() {
    std::lock_guard lock(mutex_);
    return tape_.size();
}

bool ModulePlayer::followsProTrackerRules() {
    std::lock_guard lock(mutex_);
    return xmp_get_player(ctx(context_), XMP_PLAYER_MODE) == XMP_MODE_PROTRACKER;
}

int ModulePlayer::stereoSeparation() {
    std::lock_guard lock(mutex_);
    return xmp_get_player(ctx(context_), XMP_PLAYER_MIX);
}

}  // namespace platform
