// The directory sink: frames are encoded and written by a pool of writer
// threads, so the demo's thread only copies each refresh into a free slot.
// Frames are committed in order: a frame's timeline line and the music up to
// its end reach the disk only once its PNG and every earlier one are complete,
// so a run stopped part-way leaves valid files.
#include "platform/offline/directory_sink.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/offline/png_file.h"
#include "platform/offline/run_spans.h"
#include "platform/offline/wav_file.h"
#include "platform/output_file.h"

namespace platform {

namespace {

// Fast deflate: the frames are large flat areas and speed matters more here.
constexpr int fastDeflate = 1;
// Refreshes in flight per writer thread, beyond which the demo waits for a slot.
constexpr unsigned slotsPerWriter = 3;
// A writer encodes and writes a frame in well under the time the demo takes to
// draw one per writer here, so more would only wait on the demo, and would take
// processor time from its thread on a busy machine.
constexpr unsigned maxWriters = 4;

constexpr const char* timelineName = "timeline.csv";
constexpr std::string_view timelineHeader = "frame,position,row,scene\n";

// One refresh on its way to the disk: the picture, and the music heard up to its end.
struct Slot {
    enum class State { free, queued, encoding, written, failed };
    State state = State::free;
    std::uint64_t index = 0;
    video::Block frame{};
    video::Palette palette{};
    Refresh info{};
    std::vector<std::int16_t> audio;
    std::string error;
};

// Where committed refreshes are listed: the recording's own timeline and music, or the
// process that keeps them for a recording made in segments.
class Ledger {
  public:
    virtual ~Ledger() = default;
    virtual std::string open() = 0;
    // True once the refresh is listed (RecordingFiles::list).
    virtual bool list(const Refresh& info, std::span<const std::int16_t> music) = 0;
    virtual void close(std::span<const std::int16_t> tail) = 0;
    virtual std::string error() const = 0;
};

class FilesLedger final : public Ledger {
  public:
    explicit FilesLedger(std::string dir) : dir_(std::move(dir)) {}
    std::string open() override {
        const std::string e = prepareOutputDirectory(dir_);
        return e.empty() ? files_.open(dir_) : e;
    }
    bool list(const Refresh& info, std::span<const std::int16_t> music) override {
        return files_.list(info, music);
    }
    void close(std::span<const std::int16_t> tail) override { files_.close(tail); }
    std::string error() const override { return files_.error(); }

  private:
    std::string dir_;
    RecordingFiles files_;
};

// One listed refresh on the pipe: this head, then its samples.
struct WireHead {
    std::uint64_t index;
    std::uint32_t samples;
    std::uint16_t position, row;
    std::int32_t scene;
    std::uint32_t tail;  // 1: no refresh, the music after the span's last one
};
static_assert(sizeof(WireHead) == 24, "the head has no padding");

class PipeLedger final : public Ledger {
  public:
    explicit PipeLedger(int fd) : fd_(fd) {}
    std::string open() override { return ""; }  // the folder is the recording's, made already
    bool list(const Refresh& info, std::span<const std::int16_t> music) override {
        return send(info, music, false);
    }
    void close(std::span<const std::int16_t> tail) override {
        if (!tail.empty() && error_.empty()) send({}, tail, true);
    }
    std::string error() const override { return error_; }

  private:
    bool send(const Refresh& info, std::span<const std::int16_t> music, bool tail) {
        const WireHead head{info.index,    static_cast<std::uint32_t>(music.size()),
                            info.position, info.row,
                            info.scene,    tail ? 1u : 0u};
        int error = writeAll(fd_, {reinterpret_cast<const std::uint8_t*>(&head), sizeof head});
        if (error == 0)
            error = writeAll(
                fd_, {reinterpret_cast<const std::uint8_t*>(music.data()), music.size_bytes()});
        if (error != 0) {
            error_ =
                std::string("cannot hand the recording its refreshes: ") + std::strerror(error);
            return false;
        }
        return true;
    }
    int fd_;
    std::string error_;
};

// NNNNNN.png per refresh, audio.wav and timeline.csv, in one directory.
class DirectorySink final : public FrameSink {
  public:
    DirectorySink(std::string dir, unsigned writers, std::unique_ptr<Ledger> ledger)
        : dir_(std::move(dir)),
          writers_(std::min(writers, maxWriters)),
          ledger_(std::move(ledger)),
          slots_(std::max(1u, writers_ * slotsPerWriter)) {}
    ~DirectorySink() override { stopWriters(); }

