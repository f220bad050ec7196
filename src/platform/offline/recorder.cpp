// The recorder's virtual clock. Refresh n (from 0)
// spans sample frames [refreshEndFrame(n), refreshEndFrame(n + 1)): its
// picture is taken when the driver waits for it, and the position and row
// reported are those sounding as it begins.
#include "platform/offline/recorder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/module_player.h"
#include "platform/offline/terminal.h"
#include "platform/stop_signals.h"

namespace platform {

struct Recorder::State {
    std::unique_ptr<FrameSink> sink;
    std::uint64_t expectedFrames;
    bool progress;
    std::string label;
    bool open = false;
    bool stopped = false;  // a stop was asked for before the run's end
    ModulePlayer* player = nullptr;
    void (*onTick)() = nullptr;
    std::uint64_t ticks = 0;         // refreshes begun, counted from the song's start
    std::uint64_t firstRefresh = 0;  // the refresh the recording begins at
    std::uint64_t frames = 0;        // refreshes handed to the sink
    std::uint64_t rendered = 0;      // sample frames rendered, counted from the song's start
    std::chrono::steady_clock::time_point started{};
    std::vector<std::int16_t> scratch;
    std::unique_ptr<Display> display;
    std::unique_ptr<SoundDevice> sound;
    std::unique_ptr<RefreshClock> clock;

    // Renders (or, with no music playing, writes silence) up to sample frame `end`.
    void renderTo(std::uint64_t end) {
        if (end <= rendered) return;
        scratch.assign(static_cast<std::size_t>(end - rendered) * 2, 0);
        if (player != nullptr) player->render(scratch);
        sink->audio(scratch);
        rendered = end;
    }

