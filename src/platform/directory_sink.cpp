// The directory sink: each frame's PNG and timeline line are complete on disk
// before the next refresh, so a run stopped part-way leaves valid files.
#include "platform/directory_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/png_file.h"
#include "platform/wav_file.h"

namespace platform {

namespace {

// NNNNNN.png per refresh, audio.wav and timeline.csv, in one directory.
class DirectorySink final : public FrameSink {
  public:
    explicit DirectorySink(std::string dir) : dir_(std::move(dir)) {}
    std::string begin() override {
        std::string e = prepareOutputDirectory(dir_);
        if (!e.empty()) return e;
        e = wav_.open(dir_ + "/audio.wav");
        if (!e.empty()) return e;
        timeline_ = std::fopen(timelinePath().c_str(), "w");
        if (timeline_ == nullptr)
            return "cannot write " + timelinePath() + ": " + std::strerror(errno);
        if (std::fputs("frame,position,row,scene\n", timeline_) < 0) timelineFailed();
        return error_;
    }
    void frame(std::uint64_t index, const video::Block& frame, const video::Palette& palette,
               const RefreshInfo& info) override {
        if (!error_.empty()) return;
        char name[32];
        std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(index));
        // Fast deflate: the frames are large flat areas and speed matters more here.
        std::string e = writeIndexedPng(dir_ + name, frame, palette, fastDeflate);
        if (!e.empty()) {
            error_ = e;
            return;
        }
        // Each line is complete on disk with its frame, so a stopped run leaves a valid table.
        if (std::fprintf(timeline_, "%llu,%u,%u,%d\n", static_cast<unsigned long long>(index),
                         info.position, info.row, info.scene) < 0 ||
            std::fflush(timeline_) != 0) {
            timelineFailed();
            return;
        }
        wav_.update();
        if (wav_.failed()) error_ = wav_.error();
    }
    void audio(std::span<const std::int16_t> samples) override {
        wav_.append(samples);
        if (wav_.failed() && error_.empty()) error_ = wav_.error();
    }
    void finish(bool) override {
        wav_.close();
        if (wav_.failed() && error_.empty()) error_ = wav_.error();
        if (timeline_ != nullptr && std::fclose(timeline_) != 0) timelineFailed();
        timeline_ = nullptr;
    }
    std::string error() const override { return error_; }

  private:
    std::string timelinePath() const { return dir_ + "/timeline.csv"; }
    void timelineFailed() {
        if (error_.empty()) error_ = "cannot write " + timelinePath() + ": " + std::strerror(errno);
    }

    static constexpr int fastDeflate = 1;
    std::string dir_;
    WavFile wav_;
    std::FILE* timeline_ = nullptr;
    std::string error_;
};

}  // namespace

std::unique_ptr<FrameSink> makeDirectorySink(const std::string& dir) {
    return std::make_unique<DirectorySink>(dir);
}

std::string prepareOutputDirectory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create " + dir + ": " + ec.message();
    if (!std::filesystem::is_directory(dir, ec))
        return "cannot record into " + dir + ": not a directory";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "cannot write into " + dir + ": " + std::strerror(errno);
    return "";
}

}  // namespace platform
