// Sound and the refresh tick in a web page. The page has one thread: the
// player renders here, between frames, and the page's audio thread plays what
// was queued. The queue is kept long, so that a stall of the page (a slow
// phone, a busy tab) cannot starve the output, and the tick follows what the
// output says is heard at its speakers, drawing each refresh a little before
// its music is heard so that the page can show it at that moment.
#include "platform/web/sound.h"

#include <algorithm>
#include <vector>

#include "platform/live.h"
#include "platform/module_player.h"
#include "platform/web/controls.h"
#include "platform/web/page.h"

namespace platform {

namespace {

// Queued beyond what the output has taken: 500 ms, more than the longest stall
// of a page on a CPU four to eight times slower than a desktop's.
constexpr std::uint64_t leadFrames = sampleRate / 2;
// Rendered per step, in sample frames: about 23 ms.
constexpr std::uint64_t chunkFrames = 1024;
// A refresh is drawn once the sound heard is this close to its start: two
// animation frames of a 60 Hz screen and a half refresh, so its picture is on
// the page before the animation frame that shows it begins.
constexpr std::uint64_t drawAheadFrames = sampleRate * 45 / 1000;
// Further behind than this (16 refreshes, 230 ms: a long stall, or a device too slow
// for the demo), the pictures in between would never be shown: rather than draw them
// pass by pass, the clock has the run replay them unseen, as a seek does, while the
// music plays on, and ticks the refresh due next.
constexpr std::uint64_t catchUpRefreshes = 16;
// While catching up pass by pass, the page gets the thread back this often.
constexpr double catchUpSliceMs = 8.0;
// With time to spare before a refresh is due, a wait renders the song's tape ahead for
// this long, a few refreshes at a time (each about 30 us of the page's thread): the
// whole run's in a few seconds, so that no seek waits for its music.
constexpr int tapeSliceMs = 1;
constexpr std::uint64_t tapeSliceRefreshes = 4;
// Paused, the wait looks this often whether the page has been resumed or moved.
constexpr int pausedLookMs = 5;
// Before the viewer's click, the wait prepares in slices of about this long and then
// hands the thread back, so the start card stays responsive while the tape is rendered
// and the scene starts are saved.
constexpr double prepareSliceMs = 8.0;

}  // namespace

namespace web {

class WebAudioSound final : public SoundDevice {
  public:
    std::string open() override {
        if (!web::pageAvailable())
            return "Sound Device hardware failure (no audio output: not running in a web page)";
        return "";
    }
    void start(ModulePlayer& player) override {
        // A run handed over mid-song continues the player, so counting starts where it is.
        base_ = handed_ = reached_ = player.renderedFrames();
        player_ = &player;
        tapeWhole_ = false;
        scratch_.assign(chunkFrames * 2, 0);
        // Before the viewer's click the page has no sound output yet: it begins then.
        playing_ = false;
        if (web::viewerStarted()) beginOutput();
    }
    void stop() override {
        if (playing_) web::stopAudio();
        playing_ = false;
        player_ = nullptr;
    }
    void close() override { stop(); }
    // The start of the refresh the clock has reached: the song position a scene
    // reads is the one sounding as the refresh it draws for begins, as the
    // recorder reports it, even while the clock catches up on refreshes heard.
    std::uint64_t heardFrames() override { return reached_; }

    /// Renders and queues music until leadFrames are queued beyond what the output took.
    /// The player's tape holds the final fade already, so music queued ahead is heard
    /// at the volume a whole run has there.
    void topUp() {
        if (!playing_) return;
        const std::uint64_t wanted = base_ + web::audioTaken() + leadFrames;
        while (handed_ < wanted) {
            player_->render(scratch_);
            web::queueAudio(scratch_);
            handed_ += chunkFrames;
        }
    }
    /// The song frame that is heard when a picture drawn now reaches the page.
    std::uint64_t dueFrame() const {
        return player_ == nullptr ? reached_ : base_ + web::audioHeard() + drawAheadFrames;
    }
    /// The clock has ticked the refresh that begins at song frame `frame`.
    void reach(std::uint64_t frame) { reached_ = std::max(reached_, frame); }
    /// Renders the song's tape further ahead for about ms milliseconds, so that a seek
    /// far ahead finds its music ready; nothing once the tape is whole.
    void renderTapeAhead(double ms) {
        if (player_ == nullptr || tapeWhole_) return;
        const double until = web::nowMs() + ms;
        while (!tapeWhole_ && web::nowMs() < until) {
            tapeWhole_ = !player_->renderAheadSlice(tapeSliceRefreshes);
        }
    }
    /// True once the tape reaches as far as the run asked (or there is no player).
    bool tapeWhole() const { return player_ == nullptr || tapeWhole_; }
    /// The page's sound output begins at the player's reading position (once per start).
    void beginOutput() {
        if (player_ == nullptr || playing_) return;
        web::startAudio(base_);
        playing_ = true;
    }