    // Redrawn in place on the terminal twice a second; the last call ends the line.
    void drawProgress(bool last, bool finishing = false) {
        if (frames == 1) started = std::chrono::steady_clock::now();
        if (!progress) return;
        if (!last && !finishing && frames % progressEvery != 0) return;
        const std::uint64_t expected =
            expectedFrames > firstRefresh ? expectedFrames - firstRefresh : 0;
        const std::string line = progressLine(
            {label, frames, std::max(expected, frames), elapsed(), finishing}, terminalColumns());
        std::fprintf(stderr, "\r%s%s", line.c_str(), clearToEnd);
        if (last) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    // The summary once the output is complete: on a terminal in place of the
    // progress line and fitted to its width, elsewhere (a log) as a line of its own.
    void drawSummary() {
        if (sink->discards()) return;
        const std::uint64_t bytes = sink->bytesWritten();
        if (progress) {
            const std::string line = progressSummary(frames, elapsed(), bytes, terminalColumns());
            std::fprintf(stderr, "\r%s%s\n", line.c_str(), clearToEnd);
        } else {
            std::fprintf(stderr, "%s\n", progressSummary(frames, elapsed(), bytes).c_str());
        }
        std::fflush(stderr);
    }

    double elapsed() const {
        if (frames == 0) return 0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    static constexpr const char* clearToEnd = "\x1b[K";  // what a longer line before left
    static constexpr std::uint64_t progressEvery = 35;  // refreshes between redraws: twice a second
};

namespace {

// m:ss, or h:mm:ss from an hour on.
std::string clockTime(double seconds) {
    const long long s = std::llround(seconds);
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    }
    return text;
}

double demoSeconds(std::uint64_t refreshes) {
    return static_cast<double>(refreshes) * dotsPerRefresh / dotClockHz;
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string progressLine(const Progress& p, int columns) {
    const std::size_t width = static_cast<std::size_t>(std::max(columns - 1, 1));
    const std::uint64_t total = std::max<std::uint64_t>({p.total, p.done, 1});
    const double speed = p.elapsedSeconds > 0 ? demoSeconds(p.done) / p.elapsedSeconds : 0;
    const double left = speed > 0 ? demoSeconds(total - p.done) / speed : 0;
    const std::string head = "vorla: " + p.label + " ";
    // The details, the most needed first; the bar takes what room is left.
    std::vector<std::string> details = {
        std::to_string(p.done * 100 / total) + "%",
        p.finishing ? "finishing" : clockTime(p.elapsedSeconds) + " elapsed",
        p.finishing ? "" : clockTime(left) + " left",
        speed > 0 ? format("%.1fx real time", speed) : "",
        "frame " + std::to_string(p.done) + " of " + std::to_string(total),
    };
    std::erase(details, "");
    constexpr std::size_t minBar = 10, maxBar = 40;
    for (;;) {
        std::string tail;
        for (const std::string& d : details) tail += "  " + d;
        const std::size_t fixed = head.size() + 2 + tail.size();  // the bar's brackets
        if (fixed + minBar <= width || details.size() == 1) {
            const std::size_t bar = fixed + minBar <= width ? std::min(maxBar, width - fixed) : 0;
            const auto filled = static_cast<std::size_t>(p.done * bar / total);
            std::string line = head;
            if (bar > 0) {
                line.push_back('[');
                line.append(filled, '#');
                line.append(bar - filled, ' ');
                line.push_back(']');
            }
            line += tail;
            return line.substr(0, width);
        }
        details.pop_back();
    }
}

std::string progressSummary(std::uint64_t frames, double elapsedSeconds, std::uint64_t bytes,
                            int columns) {
    const std::string head = "vorla: " + std::to_string(frames) + " frames";
    const std::string demo = " (" + format("%.1f", demoSeconds(frames)) + " s of the demo)";
    const std::string took = " in " + format("%.1f", elapsedSeconds) + " s";
    const std::string speed =
        elapsedSeconds > 0 ? ", " + format("%.1fx real time", demoSeconds(frames) / elapsedSeconds)
                           : "";
    const std::string size =
        bytes > 0 ? ", " + format("%.1f MB written", static_cast<double>(bytes) / 1e6) : "";
    // The least needed details go first while the line is wider than the terminal.
    const std::string lines[] = {head + demo + took + speed + size, head + took + speed + size,
                                 head + took + speed, head + took};
    const std::size_t width = static_cast<std::size_t>(std::max(columns - 1, 1));
    for (const std::string& line : lines) {
        if (columns <= 0 || line.size() <= width) return line;
    }
    // Narrower still: cut at the last space that fits.
    const std::size_t cut = lines[3].rfind(' ', width);
    return lines[3].substr(0, cut == std::string::npos || cut == 0 ? width : cut);
}

namespace {

class RecorderDisplay final : public Display {
  public:
    explicit RecorderDisplay(Recorder::State& s) : s_(s) {}
    std::string open() override {
        installStopSignals();
        if (s_.open) return "";
        std::string error = s_.sink->begin();
        s_.open = error.empty();
        return error;
    }
    int close() override {
        if (!s_.open) return exitCode();
        s_.open = false;
        s_.renderTo(refreshEndFrame(s_.firstRefresh + s_.frames));
        if (s_.stopped) {
            s_.drawProgress(true);
        } else {
            s_.drawProgress(false, true);  // the sink may take a while to complete its output
        }
        s_.sink->finish(!s_.stopped);
        if (!s_.stopped && s_.sink->error().empty()) {
            s_.drawSummary();
        } else if (!s_.stopped && s_.progress) {
            std::fputc('\n', stderr);
        }
        if (!s_.sink->error().empty()) {
            std::fprintf(stderr, "vorla: %s\n", s_.sink->error().c_str());
        } else if (s_.stopped) {
            std::fprintf(stderr, "vorla: stopped after %llu frames\n",
                         static_cast<unsigned long long>(s_.frames));
        }
        return exitCode();
    }
    void refresh(const video::Block& frame, const video::Palette& palette,
                 const Refresh& info) override {
        s_.sink->frame(s_.frames, frame, palette, info);
        ++s_.frames;
        s_.drawProgress(false);
    }
    bool takeViewerInput() override {
        if (stopSignalled() || !s_.sink->error().empty()) s_.stopped = true;
        return s_.stopped;
    }

  private:
    // 1 when a stop cut the recording short or its output failed.
    int exitCode() const { return s_.stopped || !s_.sink->error().empty() ? 1 : 0; }

    Recorder::State& s_;
};

class RecorderSound final : public SoundDevice {
  public:
    explicit RecorderSound(Recorder::State& s) : s_(s) {}
    std::string open() override { return ""; }
    void start(ModulePlayer& player) override {
        s_.player = &player;
        // Handed over mid-song: the recording begins at the refresh the player has reached.
        const std::uint64_t done = player.renderedFrames();
        if (done > s_.rendered) {
            s_.ticks = s_.firstRefresh = refreshesEndedBy(done);
            s_.rendered = done;
        }
    }
    void stop() override {
        // What was heard up to now keeps its music; the rest of the file is silence.
        s_.renderTo(refreshEndFrame(s_.ticks));
        s_.player = nullptr;
    }
    void close() override {}
    std::uint64_t heardFrames() override {
        return refreshEndFrame(s_.ticks > 0 ? s_.ticks - 1 : 0);
    }

  private:
    Recorder::State& s_;
};

class RecorderClock final : public RefreshClock {
  public:
    explicit RecorderClock(Recorder::State& s) : s_(s) {}
    void start(void (*onTick)()) override { s_.onTick = onTick; }
    void stop() override { s_.onTick = nullptr; }
    void awaitTick(const std::atomic<std::uint16_t>&) override {
        // Virtual time: the wait itself is the next refresh. Its music is
        // rendered now, so the file holds exactly what was heard while it showed.
        ++s_.ticks;
        s_.renderTo(refreshEndFrame(s_.ticks));
        if (s_.onTick != nullptr) s_.onTick();
    }

  private:
    Recorder::State& s_;
};

}  // namespace

Recorder::Recorder(std::unique_ptr<FrameSink> sink, std::uint64_t expectedFrames, bool progress,
                   std::string label)
    : state_(std::make_unique<State>()) {
    state_->sink = std::move(sink);
    state_->expectedFrames = expectedFrames;
    state_->progress = progress;
    state_->label = std::move(label);
    // A refresh's music is 629 or 630 sample frames; a second of room means the
    // scratch buffer is never reallocated while scenes run.
    state_->scratch.reserve(2 * sampleRate);
    state_->display = std::make_unique<RecorderDisplay>(*state_);
    state_->sound = std::make_unique<RecorderSound>(*state_);
    state_->clock = std::make_unique<RecorderClock>(*state_);
}

Recorder::~Recorder() = default;
Display& Recorder::display() {
    return *state_->display;
}
SoundDevice& Recorder::sound() {
    return *state_->sound;
}
RefreshClock& Recorder::clock() {
    return *state_->clock;
}
std::uint64_t Recorder::frames() const {
    return state_->frames;
}

}  // namespace platform
