// What a failing output does to a run: a full disk, a device or a link where a
// file is expected. Every failure is one line with its reason and exit code 1,
// and what was written before it stays valid.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/song.h"
#include "driver/moment.h"
#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

using testing_support::runVorlaWith;

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::uint32_t le32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A disk that fills up: the file size limit makes every write past it fail with EFBIG.
TEST(FullDisk, ARecordingStopsWithTheReasonAndLeavesValidFiles) {
    struct Case {
        long long limit;
        std::string failing;  // the file whose write fails first
    };
    // At 8 KB the first picture (larger than that) cannot be written: the sixth scene's
    // first, named by its refresh in a whole run (the one after the pass that hears
    // position 14 begin). At 64 KB the music fills its file after a few dozen pictures.
    std::string why;
    char first[16];
    std::snprintf(first, sizeof first, "%06llu.png",
                  static_cast<unsigned long long>(*driver::parseMoment("14/0", why) + 1));
    for (const Case& c : {Case{8 << 10, first}, Case{64 << 10, "audio.wav"}}) {
        const std::string dir = testing_support::freshOutputDir("full-disk");
        const auto r = runVorlaWith({"--record", dir, "--start", "6"}, {{}, "", c.limit});
        EXPECT_EQ(r.exitCode, 1) << c.failing;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("vorla: cannot write " + dir + "/" + c.failing + ": " +
                             std::strerror(EFBIG)),
                  std::string::npos)
            << r.err;

        const auto names = testing_support::filesIn(dir);
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) {
            return n.ends_with(".part");
        })) << "no half-written picture is left";
        // The WAV header describes exactly the samples on disk, whole frames only.
        const auto wav = readAll(dir + "/audio.wav");
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(le32(wav, 40), (wav.size() - 44) / 4 * 4) << c.failing;
        EXPECT_EQ(le32(wav, 4), le32(wav, 40) + 36) << c.failing;
        // Every line of the timeline names a picture that is there.
        std::ifstream timeline(dir + "/timeline.csv");
        std::string line;
        std::getline(timeline, line);
        EXPECT_EQ(line, "frame,position,row,scene");
        std::size_t rows = 0;
        while (std::getline(timeline, line)) ++rows;
        const auto pictures = std::count_if(
            names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".png"); });
        EXPECT_EQ(rows, static_cast<std::size_t>(pictures));
        std::filesystem::remove_all(dir);
    }
}

TEST(FullDisk, AVideoExportStopsWithTheReasonAndKeepsTheOlderFile) {
    const std::string dir = testing_support::freshOutputDir("full-disk-video");
    std::ofstream(dir + "/demo.mkv") << "an earlier export";
    // ffmpeg inherits the limit: its own write fails, and its reason is passed on.
    const auto r = runVorlaWith({"--video", dir + "/demo.mkv", "--start", "6", "--scale", "1"},
                                {{}, "", 4 << 20});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(std::strerror(EFBIG)), std::string::npos) << r.err;
    EXPECT_EQ(testing_support::filesIn(dir), std::vector<std::string>{"demo.mkv"});
    EXPECT_EQ(readAll(dir + "/demo.mkv").size(), std::string("an earlier export").size());
    std::filesystem::remove_all(dir);
}

