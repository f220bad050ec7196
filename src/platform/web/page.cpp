// The bridge to the page's script: each call forwards to the object the page
// hands to the module as Module.page (see web/page/vorla-page.js).
#include "platform/web/page.h"

#include <emscripten.h>

namespace platform::web {

std::uint64_t refreshesTicked = 0;

namespace {

// clang-format off
EM_JS(int, jsPageAvailable, (), {
    return typeof Module.page === "object" && Module.page !== null ? 1 : 0;
});
EM_JS(void, jsShowCanvas, (), { Module.page.showCanvas(); });
EM_JS(void, jsPresent, (const std::uint8_t* pixels, int bytes, double refresh, int position,
                        int row, int scene), {
    Module.page.present(HEAPU8.subarray(pixels, pixels + bytes), refresh, position, row, scene);
});
EM_JS(void, jsRunEnded, (), { Module.page.runEnded(); });
EM_JS(int, jsStopAsked, (), { return Module.page.stopAsked() ? 1 : 0; });
EM_JS(void, jsStartAudio, (), { Module.page.startAudio(); });
EM_JS(void, jsQueueAudio, (const std::int16_t* samples, int count), {
    Module.page.queueAudio(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(double, jsAudioHeard, (), { return Module.page.audioHeard(); });
EM_JS(void, jsStopAudio, (), { Module.page.stopAudio(); });
// clang-format on

}  // namespace

bool pageAvailable() {
    return jsPageAvailable() != 0;
}

void showCanvas() {
    jsShowCanvas();
}

void presentPixels(std::span<const std::uint8_t> pixels, std::uint64_t refresh,
                   std::uint16_t position, std::uint16_t row, int scene) {
    jsPresent(pixels.data(), static_cast<int>(pixels.size()), static_cast<double>(refresh),
              position, row, scene);
}

void runEnded() {
    jsRunEnded();
}

bool stopAsked() {
    return jsStopAsked() != 0;
}

void startAudio() {
    jsStartAudio();
}

void queueAudio(std::span<const std::int16_t> samples) {
    jsQueueAudio(samples.data(), static_cast<int>(samples.size()));
}

std::uint64_t audioHeard() {
    const double heard = jsAudioHeard();
    return heard > 0 ? static_cast<std::uint64_t>(heard) : 0;
}

void stopAudio() {
    jsStopAudio();
}

void sleepMs(int ms) {
    // The scenes keep their own loops: the build unwinds the wasm stack here
    // (Asyncify) and resumes it when the page's timer fires.
    emscripten_sleep(static_cast<unsigned>(ms));
}

}  // namespace platform::web
