// The recorder's file output: a PNG per refresh, the music as a WAV file and
// the song's place at each refresh, in one directory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/offline/recorder.h"
#include "platform/offline/wav_file.h"

namespace platform {

/// Writer threads a recording uses on this machine: 4 where it may run on two cores or
/// more (usableCores, so `taskset` counts); 0 (frames written on the demo's own thread)
/// on one.
unsigned defaultWriterThreads();

/// A sink that writes NNNNNN.png, audio.wav and timeline.csv into dir (NNNNNN and the
/// timeline's first column: the refresh of a whole run, Refresh::index), encoding
/// the frames on `writers` threads of its own (0: on the caller's thread; at
/// most 4). At most three frames per writer are in flight; the files and the
/// table appear in refresh order.
std::unique_ptr<FrameSink> makeDirectorySink(const std::string& dir,
                                             unsigned writers = defaultWriterThreads());

/// The sink of one span of a recording made in several processes: its pictures go into
/// dir (prepared already, and shared with the other spans), and each refresh, once its
/// picture and every earlier one of the span are on disk, to the pipe fd with its music
/// (takeListedRefresh reads them back).
std::unique_ptr<FrameSink> makeSpanSink(const std::string& dir, int fd, unsigned writers = 0);

/// One refresh as a span's sink hands it on: its timeline fields and the music heard up
/// to its end; or, with tail, the music after the span's last refresh.
struct ListedRefresh {
    Refresh info{};
    std::vector<std::int16_t> music;  ///< interleaved stereo
    bool tail = false;
};

/// Reads the record that begins at bytes[at] into out and moves at past it; false (at
/// unchanged) while bytes does not hold all of it yet.
bool takeListedRefresh(std::span<const std::uint8_t> bytes, std::size_t& at, ListedRefresh& out);

/// A recording's timeline.csv and audio.wav: each refresh's line and the music heard up
/// to its end reach the disk together, so a run cut short leaves valid files.
class RecordingFiles {
  public:
    RecordingFiles() = default;
    ~RecordingFiles();
    RecordingFiles(const RecordingFiles&) = delete;
    RecordingFiles& operator=(const RecordingFiles&) = delete;

    /// Creates dir/audio.wav and dir/timeline.csv (with its header) anew. Returns "" or
    /// a one-line error.
    std::string open(const std::string& dir);
    /// Writes the line of refresh info.index, then appends the music heard up to its end,
    /// and flushes both. True once the line is written: the refresh then belongs to the
    /// recording, even if its music could not be written after it (error() says so).
    bool list(const Refresh& info, std::span<const std::int16_t> music);
    /// The same for refreshes in order, their lines in one write and their music after:
    /// the number listed, fewer than given only when the timeline could not take them all
    /// (error() says so; the music is that of the refreshes listed).
    std::size_t list(std::span<const ListedRefresh> refreshes);
    /// Appends tail, the music after the last refresh (none once a write has failed),
    /// and completes both files; further calls do nothing.
    void close(std::span<const std::int16_t> tail);
    /// "" while all is well, else "cannot write PATH: reason" for the first failure.
    std::string error() const { return error_; }

  private:
    std::size_t writeLines(std::string_view lines);
    void timelineFailed(int error);
    void noteWavError();

    std::string timelinePath_;
    int timeline_ = -1;
    std::uint64_t timelineBytes_ = 0;  // complete lines on disk
    WavFile wav_;
    std::string error_;
};

/// Bytes of the files in dir, a folder that holds a recording and nothing else.
std::uint64_t recordingBytes(const std::string& dir);

/// Removes from dir, a recording's folder, the pictures of refreshes [from, until) (until
/// 0: to the end), and what a process ended while writing one of them left (NNNNNN.png.part,
/// where the file system cannot make files without a name). Best effort: for a run that
/// has failed already and says so.
void removePictures(const std::string& dir, std::uint64_t from, std::uint64_t until = 0);

/// Creates dir (and its parents) if missing and checks that files can be made in it.
/// A folder holding an older recording has that recording's files removed; one that
/// holds anything else is refused. Returns "" or a one-line error.
std::string prepareOutputDirectory(const std::string& dir);

}  // namespace platform
