// ffprobe and ffmpeg run with argument vectors; a child stopped with SIGINT.
#include "support/media_probe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/offline/child_process.h"

namespace testing_support {

namespace {

// Measures exported media by running ffprobe and ffmpeg as child processes and parsing what they
// print, or the size of a raw file they write. Digests of an encoded video and of a directory of
// numbered images both come from rgb24 framemd5 output, so the two lists can be compared entry by
// entry. A tool that exits non-zero yields an empty result or zero, not an error. The signalled
// runs poll a condition while the program works, then send the signal and collect the result.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// framemd5 lines end in the digest after the last comma; header lines start with '#'.
std::vector<std::string> digests(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines(text)) {
        if (line.empty() || line[0] == '#') continue;
        const auto comma = line.rfind(',');
        // For "0, 5, 5, 1, 230400, ab12" this takes " ab12", and the next line drops the leading
        // space. Without a comma, npos + 1 wraps to 0 and the whole line is kept.
        std::string d = line.substr(comma + 1);
        d.erase(0, d.find_first_not_of(' '));
        out.push_back(d);
    }
    return out;
}

}  // namespace

std::map<std::string, std::string> probeStream(const std::string& file, const std::string& stream) {
    const auto r =
        runProgram(platform::findProgram("ffprobe"),
                   {"-v", "error", "-count_packets", "-select_streams", stream, "-show_entries",
                    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one argument on two lines
                    "stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,nb_read_packets,"
                    "sample_rate,channels,color_space",
                    "-of", "default=noprint_wrappers=1", file});
    std::map<std::string, std::string> fields;
    if (r.exitCode != 0) return fields;
    for (const std::string& line : lines(r.out)) {
        const auto eq = line.find('=');
        // Splits at the first '=', so "width=320" gives fields["width"] = "320" and a value may
        // itself contain '='.
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

std::uint64_t decodedAudioFrames(const std::string& file) {
    const std::string raw = freshOutputDir("decoded-audio") + "/audio.raw";
    const auto r = runProgram(platform::findProgram("ffmpeg"),
                              {"-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-ac",
                               "2", "-ar", "44100", raw});
    if (r.exitCode != 0) return 0;
    const auto bytes = std::filesystem::file_size(raw);
    std::filesystem::remove(raw);
    // Two channels of two bytes make 4 bytes a sample frame, so 176400 bytes are 44100 frames.
    // ffmpeg resamples to 44100 Hz first, so the count is at that rate whatever the file's own.
    return bytes / 4;
}

std::vector<std::string> frameDigests(const std::string& file) {
    const auto r = runProgram(
        platform::findProgram("ffmpeg"),
        {"-v", "error", "-i", file, "-map", "0:v:0", "-pix_fmt", "rgb24", "-f", "framemd5", "-"});
    return r.exitCode == 0 ? digests(r.out) : std::vector<std::string>{};
}

std::vector<std::string> recordedFrameDigests(const std::string& dir, std::uint64_t first,
                                              std::uint64_t count) {
    std::vector<std::string> args = {"-v",     "error",          "-f",
                                     "image2", "-start_number",  std::to_string(first),
                                     "-i",     dir + "/%06d.png"};
    // Placed after -i, the limit applies to the output, while -start_number before it belongs to
    // the image reader. A count of 0 leaves the option out and the sequence is read to its end.
    if (count > 0) args.insert(args.end(), {"-frames:v", std::to_string(count)});
    args.insert(args.end(), {"-pix_fmt", "rgb24", "-f", "framemd5", "-"});
    const auto r = runProgram(platform::findProgram("ffmpeg"), args);
    return r.exitCode == 0 ? digests(r.out) : std::vector<std::string>{};
}

ProgramResult runVorlaInterrupted(const std::vector<std::string>& args,
                                  std::chrono::milliseconds delay) {
    // Taken before the program starts, so its start-up time counts towards the delay.
    const auto start = std::chrono::steady_clock::now();
    return runVorlaSignalledWhen(args, {}, SIGINT,
                                 [&] { return std::chrono::steady_clock::now() - start >= delay; });
}

ProgramResult runVorlaSignalledWhen(const std::vector<std::string>& args,
                                    const std::vector<std::string>& env, int signal,
                                    const std::function<bool()>& ready) {
    using namespace std::chrono_literals;
    auto run = startVorla(args, {env, "", -1});
    // Until ready, or until the run ends by itself (then there is nothing to stop).
    while (!run->ended() && !ready()) std::this_thread::sleep_for(5ms);
    // ended() has reaped the child if it returned true, and its pid may then belong to another
    // process. A child that ends just after this check is still unreaped, so the signal goes
    // nowhere else.
    if (!run->ended()) kill(run->pid(), signal);
    return run->wait(60);
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, so sorting makes the list comparable.
    // Subdirectories are listed by name too.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
