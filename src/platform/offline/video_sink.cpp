// The video sink. Two ffmpeg passes: the first encodes the frames as they
// come through a pipe while the music is written to a WAV file beside them;
// once the run has ended the second puts both into the final container,
// copying the video as encoded. Nothing has to wait for the other, so nothing
// can deadlock, and an early stop only has temporary files to remove.
#include "platform/offline/video_sink.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/frame_expander.h"
#include "platform/offline/child_process.h"
#include "platform/offline/wav_file.h"
#include "platform/output_file.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

constexpr const char* package = "Debian package ffmpeg";

std::string lowerEnding(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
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
        const std::string stem = (folder / beside.stem()).string();
        const std::string ending = lossless_ ? ".mkv" : ".mp4";
        if (!makeTemporary(stem + ".part-video", ending, temporaries_.video) ||
            !makeTemporary(stem + ".part", ending, temporaries_.muxed))
            return cannotWrite(std::strerror(errno));
        std::string audio;
        const int audioFd = createTemporary(stem + ".part-audio", ".wav", audio);
        if (audioFd < 0) return cannotWrite(std::strerror(errno));
        temporaries_.audio = audio;
        if (!wav_.open(audio, audioFd).empty()) return cannotWrite(wav_.reason());
        pixels_.resize(video::screenBytes * bytesPerPixel(PixelLayout::rgb24));
        std::string e = encoder_.start(ffmpeg_, encodeArguments(), true);
        if (!e.empty()) {
            abandon();
            return e;
        }
        return "";
    }

    void frame(std::uint64_t index, const video::Block& frame, const video::Palette& palette,
               const RefreshInfo&) override {
        if (!error_.empty()) return;
        ++refreshes_;
        if (options_.fps == 0) {
            send(frame, palette);
            return;
        }
        // Each output frame shows the newest refresh begun by its time: some
        // refreshes are never shown (below 70 Hz) or shown twice (above).
        while (error_.empty() && refreshAtOutputFrame(written_, options_.fps) <= index) {
            if (!send(frame, palette)) return;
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
        if (!complete || !error_.empty()) {
            if (error_.empty()) error_ = stoppedMessage();
            abandon();
            return;
        }
        // A stop during the last two steps (the encoder's end, the muxing) still
        // leaves an older file of the same name as it was.
        const int encoded = encoder_.wait();
        if (encoded != 0) {
            error_ =
                encoded == ChildProcess::stoppedExit
                    ? stoppedMessage()
                    : "ffmpeg could not encode " + options_.path + ": " + encoder_.lastErrorLine();
            abandon();
            return;
        }
        ChildProcess muxer;
        std::string e = muxer.start(ffmpeg_, muxArguments(), false);
        const int muxed = e.empty() ? muxer.wait() : 0;
        if (muxed == ChildProcess::stoppedExit) {
            e = stoppedMessage();
        } else if (muxed != 0) {
            e = "ffmpeg could not write " + options_.path + ": " + muxer.lastErrorLine();
        }
        if (e.empty() && !temporaries_.muxed.empty()) {
            if (std::rename(temporaries_.muxed.c_str(), output_.target.c_str()) == 0) {
                temporaries_.muxed.clear();  // it is the file now
            } else {
                e = cannotWrite(std::strerror(errno));
            }
        }
        if (!e.empty()) error_ = e;
        removeTemporaries();
    }

    std::string error() const override { return error_; }

    std::uint64_t bytesWritten() const override {
        std::error_code ec;
        const auto size = std::filesystem::file_size(output_.target, ec);
        return ec || !error_.empty() ? 0 : size;
    }

  private:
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

    // A failed write of the music is the export's error, unless an earlier one came first.
    void noteWavFailure() {
        if (wav_.failed() && error_.empty())
            error_ = cannotWrite("the music could not be written: " + wav_.reason());
    }

    std::string stoppedMessage() const {
        return "export stopped after " + std::to_string(refreshes_) + " frames; " + options_.path +
               " was not written";
    }

    // ffmpeg reads "name:" as a protocol and "-name" as an option: every path it
    // is given is marked as a plain file.
    static std::string asFile(const std::string& path) { return "file:" + path; }

    // The frame as rgb24 at the output scale, straight into the encoder's pipe.
    // False when it could not be sent: the encoder failed, or a stop was signalled
    // (which the recorder acts on at this refresh).
    bool send(const video::Block& frame, const video::Palette& palette) {
        expandFrame(
            frame, palette, 1, PixelLayout::rgb24, pixels_.data(),
            static_cast<std::size_t>(video::screenWidth) * bytesPerPixel(PixelLayout::rgb24));
        if (!encoder_.write(pixels_.data(), pixels_.size())) {
            if (stopSignalled()) return false;
            encoder_.wait();
            const std::string why = encoder_.lastErrorLine();
            error_ = "ffmpeg stopped encoding " + options_.path + (why.empty() ? "" : ": " + why);
            return false;
        }
        ++written_;
        return true;
    }

    std::string rate() const {
        if (options_.fps != 0) return std::to_string(options_.fps);
        return std::to_string(dotClockHz) + "/" + std::to_string(dotsPerRefresh);
    }

    std::vector<std::string> common() const {
        return {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y"};
    }

    // The container named, not left to ffmpeg to guess from a name, which a
    // temporary, a link's target or a device need not end in.
    std::vector<std::string> container() const { return {"-f", lossless_ ? "matroska" : "mp4"}; }

    std::vector<std::string> encodeArguments() const {
        std::vector<std::string> a = common();
        // The frames go down the pipe at 320x200 and ffmpeg makes each pixel a
        // square by repeating it (nearest neighbour at a whole factor), which is
        // exactly the picture upscaled here would be, at a sixteenth of the bytes.
        const std::string square =
            "scale=" + std::to_string(width_) + ":" + std::to_string(height_) + ":flags=neighbor";
        a.insert(a.end(),
                 {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
                  std::to_string(video::screenWidth) + "x" + std::to_string(video::screenHeight),
                  "-framerate", rate(), "-i", "pipe:0", "-an"});
        if (lossless_) {
            // FFV1 in RGB keeps every pixel exactly (handed planar RGB, which is
            // what ffmpeg makes the squares in fastest); every frame a key frame,
            // cut into slices that its threads encode side by side. Bit-exact:
            // the same run gives the same bytes, with no version strings in them.
            a.insert(a.end(),
                     {"-vf",       square,     "-c:v",      "ffv1",           "-level",
                      "3",         "-g",       "1",         "-slices",        "24",
                      "-slicecrc", "1",        "-threads",  encoderThreads(), "-pix_fmt",
                      "gbrp",      "-flags:v", "+bitexact", "-fflags",        "+bitexact"});
        } else {
            // H.264 in 4:2:0 as every player takes it. At an even scale each 2x2
            // chroma sample lies inside one source pixel, so only the rounding of
            // the colour conversion is lost; BT.709 is what players assume at HD sizes.
            // The squares are made in RGB first, so the conversion sees what it saw
            // when the picture came upscaled.
            a.insert(a.end(),
                     {"-vf",
                      square + ",format=rgb24,scale=out_color_matrix=bt709:out_range=tv:flags=area+"
                               "accurate_rnd",
                      "-c:v", "libx264", "-preset", "veryfast", "-crf", "8", "-pix_fmt", "yuv420p",
                      "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                      "-color_range", "tv"});
        }
        const auto format = container();
        a.insert(a.end(), format.begin(), format.end());
        a.push_back(asFile(temporaries_.video));
        return a;
    }

    // Every core: the demo's own thread is mostly waiting on the pipe.
    static std::string encoderThreads() {
        return std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    }

    std::vector<std::string> muxArguments() const {
        std::vector<std::string> a = common();
        a.insert(a.end(), {"-i", asFile(temporaries_.video), "-i", asFile(temporaries_.audio),
                           "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy"});
        if (lossless_) {
            // A fixed container: no random segment id, no dates, no version strings.
            a.insert(a.end(), {"-c:a", "flac", "-flags:a", "+bitexact", "-fflags", "+bitexact"});
        } else {
            // A pipe cannot be gone back over to put the index first: it gets the
            // index in fragments instead, as streamed MP4 has it.
            const bool stream = temporaries_.muxed.empty();
            a.insert(a.end(), {"-c:a", "aac", "-b:a", "256k", "-movflags",
                               stream ? "frag_keyframe+empty_moov" : "+faststart"});
        }
        const auto format = container();
        a.insert(a.end(), format.begin(), format.end());
        a.push_back(asFile(temporaries_.muxed.empty() ? output_.target : temporaries_.muxed));
        return a;
    }

    void abandon() {
        finished_ = true;
        wav_.close();
        encoder_.terminate();
        removeTemporaries();
    }

    void removeTemporaries() {
        // Only those this export made; they are of no use once it has ended.
        for (std::string* t : {&temporaries_.video, &temporaries_.audio, &temporaries_.muxed}) {
            if (!t->empty()) (void)std::remove(t->c_str());
            t->clear();
        }
    }

    // The names written while the export runs, beside the file: video alone,
    // music alone, and the two together before the final rename; "" until made.
    struct Temporaries {
        std::string video, audio, muxed;
    };

    VideoOptions options_;
    OutputPath output_;  // what is written at the end: the path, or what its links name
    Temporaries temporaries_;
    bool lossless_;
    int width_, height_;
    std::string ffmpeg_;
    ChildProcess encoder_;
    WavFile wav_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t refreshes_ = 0;  // refreshes received
    std::uint64_t written_ = 0;    // output frames sent to the encoder
    bool finished_ = false;
    std::string error_;
};

}  // namespace

std::unique_ptr<FrameSink> makeVideoSink(const VideoOptions& options) {
    return std::make_unique<VideoSink>(options);
}

}  // namespace platform
