// The bridge to the page's script: each call forwards to the object the page
// hands to the module as Module.page (see web/page/vorla-page.js).
#include "platform/web/page.h"

#include <emscripten.h>

#include "platform/live.h"
#include "platform/machine.h"

namespace platform::web {

namespace {

// The song frame the page's sound output began at: the page counts its frames from there.
std::uint64_t audioStartFrame = 0;

// clang-format off
EM_JS(int, jsPageAvailable, (), {
    return typeof Module.page === "object" && Module.page !== null ? 1 : 0;
});
EM_JS(void, jsShowCanvas, (), { Module.page.showCanvas(); });
EM_JS(void, jsPresent, (const std::uint8_t* pixels, int bytes, double refresh, double begin,
                        double end, int position, int row, int scene), {
    Module.page.present(HEAPU8.subarray(pixels, pixels + bytes), refresh, begin, end, position,
                        row, scene);
});
EM_JS(void, jsRunEnded, (), { Module.page.runEnded(); });
EM_JS(int, jsViewerStarted, (), { return Module.page.started() ? 1 : 0; });
EM_JS(void, jsPreparedAhead, (), { Module.page.prepared(); });
EM_JS(int, jsStopAsked, (), { return Module.page.stopAsked() ? 1 : 0; });
EM_JS(int, jsPaused, (), { return Module.page.paused() ? 1 : 0; });

EM_JS(void, jsStartAudio, (double songFrame), { Module.page.startAudio(songFrame); });
EM_JS(void, jsQueueAudio, (const std::int16_t* samples, int count), {
    Module.page.queueAudio(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(double, jsAudioTaken, (), { return Module.page.audioTaken(); });
EM_JS(double, jsAudioHeard, (), { return Module.page.audioHeard(); });
EM_JS(void, jsStopAudio, (), { Module.page.stopAudio(); });
// clang-format on

std::uint64_t wholeFrames(double frames) {
    return frames > 0 ? static_cast<std::uint64_t>(frames) : 0;
}

// A song frame as the page counts it: from the start of its sound output.
double pageFrame(std::uint64_t songFrame) {
    return songFrame > audioStartFrame ? static_cast<double>(songFrame - audioStartFrame) : 0.0;
}

}  // namespace

bool pageAvailable() {
    return jsPageAvailable() != 0;
}

void showCanvas() {
    jsShowCanvas();
}

void presentPixels(std::span<const std::uint8_t> pixels, std::uint64_t refresh,
                   std::uint16_t position, std::uint16_t row, int scene) {
    // The page picks the picture by the music heard, so it gets the span of sample
    // frames the refresh lasts, counted as its sound output counts them.
    jsPresent(pixels.data(), static_cast<int>(pixels.size()), static_cast<double>(refresh),
              pageFrame(refreshEndFrame(refresh)), pageFrame(refreshEndFrame(refresh + 1)),
              position, row, scene);
}

bool pictureDue(std::uint64_t refresh) {
    return pageFrame(refreshEndFrame(refresh + 1)) > jsAudioHeard();
}

void runEnded() {
    jsRunEnded();
}

bool viewerStarted() {
    return jsViewerStarted() != 0;
}

void preparedAhead() {
    jsPreparedAhead();
}

bool stopAsked() {
    return jsStopAsked() != 0;
}

bool paused() {
    return jsPaused() != 0;
}

void startAudio(std::uint64_t songFrame) {
    audioStartFrame = songFrame;
    jsStartAudio(static_cast<double>(songFrame));
}

void queueAudio(std::span<const std::int16_t> samples) {
    jsQueueAudio(samples.data(), static_cast<int>(samples.size()));
}

std::uint64_t audioTaken() {
    return wholeFrames(jsAudioTaken());
}

std::uint64_t audioHeard() {
    return wholeFrames(jsAudioHeard());
}

void stopAudio() {
    jsStopAudio();
}

void sleepMs(int ms) {
    // The scenes keep their own loops: the build unwinds the wasm stack here
    // (Asyncify) and resumes it when the page's timer fires.
    emscripten_sleep(static_cast<unsigned>(ms));
}

double nowMs() {
    return emscripten_get_now();
}

}  // namespace platform::web

// The page creates its audio output at the music's own rate before the program
// runs, and shows the volume for as long as the window does: it asks the module
// for both rather than knowing them.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t vorla_sample_rate() {
    return platform::sampleRate;
}
extern "C" EMSCRIPTEN_KEEPALIVE int vorla_volume_shown_ms() {
    return platform::volumeShownMs;
}