  private:
    ModulePlayer* player_ = nullptr;
    std::uint64_t base_ = 0;     // what the player had rendered at start
    std::uint64_t handed_ = 0;   // frames queued to the page, counted from the player's start
    std::uint64_t reached_ = 0;  // start of the refresh last ticked
    bool tapeWhole_ = false;     // the tape reaches as far as the run asked
    bool playing_ = false;       // the page's output plays what is queued
    std::vector<std::int16_t> scratch_;
};

WebClock::WebClock(SoundDevice& sound)
    : sound_(sound), web_(dynamic_cast<WebAudioSound*>(&sound)) {}

void WebClock::start(void (*onTick)()) {
    onTick_ = onTick;
    // The first boundary to tick: the one at or after what has been heard, so
    // the refresh that begins with the music (or where a run is handed over)
    // is ticked at once, as the recorder's first wait is.
    const std::uint64_t heard = sound_.heardFrames();
    next_ = refreshesEndedBy(heard);
    if (refreshEndFrame(next_) < heard) ++next_;
    ticked_ = 0;
    resumed_ = nowMs();
    tickedSinceStart_ = false;
}

void WebClock::stop() {
    onTick_ = nullptr;
}

void WebClock::awaitTick(const std::atomic<std::uint16_t>& ticks) {
    if (onTick_ == nullptr) return;
    if (!tickedSinceStart_ && !viewerStarted()) {
        waitForViewer();
        // A stop asked for on the card (the page replaced this run) is seen after a refresh.
        if (stopAsked()) {
            tick();
            return;
        }
    }
    if (web_ != nullptr) web_->topUp();
    // Paused, the sound stands still and so does the clock, but the refresh a start
    // (or a seek) begins with is still ticked, so that its picture is shown.
    if (paused()) {
        if (tickedSinceStart_) {
            sleepMs(pausedLookMs);
            return;
        }
        tick();
        return;
    }
    const std::uint64_t due = web_ != nullptr ? web_->dueFrame() : sound_.heardFrames();
    const std::uint64_t newest = refreshesEndedBy(due);
    if (next_ <= newest) {
        if (web_ != nullptr && newest - next_ > catchUpRefreshes && askCatchUp(newest)) {
            next_ = newest;
            return;
        }
        if (web_ == nullptr) {
            while (next_ < newest) tick();  // no music heard to keep in step with
        } else if (nowMs() - resumed_ > catchUpSliceMs) {
            sleepMs(0);  // a long catch-up still lets the page show and play
            resumed_ = nowMs();
        }
        tick();
        return;
    }
    if (ticks.load() != 0) return;
    const std::uint64_t ahead = refreshEndFrame(next_) - due;
    const auto ms = static_cast<int>(ahead * 1000 / sampleRate);
    // Time to spare before the next refresh is due: some of it renders the tape.
    if (web_ != nullptr && ms > tapeSliceMs) web_->renderTapeAhead(tapeSliceMs);
    sleepMs(std::clamp(ms, 1, 5));
    resumed_ = nowMs();
}

void WebClock::letHostRun() {
    sleepMs(0);
}

void WebClock::waitForViewer() {
    bool tapeWhole = web_ == nullptr;
    bool workLeft = spareTimeWork != nullptr;
    bool told = false;
    while (!viewerStarted() && !stopAsked()) {
        if (!tapeWhole) {
            web_->renderTapeAhead(prepareSliceMs);
            tapeWhole = web_->tapeWhole();
        } else if (workLeft) {
            // The scene starts are saved from the song's tape, so only once it is whole.
            const double until = nowMs() + prepareSliceMs;
            while (workLeft && nowMs() < until) workLeft = spareTimeWork();
        } else if (!told) {
            preparedAhead();
            told = true;
        }
        sleepMs(tapeWhole && !workLeft ? pausedLookMs : 0);
    }
    if (web_ != nullptr && viewerStarted()) web_->beginOutput();
    resumed_ = nowMs();
}

void WebClock::tick() {
    tickedSinceStart_ = true;
    onTick_();
    ticked_ = next_;
    if (web_ != nullptr) web_->reach(refreshEndFrame(next_));
    ++next_;
}

}  // namespace web

std::unique_ptr<SoundDevice> makeAudioOutput() {
    return std::make_unique<web::WebAudioSound>();
}
std::unique_ptr<RefreshClock> makeAudioClock(SoundDevice& sound) {
    return std::make_unique<web::WebClock>(sound);
}

}  // namespace platform
