// Reading back what an export wrote, through ffprobe and ffmpeg as a viewer's
// tools would, and runs of the demo that the user stops part-way.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace testing_support {

/// ffprobe's fields (codec_name, width, r_frame_rate, nb_read_packets, ...) of one stream
/// ("v:0", "a:0") of file; packets are counted, one per frame for video. Empty if ffprobe
/// cannot read it.
std::map<std::string, std::string> probeStream(const std::string& file, const std::string& stream);

/// Sample frames of the first audio stream of file, decoded to 16-bit stereo.
std::uint64_t decodedAudioFrames(const std::string& file);

/// One MD5 per decoded video frame of file (as rgb24, unscaled), in order.
std::vector<std::string> frameDigests(const std::string& file);

/// One MD5 per image of a recorder's NNNNNN.png sequence in dir (as rgb24), in order:
/// count images from number first on, or all from 0 when count is 0.
std::vector<std::string> recordedFrameDigests(const std::string& dir, std::uint64_t first = 0,
                                              std::uint64_t count = 0);

/// runVorla, with SIGINT sent after delay, as a user pressing Ctrl+C in the terminal.
ProgramResult runVorlaInterrupted(const std::vector<std::string>& args,
                                  std::chrono::milliseconds delay);

/// runVorla with env, sending signal once ready() (asked every few milliseconds) is true.
/// A run that is still going a minute after the signal is killed and reported with
/// exitCode hungExit, so a test of a stop can fail but never hang.
ProgramResult runVorlaSignalledWhen(const std::vector<std::string>& args,
                                    const std::vector<std::string>& env, int signal,
                                    const std::function<bool()>& ready);

/// The files in dir, by name, sorted.
std::vector<std::string> filesIn(const std::string& dir);

}  // namespace testing_support
