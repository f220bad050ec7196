// Program entry: reads the command line, picks the machine the demo runs on
// (a window, or the offline recorder), and runs the demo on it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/icon.h"
#include "driver/demo.h"
#include "driver/frame_stats.h"
#include "driver/moment.h"
#include "driver/options.h"
#include "driver/recording_costs.h"
#include "driver/song_export.h"
#include "inspect/capture.h"
#include "inspect/summary.h"
#include "platform/live.h"
#include "platform/machine.h"
#include "platform/offline/directory_sink.h"
#include "platform/offline/recorder.h"
#include "platform/offline/recorder_segments.h"
#include "platform/offline/run_spans.h"
#include "platform/offline/video_sink.h"

namespace {

constexpr int usageExitCode = 2;

// The demo on target, over the span the options ask for.
int run(const platform::Machine& target, const driver::Options& options) {
    if (options.stats) driver::enableFrameStats();
    platform::machine = target;
    // A viewer may seek anywhere at once; a recording takes the music refresh by refresh.
    return driver::runDemo({options.at.value_or(0), options.startScene, options.until.value_or(0),
                            options.mode == driver::Options::Mode::live});
}

// Where a recording's progress bar ends: the refresh it stops before.
std::uint64_t recordedEnd(const driver::Options& options) {
    return options.until.value_or(driver::wholeRunRefreshes);
}

// A recording's segments: as many as --jobs asks, else one per core from three on
// (with two, one process with its writer threads does as well), however busy the
// machine (the more processes, the larger its share of it); a single one for --stats,
// whose table is of one run's passes. They are cut by what each costs (its scenes' own
// costs, and the song's tape up to its end), so that they end together.
std::vector<platform::Span> recordingSpans(const driver::Options& options) {
    const std::uint64_t from = options.at.value_or(driver::firstRefreshOfScene(options.startScene));
    const unsigned cores = platform::spanCores();
    const unsigned segments = options.stats      ? 1
                              : options.jobs > 0 ? static_cast<unsigned>(options.jobs)
                              : cores >= platform::minimumCoresForSegments ? cores
                                                                           : 1;
    std::vector<platform::RefreshCost> stretches;
    for (const driver::SceneRecordingCost& c : driver::sceneRecordingCosts())
        stretches.push_back({c.firstRefresh, c.msPerRefresh});
    return platform::splitSpan(from, recordedEnd(options), options.until.value_or(0), segments,
                               platform::minimumSegment,
                               {stretches, driver::msPerRefreshBeforeSegmentEnd});
}

// One segment of a recording: the first one begins at the scene asked for by number, so
// it starts exactly where a recording in one process does.
int recordSpan(const platform::Machine& target, const driver::Options& options,
               const platform::Span& span, bool first) {
    platform::machine = target;
    return driver::runDemo(
        {first && !options.at ? 0 : span.from, first ? options.startScene : 1, span.until, false});
}

// Anything that would end the program without a word (an exception nothing
// catches, on any thread) says what it was on one line first.
[[noreturn]] void onTerminate() {
    const char* what = "an unexpected error";
    try {
        if (std::current_exception()) std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "vorla: internal error: %s\n", what);
    std::abort();
}

// The window's I: the inspector's capture armed while open, told as a summary
// with the run's fade and flash, and drawn as the wireframe.
class WindowInspector final : public platform::InspectorView {
  public:
    bool setOpen(bool open) override {
        if (!open) {
            inspect::disarm();
            return false;
        }
        inspect::arm();
        inspect::wantRunLevels();
        return inspect::runLevels().empty();
    }
    std::string summary() override {
        const inspect::ShownCapture& shown = inspect::shown();
        return inspect::summaryText(shown) +
               (shown.valid ? inspect::curveText(inspect::runLevels(), shown.info.index) : "");
    }
    std::vector<platform::OverlayLine> overlay() override {
        std::vector<platform::OverlayLine> lines;
        for (const inspect::Segment& s : inspect::wireframe(inspect::shown()))
            lines.push_back({s.x0, s.y0, s.x1, s.y1, s.rgb});
        return lines;
    }
};

}  // namespace

// What the run cannot go on without (memory, a thread) ends it with one line and
// exit code 1, as any other failure does.
int main(int argc, char** argv) try {
    std::set_terminate(onTerminate);
    // A file that reaches the size limit (ulimit -f) fails its write with EFBIG,
    // reported like any failed write, instead of killing the run unannounced.
    // ffmpeg inherits this and reports it too.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    const auto options =
        driver::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "vorla: %s (see vorla --help)\n", error.c_str());
        return usageExitCode;
    }
    switch (options->mode) {
        case driver::Options::Mode::help:
            std::fputs(driver::helpText(), stdout);
            return 0;
        case driver::Options::Mode::version:
            std::printf(
                "vorla %s\n"
                "MIT licence. The glyphs of its texts are DejaVu Sans Bold's, under the\n"
                "Bitstream Vera licence; see CREDITS.\n",
                VORLA_VERSION);
            return 0;
        case driver::Options::Mode::exportSong:
            return driver::exportSong(options->path);
        case driver::Options::Mode::record: {
            error = platform::prepareOutputDirectory(options->path);
            if (!error.empty()) {
                std::fprintf(stderr, "vorla: %s\n", error.c_str());
                return 1;
            }
            const std::vector<platform::Span> spans = recordingSpans(*options);
            if (spans.size() > 1) {
                return platform::recordInSegments(
                    options->path, spans, recordedEnd(*options), isatty(STDERR_FILENO) != 0,
                    [&](const platform::Machine& target, const platform::Span& span) {
                        return recordSpan(target, *options, span, span == spans.front());
                    },
                    // The song's tape, rendered once here up to each segment's start as
                    // the segments are made; each renders only its own span's.
                    [](const platform::Span& span) { driver::prepareSongBeforeRun(span.from); });
            }
            platform::Recorder recorder(platform::makeDirectorySink(options->path),
                                        recordedEnd(*options), isatty(STDERR_FILENO) != 0);
            return run({&recorder.display(), &recorder.sound(), &recorder.clock()}, *options);
        }
        case driver::Options::Mode::video: {
            platform::Recorder recorder(
                platform::makeVideoSink(
                    {options->path, options->scale, options->fps, recordedEnd(*options)}),
                recordedEnd(*options), isatty(STDERR_FILENO) != 0, "encoding");
            return run({&recorder.display(), &recorder.sound(), &recorder.clock()}, *options);
        }
        case driver::Options::Mode::live: {
            static WindowInspector inspector;
            auto sound = options->sound ? platform::makeAudioOutput() : platform::makeSilentSound();
            // The window's Space and -/+ act on the sound heard, where the device allows.
            auto display =
                platform::makeLiveDisplay({options->scale, options->fullscreen, options->vsync,
                                           dynamic_cast<platform::SoundControls*>(sound.get()),
                                           data::iconPixels.data(), data::iconSize, &inspector});
            auto clock = platform::makeAudioClock(*sound);
            return run({display.get(), sound.get(), clock.get()}, *options);
        }
    }
    return 0;
} catch (const std::bad_alloc&) {
    std::fputs("vorla: out of memory\n", stderr);
    return 1;
} catch (const std::exception& e) {
    std::fprintf(stderr, "vorla: cannot go on: %s\n", e.what());
    return 1;
}