    std::string begin() override {
        const std::string e = ledger_->open();
        return e.empty() ? error() : e;
    }

    void frame(std::uint64_t, const video::Block& frame, const video::Palette& palette,
               const Refresh& info) override {
        if (failed_) return;
        if (!writersStarted_) startWriters();
        // Only this thread changes submitted_, so it may read it without the lock.
        Slot& slot = slots_[submitted_ % slots_.size()];
        {
            std::unique_lock lock(mutex_);
            // The slot frees once the refresh slots_.size() earlier is committed.
            slotFreed_.wait(lock, [&] { return slot.state == Slot::State::free || failed_; });
            if (failed_) return;
        }
        // The slot is the demo's until it is queued: nothing else reads it.
        // Named and listed by the refresh of a whole run, so a recording of a span holds
        // the files a whole recording has for it.
        slot.index = info.index;
        slot.frame = frame;
        slot.palette = palette;
        slot.info = info;
        slot.audio.swap(pendingAudio_);
        pendingAudio_.clear();
        if (writers_ == 0) {
            // No writer threads (a single core): the caller writes the frame itself.
            {
                std::lock_guard lock(mutex_);
                slot.state = Slot::State::encoding;
                ++submitted_;
            }
            encodeAndWrite(slot, inlineEncoder());
            std::unique_lock lock(mutex_);
            commitReady(lock);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            slot.state = Slot::State::queued;
            ++submitted_;
        }
        frameQueued_.notify_one();
    }

    void audio(std::span<const std::int16_t> samples) override {
        pendingAudio_.insert(pendingAudio_.end(), samples.begin(), samples.end());
    }

    void finish(bool) override {
        {
            std::unique_lock lock(mutex_);
            slotFreed_.wait(lock, [&] { return committed_ == submitted_ || failed_; });
        }
        stopWriters();
        if (failed_) removeUnlisted();
        // The music after the last refresh: what was heard once it ended.
        ledger_->close(failed_ ? std::span<const std::int16_t>() : pendingAudio_);
        noteLedgerError();
    }

