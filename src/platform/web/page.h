// The web page as the live run's machine: the calls into the page's script
// (vorla-page.js) that stand in for the window and the audio device.
#pragma once

#include <cstdint>
#include <span>

namespace platform::web {

/// True when the program runs in a page that gave it a canvas and a running audio
/// output (false under node, where only the recorder can run).
bool pageAvailable();

/// Makes the canvas visible; the page sizes it to a whole scale factor of 320x200.
void showCanvas();

/// Hands one refresh's finished picture to the page, which puts it on the canvas on
/// the animation frame that reaches the screen while that refresh's music is heard.
/// pixels are 320x200 RGBA bytes (alpha 255); refresh is the recorder's frame number
/// of this picture, position and row what the scene saw. The page copies the pixels.
void presentPixels(std::span<const std::uint8_t> pixels, std::uint64_t refresh,
                   std::uint16_t position, std::uint16_t row, int scene);

/// False once the music heard is past the end of this refresh: its picture would
/// never be shown, as a later one is due (the clock is catching up).
bool pictureDue(std::uint64_t refresh);

/// The run has ended: the page shows that the demo is over.
void runEnded();

/// True once the viewer has asked for the run (clicked the start card) and the page's
/// sound output is ready; until then the page shows its start card.
bool viewerStarted();

/// Everything the run prepares while the start card shows is done (the song's tape is
/// whole, the scene starts are saved); the page notes it for whoever looks.
void preparedAhead();

/// True once the user asked to stop (Escape pressed since the run began).
bool stopAsked();

/// True while the viewer has the page paused (Space, the bar's button, a step).
bool paused();

/// Starts the page's sound output afresh, its first sample frame being the song's frame
/// songFrame: nothing queued, nothing taken, nothing heard.
void startAudio(std::uint64_t songFrame);

/// Queues interleaved 16-bit stereo sample frames to be played after those already queued.
void queueAudio(std::span<const std::int16_t> samples);

/// Sample frames the audio output has taken from the queue since startAudio; what is
/// queued beyond them is what a stall of the page can live on.
std::uint64_t audioTaken();

/// Sample frames of the queued audio the listener has heard since startAudio: the
/// output's own report of the moment at its speakers (getOutputTimestamp, else its
/// latency) mapped onto the frames taken; never decreases, and stands still while paused.
std::uint64_t audioHeard();

/// Stops the sound output; what is still queued is dropped.
void stopAudio();

/// Sleeps for about ms milliseconds (0: only lets the page run), letting the page
/// draw, play and take input.
void sleepMs(int ms);

/// The page's monotonic clock, in milliseconds.
double nowMs();

}  // namespace platform::web
