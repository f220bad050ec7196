// The SDL sound device on SDL's disk driver, which writes what would be played
// to a file: the output volume scales what is played, not the song, and a
// pause holds the samples heard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "data/song.h"
#include "platform/live.h"
#include "platform/module_player.h"
#include "support/run_program.h"

namespace {

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(SdlSound, TheOutputVolumeScalesWhatIsPlayedAndAPauseHoldsWhatIsHeard) {
    const std::string dir = testing_support::freshOutputDir("sdl-sound");
    const std::string file = dir + "/played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    platform::ModulePlayer player, reference;
    ASSERT_EQ(player.load(data::songData), "");
    ASSERT_EQ(player.start(), "");
    ASSERT_EQ(reference.load(data::songData), "");
    ASSERT_EQ(reference.start(), "");
    auto sound = platform::makeAudioOutput();
    auto* controls = dynamic_cast<platform::SoundControls*>(sound.get());
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(sound->open(), "");
    controls->setOutputVolume(50);
    sound->start(player);
    constexpr std::uint64_t enough = platform::sampleRate / 2;  // half a second played
    while (sound->heardFrames() < enough) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    controls->setPaused(true);
    const std::uint64_t atPause = sound->heardFrames();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(sound->heardFrames(), atPause) << "heard stands still while paused";
    }
    controls->setPaused(false);
    sound->stop();
    sound->close();

    // The file begins with the silence the device played before start(), whole
    // device buffers of it; after that come the song's samples at half their level.
    const auto played = readSamples(file);
    constexpr std::size_t compared = 2 * platform::sampleRate / 4;
    std::vector<std::int16_t> song(compared);
    reference.render(song);
    std::size_t leading = 0;
    while (leading < played.size() && played[leading] == 0) ++leading;
    bool found = false;
    for (std::size_t at = 0; at <= leading && at + compared <= played.size(); at += 2) {
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < compared && wrong == 0; ++i)
            wrong += played[at + i] != static_cast<std::int16_t>(song[i] * 50 / 100);
        found = found || wrong == 0;
    }
    EXPECT_TRUE(found) << "half the song's own level, sample for sample";
    std::filesystem::remove_all(dir);
}

}  // namespace