    std::string error() const override {
        if (!failed_) return "";
        std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    // A span's sink leaves the size to the recording it is part of.
    std::uint64_t bytesWritten() const override {
        return dynamic_cast<const FilesLedger*>(ledger_.get()) != nullptr ? recordingBytes(dir_)
                                                                          : 0;
    }

    // Records the first error; everything after it is dropped. Call with mutex_ held.
    void fail(const std::string& e) {
        if (error_.empty()) error_ = e;
        failed_ = true;
        slotFreed_.notify_all();
        frameQueued_.notify_all();
    }
    void noteLedgerError() {
        const std::string e = ledger_->error();
        if (e.empty()) return;
        std::lock_guard lock(mutex_);
        fail(e);
    }

    // As many writers as the machine lets us start (a process or memory limit may
    // stop short of them): with none, frames are written on this thread. Started with
    // the first frame, once the run's own set-up has taken what it needs.
    void startWriters() {
        writersStarted_ = true;
        for (unsigned k = 0; k < writers_; ++k) encoders_.push_back(newEncoder());
        for (unsigned k = 0; k < writers_; ++k) {
            try {
                threads_.emplace_back([this, k] { writeFrames(*encoders_[k]); });
            } catch (const std::system_error&) {
                break;
            }
        }
        writers_ = static_cast<unsigned>(threads_.size());
    }

    static std::unique_ptr<IndexedPngEncoder> newEncoder() {
        return std::make_unique<IndexedPngEncoder>(fastDeflate);
    }
    IndexedPngEncoder& inlineEncoder() {
        if (!inlineEncoder_) inlineEncoder_ = newEncoder();
        return *inlineEncoder_;
    }

    // Encodes the slot's frame and writes its file, new in the folder made ready for the
    // recording; the slot becomes written or failed.
    void encodeAndWrite(Slot& slot, IndexedPngEncoder& encoder) {
        const std::string path = framePath(slot.index);
        std::string e;
        bool outOfMemory = false;
        try {
            // An encoder short of memory gives an empty file.
            const std::span<const std::uint8_t> file = encoder.encode(slot.frame, slot.palette);
            outOfMemory = file.empty();
            if (!outOfMemory) e = writeNewFile(path, file);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        if (outOfMemory) e = "cannot write " + path + ": " + std::strerror(ENOMEM);
        std::lock_guard lock(mutex_);
        slot.error = std::move(e);
        slot.state = slot.error.empty() ? Slot::State::written : Slot::State::failed;
    }

    // A writer thread: takes queued slots in order of submission until stopped.
    void writeFrames(IndexedPngEncoder& encoder) {
        std::unique_lock lock(mutex_);
        for (;;) {
            frameQueued_.wait(lock, [&] { return stopping_ || failed_ || claimable(); });
            // Stopping with nothing left to write, or a write has failed: no more frames.
            if (failed_ || !claimable()) return;
            Slot& slot = slots_[claimed_++ % slots_.size()];
            slot.state = Slot::State::encoding;
            lock.unlock();
            encodeAndWrite(slot, encoder);
            lock.lock();
            commitReady(lock);
        }
    }
    bool claimable() const {
        return claimed_ < submitted_ &&
               slots_[claimed_ % slots_.size()].state == Slot::State::queued;
    }

    // Commits, in order, every frame whose file is written: its music and its
    // timeline line go to disk, and its slot frees. One thread commits at a
    // time; the others go back to encoding. Called and returns with lock held.
    void commitReady(std::unique_lock<std::mutex>& lock) {
        if (committing_) return;
        committing_ = true;
        while (!failed_ && committed_ < submitted_) {
            Slot& slot = slots_[committed_ % slots_.size()];
            if (slot.state == Slot::State::failed) {
                fail(slot.error);
                break;
            }
            if (slot.state != Slot::State::written) break;
            lock.unlock();
            const bool listed = commit(slot);
            lock.lock();
            if (!listed) break;
            slot.state = Slot::State::free;
            ++committed_;
            slotFreed_.notify_one();  // only the demo's thread waits for a slot
        }
        committing_ = false;
    }

    // Lists the slot's refresh with its music. True once it is listed: the frame then
    // belongs to the recording, even if its music could not be written after it.
    bool commit(Slot& slot) {
        const bool listed = ledger_->list(slot.info, slot.audio);
        noteLedgerError();
        return listed;
    }

    // After a failure: frames written beyond the last one listed in the timeline
    // are not part of the recording, and go, so the table names every picture. They
    // are the written slots'; no other picture, of this span or another, lies among them.
    void removeUnlisted() {
        std::uint64_t first = std::numeric_limits<std::uint64_t>::max(), last = 0;
        for (const Slot& slot : slots_) {
            if (slot.state != Slot::State::written) continue;
            first = std::min(first, slot.index);
            last = std::max(last, slot.index);
        }
        if (first <= last) removePictures(dir_, first, last + 1);
    }

    std::string framePath(std::uint64_t index) const {
        char name[32];
        std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(index));
        return dir_ + name;
    }

    void stopWriters() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        frameQueued_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    std::string dir_;
    unsigned writers_;
    std::unique_ptr<Ledger> ledger_;
    std::vector<std::int16_t> pendingAudio_;  // the demo's: music not yet given to a frame
    std::unique_ptr<IndexedPngEncoder> inlineEncoder_;
    std::vector<std::unique_ptr<IndexedPngEncoder>> encoders_;  // one per writer thread

    mutable std::mutex mutex_;
    std::condition_variable slotFreed_;    // the demo waits here for a slot or the end
    std::condition_variable frameQueued_;  // writers wait here for work
    std::vector<Slot> slots_;              // frame n travels in slot n % size
    std::uint64_t submitted_ = 0, claimed_ = 0, committed_ = 0;
    bool committing_ = false;
    bool writersStarted_ = false;
    bool stopping_ = false;
    std::atomic<bool> failed_ = false;
    std::string error_;
    std::vector<std::thread> threads_;
};

}  // namespace

unsigned defaultWriterThreads() {
    // Encoding takes about four times what drawing does, so the demo's thread waits for a
    // slot most of the time: the writers share its core too, on two cores as on fifteen.
    // On one, the frames are written inline.
    return usableCores() < 2 ? 0 : maxWriters;
}

std::unique_ptr<FrameSink> makeDirectorySink(const std::string& dir, unsigned writers) {
    return std::make_unique<DirectorySink>(dir, writers, std::make_unique<FilesLedger>(dir));
}

std::unique_ptr<FrameSink> makeSpanSink(const std::string& dir, int fd, unsigned writers) {
    return std::make_unique<DirectorySink>(dir, writers, std::make_unique<PipeLedger>(fd));
}

bool takeListedRefresh(std::span<const std::uint8_t> bytes, std::size_t& at, ListedRefresh& out) {
    WireHead head{};
    if (bytes.size() - at < sizeof head) return false;
    std::memcpy(&head, bytes.data() + at, sizeof head);
    const std::size_t music = head.samples * sizeof(std::int16_t);
    if (bytes.size() - at - sizeof head < music) return false;
    out.info = {head.position, head.row, head.scene, head.index, 1};
    out.tail = head.tail != 0;
    out.music.resize(head.samples);
    std::memcpy(out.music.data(), bytes.data() + at + sizeof head, music);
    at += sizeof head + music;
    return true;
}

RecordingFiles::~RecordingFiles() {
    close({});
}

std::string RecordingFiles::open(const std::string& dir) {
    timelinePath_ = dir + "/" + timelineName;
    std::string e = wav_.open(dir + "/audio.wav");
    if (!e.empty()) return e;
    // Both grow as the run goes, each line and sample complete on disk with its
    // frame, so they are made under their own names (anew: the folder was emptied).
    timeline_ = createNewFile(timelinePath_);
    if (timeline_ < 0) return "cannot write " + timelinePath_ + ": " + std::strerror(errno);
    (void)writeLines(timelineHeader);
    return error_;
}

namespace {

// A refresh's line of the timeline.
void appendLine(std::string& lines, const Refresh& info) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%llu,%u,%u,%d\n",
                                static_cast<unsigned long long>(info.index), info.position,
                                info.row, info.scene);
    lines.append(line, static_cast<std::size_t>(n));
}

}  // namespace