void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(RecordFolder, AnOlderRecordingIsReplacedWholeAndAnythingElseIsRefused) {
    namespace fs = std::filesystem;
    const std::string dir = testing_support::freshOutputDir("older-recording");
    // An older run as the recorder made it, then one that ran longer: frames
    // beyond those of the new run, and a temporary a stopped run left behind.
    ASSERT_EQ(testing_support::runVorla({"--record", dir, "--start", "6"}).exitCode, 0);
    // Its first picture (the names sort before audio.wav and timeline.csv).
    const std::vector<char> frame = readAll(dir + "/" + testing_support::filesIn(dir).front());
    for (const char* name : {"999999.png", "1000000.png"}) writeAll(dir + "/" + name, frame);
    std::ofstream(dir + "/000007.png.part") << "half";
    const auto r = testing_support::runVorla({"--record", dir, "--start", "6"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto names = testing_support::filesIn(dir);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.size() != 10; }),
              2)
        << "only audio.wav and timeline.csv beside NNNNNN.png";
    EXPECT_FALSE(fs::exists(dir + "/999999.png"));
    std::ifstream timeline(dir + "/timeline.csv");
    std::string line;
    std::size_t rows = 0;
    while (std::getline(timeline, line)) ++rows;
    EXPECT_EQ(rows - 1, names.size() - 2) << "every picture is listed in the new timeline";

    // A small recording to change one thing in: its timeline's header, a frame, the music's header.
    const std::vector<char> header = {'f', 'r', 'a', 'm', 'e', ',', 'p', 'o', 's',
                                      'i', 't', 'i', 'o', 'n', ',', 'r', 'o', 'w',
                                      ',', 's', 'c', 'e', 'n', 'e', '\n'};
    std::vector<char> wav = readAll(dir + "/audio.wav");
    wav.resize(44);
    // Byte 16 of a PNG is the start of its width, 25 its colour type, 22 a WAV's channel count.
    const auto changed = [](std::vector<char> bytes, std::size_t at, char value) {
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        std::string what, name;   // the file named in the refusal
        std::vector<char> bytes;  // its contents; empty: a folder of that name
        bool recording = true;    // it stands beside a recording's files
    };
    const Case cases[] = {
        {"notes", "notes.txt", {'m', 'i', 'n', 'e'}},
        {"five digits", "12345.png", frame},
        {"a folder", "000001.png", {}},
        {"a backup", "audio.wav.bak", wav},
        {"a 640-pixel-wide frame", "000001.png", changed(frame, 17, 0x02)},
        {"an RGB frame", "000001.png", changed(frame, 25, 2)},
        {"no picture at all", "000000.png", {'o', 'l', 'd', 'e', 'r'}},
        {"another program's table", "timeline.csv", {'f', 'r', 'a', 'm', 'e', '\n'}},
        {"mono music", "audio.wav", changed(wav, 22, 1)},
        {"frames without a timeline", "000000.png", frame, false},
    };
    for (const Case& c : cases) {
        const std::string used = testing_support::freshOutputDir("used-folder");
        if (c.recording) {
            writeAll(used + "/timeline.csv", header);
            writeAll(used + "/audio.wav", wav);
            writeAll(used + "/000000.png", frame);
        }
        if (c.bytes.empty()) {
            fs::create_directories(used + "/" + c.name);
        } else {
            writeAll(used + "/" + c.name, c.bytes);
        }
        const auto before = testing_support::filesIn(used);
        const auto refused = testing_support::runVorla({"--record", used, "--start", "6"});
        EXPECT_EQ(refused.exitCode, 1) << c.what;
        EXPECT_EQ(lineCount(refused.err), 1) << refused.err;
        EXPECT_NE(refused.err.find("'" + c.name + "'"), std::string::npos)
            << c.what << ": " << refused.err;
        EXPECT_EQ(testing_support::filesIn(used), before) << c.what;
        if (!c.bytes.empty()) {
            EXPECT_EQ(readAll(used + "/" + c.name), c.bytes) << c.what;
        }
        fs::remove_all(used);
    }

    // A link to a folder not there yet: the folder it names is made and recorded into.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink("made", dir + "/link");
    const auto linked = testing_support::runVorla({"--record", dir + "/link", "--start", "6"});
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    EXPECT_TRUE(fs::exists(dir + "/made/timeline.csv"));
    fs::remove_all(dir);
}

// Reads everything written into a FIFO while a run writes it, on its own thread.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { run(); }) {}
    ~FifoReader() { finish(); }
    // Waits for the rest after the writer is done; returns everything read.
    std::vector<char> finish() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return bytes_;
    }

  private:
    void run() {
        char buffer[4096];
        // Reads until the writer is done and the pipe is empty; no writer yet reads as 0.
        while (fd_ >= 0) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                bytes_.insert(bytes_.end(), buffer, buffer + n);
            } else if (done_) {
                return;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }
    int fd_;
    std::atomic<bool> done_{false};
    std::vector<char> bytes_;
    std::thread thread_;
};

