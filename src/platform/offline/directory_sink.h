// The recorder's file output: a PNG per refresh, the music as a WAV file and
// the song's place at each refresh, in one directory.
#pragma once

#include <memory>
#include <string>

#include "platform/offline/recorder.h"

namespace platform {

/// Writer threads a recording uses on this machine: one fewer than its cores,
/// at most 4; 0 (frames written on the demo's own thread) on a single core.
unsigned defaultWriterThreads();

/// A sink that writes NNNNNN.png, audio.wav and timeline.csv into dir (NNNNNN and the
/// timeline's first column: the refresh of a whole run, RefreshInfo::index), encoding
/// the frames on `writers` threads of its own (0: on the caller's thread; at
/// most 4). At most three frames per writer are in flight; the files and the
/// table appear in refresh order.
std::unique_ptr<FrameSink> makeDirectorySink(const std::string& dir,
                                             unsigned writers = defaultWriterThreads());

/// Creates dir (and its parents) if missing and checks that files can be made in it.
/// A folder holding an older recording has that recording's files removed; one that
/// holds anything else is refused. Returns "" or a one-line error.
std::string prepareOutputDirectory(const std::string& dir);

}  // namespace platform