bool RecordingFiles::list(const Refresh& info, std::span<const std::int16_t> music) {
    std::string line;
    appendLine(line, info);
    if (writeLines(line) == 0) return false;
    wav_.append(music);
    wav_.update();
    noteWavError();
    return true;
}

std::size_t RecordingFiles::list(std::span<const ListedRefresh> refreshes) {
    std::string lines;
    for (const ListedRefresh& r : refreshes) appendLine(lines, r.info);
    const std::size_t listed = writeLines(lines);
    for (std::size_t i = 0; i < listed; ++i) wav_.append(refreshes[i].music);
    if (listed > 0) wav_.update();
    noteWavError();
    return listed;
}

// Writes whole lines at the timeline's end: the number of them on disk after, every one
// unless a write fails, when a line cut short is taken off again so the table stays valid.
std::size_t RecordingFiles::writeLines(std::string_view lines) {
    if (timeline_ < 0) return 0;
    std::size_t done = 0;
    const int error = writeAll(
        timeline_, {reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()}, &done);
    std::size_t kept = done;
    if (error != 0) {
        timelineFailed(error);
        const std::size_t last = done == 0 ? std::string_view::npos : lines.rfind('\n', done - 1);
        kept = last == std::string_view::npos ? 0 : last + 1;
        // Best effort: the run has failed already and says so.
        if (kept != done) (void)::ftruncate(timeline_, static_cast<off_t>(timelineBytes_ + kept));
    }
    timelineBytes_ += kept;
    return static_cast<std::size_t>(std::count(lines.begin(), lines.begin() + kept, '\n'));
}

void RecordingFiles::close(std::span<const std::int16_t> tail) {
    if (timeline_ < 0) return;
    if (error_.empty()) {
        wav_.append(tail);
        noteWavError();
    }
    wav_.close();
    noteWavError();
    if (::close(timeline_) != 0) timelineFailed(errno);
    timeline_ = -1;
}

void RecordingFiles::timelineFailed(int error) {
    if (error_.empty()) error_ = "cannot write " + timelinePath_ + ": " + std::strerror(error);
}

