// The web page as the live run's machine: the calls into the page's script
// (vorla-page.js) that stand in for the window and the audio device, and the
// refresh the web clock has reached.
#pragma once

#include <cstdint>
#include <span>

namespace platform::web {

/// True when the program runs in a page that gave it a canvas and a running audio
/// output (false under node, where only the recorder can run).
bool pageAvailable();

/// Makes the canvas visible; the page sizes it to a whole scale factor of 320x200.
void showCanvas();

/// Draws one refresh: pixels are 320x200 RGBA bytes (alpha 255). refresh is the
/// recorder's frame number of this picture, position and row what the scene saw.
void presentPixels(std::span<const std::uint8_t> pixels, std::uint64_t refresh,
                   std::uint16_t position, std::uint16_t row, int scene);

/// The run has ended: the page shows that the demo is over.
void runEnded();

/// True once the user asked to stop (Escape pressed since the run began).
bool stopAsked();

/// Starts the page's sound output afresh: nothing queued, nothing heard.
void startAudio();

/// Queues interleaved 16-bit stereo sample frames to be played after those already queued.
void queueAudio(std::span<const std::int16_t> samples);

/// Sample frames of the queued audio the listener has heard since startAudio
/// (frames played by the audio output less its output latency); never decreases.
std::uint64_t audioHeard();

/// Stops the sound output; what is still queued is dropped.
void stopAudio();

/// Sleeps for about ms milliseconds, letting the page draw, play and take input.
void sleepMs(int ms);

/// The refresh boundary the web clock ticked last, counted from the song's start:
/// the picture a scene shows after boundary b is the one the recorder writes as frame b.
extern std::uint64_t refreshesTicked;

}  // namespace platform::web
