// The video sink. The run is cut into segments of output frames, shorter
// towards its end, and as many ffmpeg encoders as there are cores to use each
// take the next segment and encode it on its own, side by side: one encoder
// working a frame's slices in parallel spends much of its time waiting for the
// slowest slice, several single encoders never wait for each other. The demo
// writes each frame once into a ring of frames in flight; an encoder's thread
// turns it into the planes its encoder takes, so ffmpeg only encodes. The
// music goes to a WAV file beside them, and is encoded on its own while the
// last segments are. Once the run has ended, one last ffmpeg joins the
// segments and the music, copying them as encoded (every segment begins with
// a key frame), into the final container. An early stop only has temporary
// files to remove.
#include "platform/offline/video_sink.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/offline/child_process.h"
#include "platform/offline/run_spans.h"
#include "platform/offline/video_sink_planes.h"
#include "platform/offline/wav_file.h"
#include "platform/output_file.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

constexpr const char* package = "Debian package ffmpeg";

// A frame in flight: its palette indices, then its palette.
constexpr std::size_t frameRecordBytes = video::screenBytes + video::paletteBytes;

// How often a wait for room or for a frame looks at the stop signal.
constexpr auto stopCheck = std::chrono::milliseconds(50);

std::string lowerEnding(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

// A path as a concat list names it: quoted, each ' closed, escaped and reopened.
std::string quotedForList(const std::string& path) {
    std::string q = "'";
    for (const char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class VideoSink final : public FrameSink {
  public:
    explicit VideoSink(VideoOptions options)
        : options_(std::move(options)),
          output_(resolveOutput(options_.path)),
          lossless_(lowerEnding(options_.path) == ".mkv"),
          width_(video::screenWidth * options_.scale),
          height_(video::screenHeight * options_.scale) {}

    ~VideoSink() override {
        if (!finished_) abandon();
    }

    std::string begin() override {
        ffmpeg_ = findProgram("ffmpeg");
        if (ffmpeg_.empty()) {
            return "--video needs the ffmpeg program, which is not installed or not on PATH (" +
                   std::string(package) + ")";
        }
        using Kind = OutputPath::Kind;
        if (output_.kind == Kind::folder) return cannotWrite("it is a folder");
        if (output_.kind == Kind::other) {
            return cannotWrite(output_.error != 0 ? std::strerror(output_.error)
                                                  : "it is not a file, pipe or device");
        }
        // Checked before any work: the folder must exist and take new files. The
        // temporaries go beside the file they become, or for a pipe or a device
        // beside the name given.
        const std::filesystem::path beside(output_.kind == Kind::stream ? options_.path
                                                                        : output_.target);
        std::filesystem::path folder = beside.parent_path();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec))
            return cannotWrite("no folder " + folder.string());
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return cannotWrite(std::strerror(errno));
        stem_ = (folder / beside.stem()).string();
        const std::string ending = lossless_ ? ".mkv" : ".mp4";
        listFd_ = createTemporary(stem_ + ".part-list", ".txt", temporaries_.list);
        if (listFd_ < 0 || !makeTemporary(stem_ + ".part", ending, temporaries_.muxed) ||
            !makeTemporary(stem_ + ".part-music", lossless_ ? ".mka" : ".m4a",
                           temporaries_.music)) {
            return cannotWrite(std::strerror(errno));
        }
        std::string audio;
        const int audioFd = createTemporary(stem_ + ".part-audio", ".wav", audio);
        if (audioFd < 0) return cannotWrite(std::strerror(errno));
        temporaries_.audio = audio;
        if (!wav_.open(audio, audioFd).empty()) return cannotWrite(wav_.reason());
        if (!makeTemporary(stem_ + ".part-frames", ".raw", temporaries_.ring))
            return cannotWrite(std::strerror(errno));
        ring_ = std::fopen(temporaries_.ring.c_str(), "w+b");  // read back as well as written
        if (ring_ == nullptr) return cannotWrite(std::strerror(errno));
        return startEncoders();
    }

    void frame(std::uint64_t index, const video::Block& frame, const video::Palette& palette,
               const Refresh& info) override {
        if (!error().empty()) return;
        if (refreshes_++ == 0) planSegments(info.index);
        if (options_.fps == 0) {
            hand(frame, palette);
            return;
        }
        // Each output frame shows the newest refresh begun by its time: some
        // refreshes are never shown (below 70 Hz) or shown twice (above).
        while (refreshAtOutputFrame(handed_, options_.fps) <= index) {
            if (!hand(frame, palette)) return;
        }
    }

    void audio(std::span<const std::int16_t> samples) override {
        wav_.append(samples);
        noteWavFailure();
    }

    void finish(bool complete) override {
        finished_ = true;
        wav_.close();
        noteWavFailure();
        // The music is encoded while the encoders take what is left in the ring and end.
        ChildProcess music;
        if (complete && error().empty()) {
            const std::string e = music.start(ffmpeg_, musicArguments(), false);
            if (!e.empty()) fail(e);
        }
        endHanding(!complete || !error().empty());
        joinEncoders();
        if (complete && stopSignalled()) fail(stoppedMessage());
        if (complete && error().empty()) {
            const int encoded = music.wait();
            if (encoded == ChildProcess::stoppedExit) {
                fail(stoppedMessage());
            } else if (encoded != 0) {
                fail("ffmpeg could not encode the music of " + options_.path + ": " +
                     music.firstErrorLine());
            }
        }
        if (!complete || !error().empty()) {
            if (error().empty()) fail(stoppedMessage());
            removeTemporaries();
            return;
        }
        // A stop during the last step, the muxing, still leaves an older file of
        // the same name as it was.
        std::string e = writeList();
        ChildProcess muxer;
        if (e.empty() && output_.kind == OutputPath::Kind::stream) {
            sayIfPipeHasNoReader(output_.target, options_.path);
        }
        if (e.empty()) e = muxer.start(ffmpeg_, muxArguments(), false);
        const int muxed = e.empty() ? muxer.wait() : 0;
        if (muxed == ChildProcess::stoppedExit) {
            e = stoppedMessage();
        } else if (muxed != 0) {
            e = "ffmpeg could not write " + options_.path + ": " + muxer.firstErrorLine();
        }
        if (e.empty() && !temporaries_.muxed.empty()) {
            if (std::rename(temporaries_.muxed.c_str(), output_.target.c_str()) == 0) {
                temporaries_.muxed.clear();  // it is the file now
            } else {
                e = cannotWrite(std::strerror(errno));
            }
        }
        if (!e.empty()) fail(e);
        removeTemporaries();
    }

    std::string error() const override {
        const std::lock_guard lock(mutex_);
        return error_;
    }

    std::uint64_t bytesWritten() const override {
        std::error_code ec;
        const auto size = std::filesystem::file_size(output_.target, ec);
        return ec || !error().empty() ? 0 : size;
    }

  private:
    // One segment: its first output frame and its length as planned; once
    // taken, its file; once read whole, the output frames it got.
    struct Segment {
        std::uint64_t first = 0;
        std::uint64_t planned = 0;
        std::string file;
        std::uint64_t frames = 0;
        bool read = false;
    };

    // The export's own temporaries, made new here (never an older file of the
    // same name), so that only they are removed at the end. A pipe or a device
    // gets the muxed file directly: no temporary for it.
    bool makeTemporary(const std::string& stem, const std::string& ending, std::string& made) {
        if (&made == &temporaries_.muxed && output_.kind == OutputPath::Kind::stream) return true;
        std::string name;
        const int fd = createTemporary(stem, ending, name);
        if (fd < 0) return false;
        ::close(fd);  // ffmpeg writes it by name, over the empty file made here
        made = name;
        return true;
    }

    std::string cannotWrite(const std::string& why) const {
        return "cannot write " + options_.path + ": " + why;
    }

    // The export's error, unless an earlier one came first; the encoders stop.
    void fail(const std::string& why) {
        {
            const std::lock_guard lock(mutex_);
            if (error_.empty()) error_ = why;
        }
        changed_.notify_all();
    }

    // A failed write of the music is the export's error, unless an earlier one came first.
    void noteWavFailure() {
        if (wav_.failed()) fail(cannotWrite("the music could not be written: " + wav_.reason()));
    }

    std::string stoppedMessage() const {
        return "export stopped after " + std::to_string(refreshes_) + " frames; " + options_.path +
               " was not written";
    }

    // ffmpeg reads "name:" as a protocol and "-name" as an option: every path it
    // is given is marked as a plain file.
    static std::string asFile(const std::string& path) { return "file:" + path; }

    // As many encoders as there are cores beside the demo's own, each on as
    // many threads as leaves none idle. Fewer when threads cannot be had (a
    // memory limit); none is an error.
    std::string startEncoders() {
        // The cores this process may use, so taskset counts, as for the
        // recorder's segments. Not fewer for the machine's load: an encoder does
        // no work another would not, so fewer of them would only leave the
        // export a smaller share of a busy machine (at a load of 50 on 15 cores,
        // one encoder instead of 14).
        const unsigned cores = usableCores();
        const unsigned wanted = std::clamp(cores - 1, 1u, videoMostEncoders);
        encoderThreads_ = std::max(1u, cores / wanted);
        // Room for two segments an encoder and one more: the oldest segment still
        // being read holds the ring back, and an encoder that the machine slows
        // down would otherwise soon stall the demo and then every other encoder.
        ringFrames_ = (2 * wanted + 1) * videoSegmentFrames;
        for (unsigned k = 0; k < wanted; ++k) {
            try {
                encoders_.emplace_back([this] { encodeSegments(); });
            } catch (const std::system_error& e) {
                if (encoders_.empty())
                    return "cannot start the encoders' threads: " + std::string(e.what());
                break;
            }
        }
        return "";
    }

    // The run's length in output frames, from the first refresh recorded: the
    // segments' plan. Encoders wait for it before they take a segment.
    void planSegments(std::uint64_t firstRefresh) {
        const std::uint64_t refreshes =
            options_.until > firstRefresh ? options_.until - firstRefresh : 0;
        {
            const std::lock_guard lock(mutex_);
            total_ = options_.fps == 0 ? refreshes : outputFramesFor(refreshes, options_.fps);
            planned_ = true;
        }
        changed_.notify_all();
    }

    // One output frame into the ring, once the oldest segment still being read
    // leaves room for it. False when it could not be: an encoder failed, the
    // ring could not be written, or a stop was signalled (which the recorder
    // acts on at this refresh).
    bool hand(const video::Block& frame, const video::Palette& palette) {
        const std::uint64_t n = handed_;
        {
            std::unique_lock lock(mutex_);
            while (error_.empty() && n >= readThrough_ + ringFrames_) {
                if (stopSignalled()) return false;
                changed_.wait_for(lock, stopCheck);
            }
            if (!error_.empty()) return false;
        }
        std::array<std::uint8_t, frameRecordBytes> record;
        std::memcpy(record.data(), frame.data(), video::screenBytes);
        std::memcpy(record.data() + video::screenBytes, palette.data(), video::paletteBytes);
        if (!ringAccess(n, record.data(), true)) {
            fail(cannotWrite("the frames in flight could not be kept: " +
                             std::string(std::strerror(errno))));
            return false;
        }
        {
            const std::lock_guard lock(mutex_);
            handed_ = n + 1;
        }
        changed_.notify_all();
        return true;
    }

    // No more frames come: the encoders finish the segments they have, or with
    // abandon set drop them at once.
    void endHanding(bool abandon) {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
            abandoned_ = abandoned_ || abandon;
        }
        changed_.notify_all();
    }

    void joinEncoders() {
        for (std::thread& t : encoders_) t.join();
        encoders_.clear();
    }

    // Reads or writes output frame n's record at its place in the ring.
    bool ringAccess(std::uint64_t n, std::uint8_t* record, bool write) {
        const auto at = static_cast<long>((n % ringFrames_) * frameRecordBytes);
        const std::lock_guard lock(ringMutex_);
        if (std::fseek(ring_, at, SEEK_SET) != 0) return false;
        if (write) {
            return std::fwrite(record, 1, frameRecordBytes, ring_) == frameRecordBytes &&
                   std::fflush(ring_) == 0;
        }
        return std::fread(record, 1, frameRecordBytes, ring_) == frameRecordBytes;
    }

    // An encoder's thread: segment after segment, until the run has no more.
    void encodeSegments() {
        try {
            std::vector<std::uint8_t> record(frameRecordBytes);
            std::vector<std::uint8_t> planes(planeBytes(layout(), width_, height_));
            for (;;) {
                Segment next;
                std::size_t number = 0;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return planned_ || ended_ || !error_.empty(); });
                    number = segments_.size();
                    next.first =
                        segments_.empty() ? 0 : segments_.back().first + segments_.back().planned;
                    next.planned = videoSegmentLength(next.first, total_);
                    segments_.push_back(next);
                }
                if (!encodeSegment(number, next.first, next.planned, record, planes)) return;
            }
        } catch (const std::bad_alloc&) {
            fail("out of memory");
        } catch (const std::exception& e) {
            fail("cannot go on: " + std::string(e.what()));
        }
    }

    // True while the export goes on: nothing failed and the frames are still wanted.
    bool wanted() const {
        const std::lock_guard lock(mutex_);
        return error_.empty() && !abandoned_;
    }

    // Waits until output frame n is in the ring (true) or will never be (false).
    bool awaitFrame(std::uint64_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return handed_ > n || ended_ || !error_.empty(); });
        return handed_ > n && error_.empty() && !abandoned_;
    }

    // Segment number's frames through one encoder of its own into a file of its
    // own. False once there is nothing more to encode, or the export failed.
    bool encodeSegment(std::size_t number, std::uint64_t first, std::uint64_t length,
                       std::vector<std::uint8_t>& record, std::vector<std::uint8_t>& planes) {
        if (!awaitFrame(first)) return false;
        std::string file;
        const int fd =
            createTemporary(stem_ + ".part-video-" + std::to_string(number), ".nut", file);
        if (fd < 0) {
            fail(cannotWrite(std::strerror(errno)));
            return false;
        }
        ::close(fd);  // ffmpeg writes it by name, over the empty file made here
        {
            const std::lock_guard lock(mutex_);
            segments_[number].file = file;
        }
        ChildProcess encoder;
        const std::string e = encoder.start(ffmpeg_, encodeArguments(file), true);
        if (!e.empty()) {
            fail(e);
            return false;
        }
        std::uint64_t n = first;
        for (; n < first + length && awaitFrame(n); ++n) {
            if (!ringAccess(n, record.data(), false)) {
                fail(cannotWrite("the frames in flight could not be read back: " +
                                 std::string(std::strerror(errno))));
                break;
            }
            video::Block frame;
            video::Palette palette;
            std::memcpy(frame.data(), record.data(), video::screenBytes);
            std::memcpy(palette.data(), record.data() + video::screenBytes, video::paletteBytes);
            expandPlanes(frame, palette, options_.scale, layout(), planes.data());
            if (!encoder.write(planes.data(), planes.size())) {
                if (stopSignalled()) break;
                encoder.wait();
                const std::string why = encoder.firstErrorLine();
                fail("ffmpeg stopped encoding " + options_.path + (why.empty() ? "" : ": " + why));
                return false;
            }
        }
        segmentRead(number, n - first);
        if (!wanted() || stopSignalled()) {
            encoder.terminate();
            return false;
        }
        // A stop meanwhile is the demo's thread's to report, as any other stop.
        const int encoded = encoder.wait();
        if (encoded == ChildProcess::stoppedExit) return false;
        if (encoded != 0) {
            fail("ffmpeg could not encode " + options_.path + ": " + encoder.firstErrorLine());
            return false;
        }
        return true;
    }

    // Segment number has been read, with frames output frames: the ring may reuse its room.
    void segmentRead(std::size_t number, std::uint64_t frames) {
        {
            const std::lock_guard lock(mutex_);
            segments_[number].frames = frames;
            segments_[number].read = true;
            while (oldestUnread_ < segments_.size() && segments_[oldestUnread_].read) {
                readThrough_ += segments_[oldestUnread_].planned;
                ++oldestUnread_;
            }
        }
        changed_.notify_all();
    }

    PlaneLayout layout() const { return lossless_ ? PlaneLayout::gbrp : PlaneLayout::yuv420p; }

    std::string rate() const {
        if (options_.fps != 0) return std::to_string(options_.fps);
        return std::to_string(dotClockHz) + "/" + std::to_string(dotsPerRefresh);
    }

    // The time output frame n begins at, in whole microseconds, rounded.
    std::uint64_t microsecondsAt(std::uint64_t n) const {
        constexpr std::uint64_t perSecond = 1000000;
        const std::uint64_t numerator =
            options_.fps != 0 ? n * perSecond : n * dotsPerRefresh * perSecond;
        const std::uint64_t denominator =
            options_.fps != 0 ? static_cast<std::uint64_t>(options_.fps) : dotClockHz;
        return (2 * numerator + denominator) / (2 * denominator);
    }

    // The segments in order, for ffmpeg's concat demuxer, each with its length in
    // seconds to the microsecond, which is all the list can say. Each length is
    // the difference of the rounded times its segment begins and ends at, so
    // their sum never drifts more than half a microsecond from a segment's exact
    // start, and the join puts every segment's frames at their exact times.
    std::string writeList() {
        std::string list = "ffconcat version 1.0\n";
        std::uint64_t first = 0;
        for (const Segment& s : segments_) {
            if (s.frames == 0) continue;
            const std::uint64_t length = microsecondsAt(first + s.frames) - microsecondsAt(first);
            first += s.frames;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%llu.%06llu",
                          static_cast<unsigned long long>(length / 1000000),
                          static_cast<unsigned long long>(length % 1000000));
            const std::string absolute = std::filesystem::absolute(s.file).string();
            list += "file " + quotedForList(asFile(absolute)) + "\nduration " + seconds + "\n";
        }
        const int error =
            writeAll(listFd_, {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()});
        return error == 0 ? "" : cannotWrite(std::strerror(error));
    }

    std::vector<std::string> common() const {
        return {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y"};
    }

    // The container named, not left to ffmpeg to guess from a name, which a
    // temporary, a link's target or a device need not end in.
    std::vector<std::string> container() const { return {"-f", lossless_ ? "matroska" : "mp4"}; }

    std::vector<std::string> encodeArguments(const std::string& file) const {
        std::vector<std::string> a = common();
        // The planes come down the pipe at the output size, squares made and
        // colours converted: the encoder takes them as they are.
        a.insert(a.end(), {"-f", "rawvideo", "-pix_fmt", lossless_ ? "gbrp" : "yuv420p",
                           "-video_size", std::to_string(width_) + "x" + std::to_string(height_),
                           "-framerate", rate(), "-i", "pipe:0", "-an"});
        const std::string threads = std::to_string(encoderThreads_);
        if (lossless_) {
            // FFV1 in RGB keeps every pixel exactly; every frame a key frame, so
            // segments join anywhere, cut into slices, each with its checksum.
            // Bit-exact: the same run gives the same bytes, with no version strings in them.
            a.insert(a.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "24",
                               "-slicecrc", "1", "-threads", threads, "-flags:v", "+bitexact"});
        } else {
            // H.264 in 4:2:0 as every player takes it, BT.709 as players assume
            // at HD sizes; each segment begins with a key frame of its own.
            a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "8", "-threads",
                               threads, "-colorspace", "bt709", "-color_primaries", "bt709",
                               "-color_trc", "bt709", "-color_range", "tv"});
        }
        // NUT keeps each frame's time as an exact fraction, which the join adds up.
        a.insert(a.end(), {"-fflags", "+bitexact", "-f", "nut", asFile(file)});
        return a;
    }

    // The music alone, from the WAV file, in a container of the final file's kind.
    std::vector<std::string> musicArguments() const {
        std::vector<std::string> a = common();
        a.insert(a.end(), {"-i", asFile(temporaries_.audio)});
        if (lossless_) {
            a.insert(a.end(), {"-c:a", "flac", "-flags:a", "+bitexact", "-fflags", "+bitexact",
                               "-f", "matroska"});
        } else {
            a.insert(a.end(), {"-c:a", "aac", "-b:a", "256k", "-f", "mp4"});
        }
        a.push_back(asFile(temporaries_.music));
        return a;
    }

    std::vector<std::string> muxArguments() const {
        std::vector<std::string> a = common();
        a.insert(a.end(),
                 {"-f", "concat", "-safe", "0", "-i", asFile(temporaries_.list), "-i",
                  asFile(temporaries_.music), "-map", "0:v:0", "-map", "1:a:0", "-c", "copy"});
        if (lossless_) {
            // A fixed container: no random segment id, no dates, no version strings.
            // No checksums of its own either: every slice of every frame has one
            // already, and FLAC every frame of the music.
            a.insert(a.end(), {"-fflags", "+bitexact", "-write_crc32", "0"});
        } else {
            // A pipe cannot be gone back over to put the index first: it gets the
            // index in fragments instead, as streamed MP4 has it.
            const bool stream = temporaries_.muxed.empty();
            a.insert(a.end(), {"-movflags", stream ? "frag_keyframe+empty_moov" : "+faststart"});
        }
        const auto format = container();
        a.insert(a.end(), format.begin(), format.end());
        a.push_back(asFile(temporaries_.muxed.empty() ? output_.target : temporaries_.muxed));
        return a;
    }

    void abandon() {
        finished_ = true;
        wav_.close();
        endHanding(true);
        joinEncoders();
        removeTemporaries();
    }

    void removeTemporaries() {
        // Only those this export made; they are of no use once it has ended.
        // Closed first: a file still open cannot be removed everywhere.
        if (ring_ != nullptr) (void)std::fclose(ring_);  // only read from: nothing is lost
        ring_ = nullptr;
        if (listFd_ >= 0) ::close(listFd_);
        listFd_ = -1;
        for (std::string* t : {&temporaries_.ring, &temporaries_.list, &temporaries_.audio,
                               &temporaries_.music, &temporaries_.muxed}) {
            if (!t->empty()) (void)std::remove(t->c_str());
            t->clear();
        }
        for (Segment& s : segments_) {
            if (!s.file.empty()) (void)std::remove(s.file.c_str());
            s.file.clear();
        }
    }

    // The names written while the export runs, beside the file: the frames in
    // flight, the segments' list, the music alone as heard and as encoded, and
    // all together before the final rename; "" until made.
    struct Temporaries {
        std::string ring, list, audio, music, muxed;
    };

    VideoOptions options_;
    OutputPath output_;  // what is written at the end: the path, or what its links name
    Temporaries temporaries_;
    bool lossless_;
    int width_, height_;
    std::string ffmpeg_;
    std::string stem_;  // the temporaries' names without their endings
    int listFd_ = -1;   // the segments' list, written once they are all encoded
    WavFile wav_;
    std::FILE* ring_ = nullptr;    // the frames in flight, frameRecordBytes each, in a ring
    std::mutex ringMutex_;         // one access to the ring at a time
    std::uint64_t refreshes_ = 0;  // refreshes received
    bool finished_ = false;

    // Shared by the demo's thread and the encoders', under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // a frame handed, a segment read, the end, an error
    std::uint64_t handed_ = 0;         // output frames in the ring, counted from the first
    bool planned_ = false;             // total_ is known: segments may be taken
    std::uint64_t total_ = 0;          // output frames the run will have; 0: not known
    std::vector<Segment> segments_;    // those taken, in order
    std::size_t oldestUnread_ = 0;     // the first segment not yet read whole
    std::uint64_t readThrough_ = 0;    // its first output frame: those before are read
    bool ended_ = false;               // no frame comes any more
    bool abandoned_ = false;           // and those in the ring are not wanted
    std::string error_;

    unsigned encoderThreads_ = 1;                        // each encoder's threads
    std::uint64_t ringFrames_ = 2 * videoSegmentFrames;  // output frames the ring holds
    std::vector<std::thread> encoders_;
};

}  // namespace

std::unique_ptr<FrameSink> makeVideoSink(const VideoOptions& options) {
    return std::make_unique<VideoSink>(options);
}

}  // namespace platform