void RecordingFiles::noteWavError() {
    if (error_.empty() && wav_.failed()) error_ = wav_.error();
}

std::uint64_t recordingBytes(const std::string& dir) {
    // The folder holds nothing but this recording (prepareOutputDirectory saw to that).
    std::uint64_t bytes = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto size = it->file_size(ec);
        if (!ec) bytes += size;
    }
    return bytes;
}

namespace {

// The refresh a picture's name gives (NNNNNN.png, six digits or more, or its
// temporary NNNNNN.png.part), or none.
std::optional<std::uint64_t> pictureRefresh(std::string_view name) {
    if (name.ends_with(".part")) name.remove_suffix(5);
    if (!name.ends_with(".png")) return std::nullopt;
    name.remove_suffix(4);
    if (name.size() < 6) return std::nullopt;
    std::uint64_t refresh = 0;
    const char* end = name.data() + name.size();
    const auto [stop, ec] = std::from_chars(name.data(), end, refresh);
    if (ec != std::errc{} || stop != end) return std::nullopt;
    return refresh;
}

}  // namespace

void removePictures(const std::string& dir, std::uint64_t from, std::uint64_t until) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto refresh = pictureRefresh(it->path().filename().string());
        if (!refresh || *refresh < from || (until != 0 && *refresh >= until)) continue;
        std::error_code ignored;  // best effort, as promised
        (void)std::filesystem::remove(it->path(), ignored);
    }
}

namespace {

// A name the recorder writes: a picture's, audio.wav, timeline.csv, or one of
// them under its temporary ".part" name.
bool isRecordingFile(std::string_view name) {
    if (pictureRefresh(name)) return true;
    if (name.ends_with(".part")) name.remove_suffix(5);
    return name == "audio.wav" || name == timelineName;
}

// The first n bytes of file, fewer if it is shorter.
std::vector<std::uint8_t> startOf(const std::filesystem::path& file, std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (f == nullptr) return {};
    bytes.resize(std::fread(bytes.data(), 1, n, f));
    (void)std::fclose(f);  // read only
    return bytes;
}

// True when a file of a recording's name holds what the recorder writes there:
// the timeline's header, our WAV format, a 320x200 frame with a 256-colour
// palette. A temporary is a stopped run's, incomplete by nature.
bool holdsWhatTheRecorderWrites(const std::filesystem::path& file, const std::string& name) {
    if (name.ends_with(".part")) return true;
    if (name == timelineName) {
        const std::vector<std::uint8_t> start = startOf(file, timelineHeader.size());
        return std::equal(start.begin(), start.end(), timelineHeader.begin(), timelineHeader.end());
    }
    if (name == "audio.wav") return isOurWavHeader(startOf(file, wavHeaderBytes));
    return isOurFramePng(startOf(file, framePngStartBytes));
}

}  // namespace

std::string prepareOutputDirectory(const std::string& given) {
    namespace fs = std::filesystem;
    // A link is followed: a dangling one to the folder it names, made here.
    const std::string dir = resolveOutput(given).target;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + given + ": " + ec.message();
    if (!fs::is_directory(dir, ec)) return "cannot record into " + given + ": not a directory";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write into " + given + ": " + std::strerror(errno);
    // A folder used before: an older, longer recording would leave its later
    // frames beside the new ones. Only an earlier recording's own files are
    // removed, and only when the folder holds nothing else: each file must hold
    // what the recorder writes under its name, and the timeline must be there.
    const auto refuse = [&](const std::string& name) {
        return "cannot record into " + given + ": it holds '" + name +
               "', which is not part of a recording (use an empty or new folder)";
    };
    std::vector<fs::path> older;
    bool timeline = false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isRecordingFile(name) || !it->is_regular_file(ec) || it->is_symlink(ec) ||
            !holdsWhatTheRecorderWrites(it->path(), name))
            return refuse(name);
        timeline = timeline || name == timelineName;
        older.push_back(it->path());
    }
    if (ec) return "cannot record into " + given + ": " + ec.message();
    if (!older.empty() && !timeline) return refuse(older.front().filename().string());
    for (const fs::path& file : older) {
        if (!fs::remove(file, ec) && ec)
            return "cannot remove the older " + file.string() + ": " + ec.message();
    }
    return "";
}

}  // namespace platform
