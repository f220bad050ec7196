// A recording straight into a video file through the ffmpeg program: the run
// cut into segments that several encoders take side by side, the music beside
// them, and the file under its own name only once the run has ended well.
#pragma once

#include <algorithm>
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
    std::uint64_t until =
        0;  ///< the refresh the run ends before, from the song's start; 0: not known
};

/// Output frames per segment of a video at most: each segment is encoded on its own, side
/// by side with others, and they are joined as encoded.
inline constexpr std::uint64_t videoSegmentFrames = 128;

/// Output frames per segment at least, but for a run's last one.
inline constexpr std::uint64_t videoShortestSegment = 16;

/// Encoders side by side at most: each ffmpeg takes about 200 MB at 1280x800, and 16
/// already export several times faster than real time.
inline constexpr unsigned videoMostEncoders = 16;

/// The output frames of the segment that begins at output frame first of a run of total
/// (0: not known): full segments, then, over the run's last stretch, a share of what is
/// left for each of the most encoders there can be, so that however many there are they
/// run out of work together. Depends on the run alone, so the same export gives the same
/// file on any machine.
constexpr std::uint64_t videoSegmentLength(std::uint64_t first, std::uint64_t total) {
    if (total <= first) return videoSegmentFrames;  // no plan, or past it: whole segments
    const std::uint64_t left = total - first;
    const std::uint64_t share = (left + videoMostEncoders - 1) / videoMostEncoders;
    return std::min(left, std::clamp(share, videoShortestSegment, videoSegmentFrames));
}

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
