// A recording straight into a video file through the ffmpeg program: the run
// cut into segments that several encoders take side by side, the music beside
// them, and the file under its own name only once the run has ended well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/offline/recorder.h"

namespace platform {

struct VideoOptions {
    std::string path;  ///< ends in .mkv (FFV1 and FLAC, lossless) or .mp4 (H.264 and AAC)
    int scale = 4;     ///< every pixel a scale x scale square
    int fps = 0;       ///< output frame rate; 0: the native 70.0863 Hz, as an exact rational
};

/// Output frames per segment of a video: each segment is encoded on its own, side by
/// side with others, and they are joined as encoded. Fixed, so the same export gives
/// the same file on any machine.
inline constexpr std::uint64_t videoSegmentFrames = 128;

/// The sink behind --video. begin() fails with one line if ffmpeg is missing or the
/// file's folder cannot be written; a run that fails or is stopped leaves no file
/// and removes only what it made. A link is written through; a pipe or a device
/// gets the finished file's bytes as they are muxed.
std::unique_ptr<FrameSink> makeVideoSink(const VideoOptions& options);

/// With an output rate of fps: the refresh that output frame j shows, the newest one
/// begun by its time j / fps, as a fixed-refresh display would show it.
constexpr std::uint64_t refreshAtOutputFrame(std::uint64_t j, int fps) {
    return j * dotClockHz / (dotsPerRefresh * static_cast<std::uint64_t>(fps));
}

/// With an output rate of fps: output frames whose time falls within the first n refreshes.
constexpr std::uint64_t outputFramesFor(std::uint64_t n, int fps) {
    const std::uint64_t scaled = n * dotsPerRefresh * static_cast<std::uint64_t>(fps);
    return (scaled + dotClockHz - 1) / dotClockHz;
}

}  // namespace platform
