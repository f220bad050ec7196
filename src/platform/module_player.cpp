// libxmp behind the module player: pinned to ProTracker rules, mixed with the
// channels where the demo wants them, rendered one tick at a time.
#include "platform/module_player.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace platform {

namespace {
constexpr int unityVolume = 64;
constexpr int xmpUnityVolume = 100;  // libxmp's player volume is a percentage
constexpr int fullSeparation = 100;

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
    std::lock_guard lock(mutex_);
    if (!loaded_) return "Invalid player state";
    const int result = xmp_start_player(ctx(context_), static_cast<int>(sampleRate), 0);
    if (result < 0) return describe(result);
    // libxmp guesses the tracker of an "8CHN" file; the song is written for
    // ProTracker's rules, so they are pinned rather than guessed.
    xmp_set_player(ctx(context_), XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    playing_ = true;
    volume_ = unityVolume;
    rowCount_ = 0;
    rendered_ = tickStart_ = 0;
    tick_.clear();
    tickUsed_ = 0;
    return "";
}

void ModulePlayer::setVolume(int volume) {
    std::lock_guard lock(mutex_);
    if (!playing_) return;
    volume_ = std::clamp(volume, 0, unityVolume);
    xmp_set_player(ctx(context_), XMP_PLAYER_VOLUME, volume_ * xmpUnityVolume / unityVolume);
}

int ModulePlayer::volume() {
    std::lock_guard lock(mutex_);
    return volume_;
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

void ModulePlayer::renderTick() {
    if (!playing_ || xmp_play_frame(ctx(context_)) != 0) {
        tick_.assign(tick_.empty() ? 2 * 882 : tick_.size(), 0);
    } else {
        xmp_frame_info info;
        xmp_get_frame_info(ctx(context_), &info);
        const auto* samples = static_cast<const std::int16_t*>(info.buffer);
        tick_.assign(samples, samples + info.buffer_size / static_cast<int>(sizeof(std::int16_t)));
        if (info.frame == 0) {
            rows_[rowCount_ % rows_.size()] = {
                tickStart_,
                {static_cast<std::uint16_t>(info.pos), static_cast<std::uint16_t>(info.row)}};
            ++rowCount_;
        }
    }
    tickUsed_ = 0;
}

void ModulePlayer::render(std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    std::size_t done = 0;
    while (done < out.size()) {
        if (tickUsed_ >= tick_.size()) {
            tickStart_ = rendered_ + (done / 2);
            renderTick();
        }
        const std::size_t n = std::min(out.size() - done, tick_.size() - tickUsed_);
        std::memcpy(out.data() + done, tick_.data() + tickUsed_, n * sizeof(std::int16_t));
        done += n;
        tickUsed_ += n;
    }
    rendered_ += out.size() / 2;
}

std::uint64_t ModulePlayer::renderedFrames() {
    std::lock_guard lock(mutex_);
    return rendered_;
}

SongPoint ModulePlayer::pointAt(std::uint64_t frame) {
    std::lock_guard lock(mutex_);
    // The newest row that had begun by that frame; the ring holds the last 256
    // rows (20 s of song), far more than any device runs ahead.
    const std::size_t kept = std::min(rowCount_, rows_.size());
    for (std::size_t k = 0; k < kept; ++k) {
        const RowStart& r = rows_[(rowCount_ - 1 - k) % rows_.size()];
        if (r.frame <= frame) return r.point;
    }
    return {0, 0};
}

void ModulePlayer::stop() {
    std::lock_guard lock(mutex_);
    if (playing_) xmp_end_player(ctx(context_));
    playing_ = false;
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
