// The recorder's file output: a PNG per refresh, the music as a WAV file and
// the song's place at each refresh, in one directory.
#pragma once

#include <memory>
#include <string>

#include "platform/recorder.h"

namespace platform {

/// A sink that writes NNNNNN.png, audio.wav and timeline.csv into dir.
std::unique_ptr<FrameSink> makeDirectorySink(const std::string& dir);

/// Creates dir (and its parents) if missing and checks that files can be made
/// in it. Returns "" or a one-line error.
std::string prepareOutputDirectory(const std::string& dir);

}  // namespace platform
