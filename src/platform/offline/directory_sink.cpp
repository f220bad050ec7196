// The directory sink: frames are encoded and written by a pool of writer
// threads, so the demo's thread only copies each refresh into a free slot.
// Frames are committed in order: a frame's timeline line and the music up to
// its end reach the disk only once its PNG and every earlier one are complete,
// so a run stopped part-way leaves valid files.
#include "platform/offline/directory_sink.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/offline/png_file.h"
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
    RefreshInfo info{};
    std::vector<std::int16_t> audio;
    std::string error;
};

// NNNNNN.png per refresh, audio.wav and timeline.csv, in one directory.
class DirectorySink final : public FrameSink {
  public:
    DirectorySink(std::string dir, unsigned writers)
        : dir_(std::move(dir)),
          writers_(std::min(writers, maxWriters)),
          slots_(std::max(1u, writers_ * slotsPerWriter)) {}
    ~DirectorySink() override { stopWriters(); }

    std::string begin() override {
        std::string e = prepareOutputDirectory(dir_);
        if (!e.empty()) return e;
        e = wav_.open(dir_ + "/audio.wav");
        if (!e.empty()) return e;
        // Both grow as the run goes, each line and sample complete on disk with its
        // frame, so they are made under their own names (anew: the folder was emptied).
        const int fd = createNewFile(timelinePath());
        timeline_ = fd < 0 ? nullptr : ::fdopen(fd, "w");
        if (timeline_ == nullptr) {
            std::string e = "cannot write " + timelinePath() + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return e;
        }
        if (std::fputs(timelineHeader.data(), timeline_) < 0) timelineFailed();
        // As many writers as the machine lets us start (a process or memory limit
        // may stop short of them): with none, frames are written on this thread.
        for (unsigned k = 0; k < writers_; ++k) encoders_.push_back(newEncoder());
        for (unsigned k = 0; k < writers_; ++k) {
            try {
                threads_.emplace_back([this, k] { writeFrames(*encoders_[k]); });
            } catch (const std::system_error&) {
                break;
            }
        }
        writers_ = static_cast<unsigned>(threads_.size());
        return error();
    }

    void frame(std::uint64_t, const video::Block& frame, const video::Palette& palette,
               const RefreshInfo& info) override {
        if (failed_) return;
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
        if (!failed_) {
            wav_.append(pendingAudio_);
            noteWavError();
        }
        wav_.close();
        noteWavError();
        if (timeline_ != nullptr && std::fclose(timeline_) != 0) timelineFailed();
        timeline_ = nullptr;
    }

    std::string error() const override {
        if (!failed_) return "";
        std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    // The folder holds nothing but this recording (prepareOutputDirectory saw to that).
    std::uint64_t bytesWritten() const override {
        std::uint64_t bytes = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end;
             it.increment(ec)) {
            const auto size = it->file_size(ec);
            if (!ec) bytes += size;
        }
        return bytes;
    }

    std::string timelinePath() const { return dir_ + "/" + timelineName; }

    // Records the first error; everything after it is dropped. Call with mutex_ held.
    void fail(const std::string& e) {
        if (error_.empty()) error_ = e;
        failed_ = true;
        slotFreed_.notify_all();
        frameQueued_.notify_all();
    }
    void timelineFailed() {
        std::lock_guard lock(mutex_);
        fail("cannot write " + timelinePath() + ": " + std::strerror(errno));
    }
    void noteWavError() {
        if (!wav_.failed()) return;
        std::lock_guard lock(mutex_);
        fail(wav_.error());
    }

    static std::unique_ptr<IndexedPngEncoder> newEncoder() {
        return std::make_unique<IndexedPngEncoder>(fastDeflate);
    }
    IndexedPngEncoder& inlineEncoder() {
        if (!inlineEncoder_) inlineEncoder_ = newEncoder();
        return *inlineEncoder_;
    }

    // Encodes the slot's frame and writes its file; the slot becomes written or failed.
    void encodeAndWrite(Slot& slot, IndexedPngEncoder& encoder) {
        std::string e;
        try {
            e = encoder.write(framePath(slot.index), slot.frame, slot.palette);
        } catch (const std::bad_alloc&) {
            e = "cannot write " + framePath(slot.index) + ": " + std::strerror(ENOMEM);
        }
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

    // Appends the slot's music and timeline line and flushes both. True once the
    // line is written: the frame then belongs to the recording, even if its
    // music could not be written after it.
    bool commit(Slot& slot) {
        wav_.append(slot.audio);
        // Each line is complete on disk with its frame, so a stopped run leaves a valid table.
        if (std::fprintf(timeline_, "%llu,%u,%u,%d\n", static_cast<unsigned long long>(slot.index),
                         slot.info.position, slot.info.row, slot.info.scene) < 0 ||
            std::fflush(timeline_) != 0) {
            timelineFailed();
            return false;
        }
        wav_.update();
        noteWavError();
        return true;
    }

    // After a failure: frames written beyond the last one listed in the timeline
    // are not part of the recording, and go, so the table names every picture.
    void removeUnlisted() {
        for (const Slot& slot : slots_) {
            // Best effort: the run has failed already and says so.
            if (slot.state == Slot::State::written)
                (void)std::remove(framePath(slot.index).c_str());
        }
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
    WavFile wav_;
    std::FILE* timeline_ = nullptr;
    std::vector<std::int16_t> pendingAudio_;  // the demo's: music not yet given to a frame
    std::unique_ptr<IndexedPngEncoder> inlineEncoder_;
    std::vector<std::unique_ptr<IndexedPngEncoder>> encoders_;  // one per writer thread

    mutable std::mutex mutex_;
    std::condition_variable slotFreed_;    // the demo waits here for a slot or the end
    std::condition_variable frameQueued_;  // writers wait here for work
    std::vector<Slot> slots_;              // frame n travels in slot n % size
    std::uint64_t submitted_ = 0, claimed_ = 0, committed_ = 0;
    bool committing_ = false;
    bool stopping_ = false;
    std::atomic<bool> failed_ = false;
    std::string error_;
    std::vector<std::thread> threads_;
};

}  // namespace

unsigned defaultWriterThreads() {
    // One core stays with the demo; a machine that runs no threads writes inline.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 0 : std::min(cores - 1, maxWriters);
}

std::unique_ptr<FrameSink> makeDirectorySink(const std::string& dir, unsigned writers) {
    return std::make_unique<DirectorySink>(dir, writers);
}

namespace {

// A name the recorder writes: NNNNNN.png (six digits or more), audio.wav,
// timeline.csv, or one of them under its temporary ".part" name.
bool isRecordingFile(std::string name) {
    if (name.ends_with(".part")) name.resize(name.size() - 5);
    if (name == "audio.wav" || name == timelineName) return true;
    const std::size_t digits = name.size() - 4;
    return name.size() >= 10 && name.ends_with(".png") &&
           std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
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