// What --video must do to what already stands at its path: write through a link
// whatever name it leads to, and into a pipe, which stays a pipe.
TEST(VideoExport, WritesThroughLinksAndPipes) {
    namespace fs = std::filesystem;
    const std::string dir = testing_support::freshOutputDir("video-targets");
    const std::vector<char> matroska = {'\x1a', '\x45', '\xdf', '\xa3'};
    const auto startsMatroska = [&](const std::vector<char>& bytes) {
        return bytes.size() > 4096 && std::equal(matroska.begin(), matroska.end(), bytes.begin());
    };
    const std::vector<std::string> run = {"--start", "6", "--scale", "1", "--video"};
    const auto video = [&](const std::string& path) {
        std::vector<std::string> args = run;
        args.push_back(path);
        return testing_support::runVorla(args);
    };

    // A link to a name that says nothing of the container.
    fs::create_symlink("plain", dir + "/link.mkv");
    const auto linked = video(dir + "/link.mkv");
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(dir + "/link.mkv"));
    EXPECT_TRUE(startsMatroska(readAll(dir + "/plain")));

    // A named pipe with a reader, reached through a link: the reader gets the file.
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", dir + "/to-pipe.mkv");
    FifoReader reader(dir + "/pipe");
    const auto piped = video(dir + "/to-pipe.mkv");
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(startsMatroska(reader.finish()));
    EXPECT_TRUE(fs::is_fifo(dir + "/pipe"));
    EXPECT_EQ(testing_support::filesIn(dir),
              (std::vector<std::string>{"link.mkv", "pipe", "plain", "to-pipe.mkv"}))
        << "no temporary file is left";
    fs::remove_all(dir);
}

// What --export-song must do to what already stands at its path.
TEST(SongExport, WritesThroughLinksAndPipesAndReplacesOnlyRegularFilesWhole) {
    const std::vector<char> song(data::songData.begin(), data::songData.end());
    namespace fs = std::filesystem;
    const std::string dir = testing_support::freshOutputDir("song-targets");

    // A link to a file: the file gets the song, the link stays a link.
    std::ofstream(dir + "/older.mod") << "older";
    fs::create_symlink("older.mod", dir + "/link.mod");
    EXPECT_EQ(testing_support::runVorla({"--export-song", dir + "/link.mod"}).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir + "/link.mod"));
    EXPECT_EQ(readAll(dir + "/older.mod"), song);

    // A link to a name not yet there: that name is created.
    fs::create_symlink("new.mod", dir + "/dangling.mod");
    EXPECT_EQ(testing_support::runVorla({"--export-song", dir + "/dangling.mod"}).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling.mod"));
    EXPECT_EQ(readAll(dir + "/new.mod"), song);

    // A link planted at the temporary's name: the song never goes through it.
    std::ofstream(dir + "/victim") << "older";
    fs::create_symlink("victim", dir + "/planted.mod.part");
    EXPECT_EQ(testing_support::runVorla({"--export-song", dir + "/planted.mod"}).exitCode, 0);
    EXPECT_EQ(readAll(dir + "/planted.mod"), song);
    EXPECT_EQ(readAll(dir + "/victim"), std::vector<char>({'o', 'l', 'd', 'e', 'r'}));
    EXPECT_TRUE(fs::is_symlink(dir + "/planted.mod.part"));

    // A named pipe, as a device is: written into, never replaced by a file.
    ASSERT_EQ(::mkfifo((dir + "/pipe.mod").c_str(), 0600), 0);
    FifoReader reader(dir + "/pipe.mod");
    const auto piped = testing_support::runVorla({"--export-song", dir + "/pipe.mod"});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(reader.finish(), song);
    EXPECT_TRUE(fs::is_fifo(dir + "/pipe.mod"));

    // A folder, and a disk that fills up: one line, and the older file as it was.
    fs::create_directories(dir + "/folder.mod");
    std::ofstream(dir + "/kept.mod") << "older";
    struct Failing {
        std::string target;
        long long limit;
        std::string why;
    };
    for (const Failing& f : {Failing{dir + "/folder.mod", -1, "it is a folder"},
                             Failing{dir + "/kept.mod", 4096, std::strerror(EFBIG)}}) {
        const auto r = runVorlaWith({"--export-song", f.target}, {{}, "", f.limit});
        EXPECT_EQ(r.exitCode, 1) << f.target;
        EXPECT_EQ(r.err, "vorla: cannot write " + f.target + ": " + f.why + "\n");
    }
    EXPECT_EQ(readAll(dir + "/kept.mod"), std::vector<char>({'o', 'l', 'd', 'e', 'r'}));
    EXPECT_EQ(testing_support::filesIn(dir),
              (std::vector<std::string>{"dangling.mod", "folder.mod", "kept.mod", "link.mod",
                                        "new.mod", "older.mod", "pipe.mod", "planted.mod",
                                        "planted.mod.part", "victim"}))
        << "no temporary file is left";
    fs::remove_all(dir);
}

}  // namespace
