// The module player as the demo drives it: ProTracker rules pinned, all
// channels in the middle, volume linear, and position and row told for the
// sample being heard.
#include "platform/module_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/song.h"
#include "platform/machine.h"

namespace {

using platform::ModulePlayer;

constexpr std::uint64_t framesPerRow = 3528;  // 80 ms at 44,100 Hz
constexpr std::uint64_t framesPerPosition = 64 * framesPerRow;

void startSong(ModulePlayer& player) {
    ASSERT_EQ(player.load(data::songData), "");
    ASSERT_EQ(player.start(), "");
}

std::vector<std::int16_t> renderSeconds(ModulePlayer& player, double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * platform::sampleRate) * 2);
    player.render(samples);
    return samples;
}

double rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (auto v : s) sum += double(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(ModulePlayer, PlaysByProTrackerRulesWhateverTheFileSuggests) {
    ModulePlayer player;
    startSong(player);
    EXPECT_TRUE(player.followsProTrackerRules());
}

TEST(ModulePlayer, CentredChannelsSoundEquallyInBothOutputs) {
    ModulePlayer player;
    startSong(player);
    for (int channel = 0; channel < 8; ++channel) player.setPanning(channel, 0);
    EXPECT_EQ(player.stereoSeparation(), 0);
    renderSeconds(player, 10.24);  // positions 0 and 1: the intro
    const auto groove = renderSeconds(player, 5.0);
    ASSERT_GT(rms(groove), 100.0) << "the song should be playing here";
    for (std::size_t i = 0; i < groove.size(); i += 2) {
        ASSERT_EQ(groove[i], groove[i + 1]) << "frame " << i / 2;
    }
}

TEST(ModulePlayer, VolumeScalesLinearlyAndZeroIsSilence) {
    ModulePlayer full, half, none;
    startSong(full);
    startSong(half);
    startSong(none);
    half.setVolume(32);
    none.setVolume(0);
    for (ModulePlayer* p : {&full, &half, &none}) renderSeconds(*p, 12.0);
    const double a = rms(renderSeconds(full, 3.0));
    const double b = rms(renderSeconds(half, 3.0));
    EXPECT_NEAR(b / a, 0.5, 0.02);
    const auto silent = renderSeconds(none, 1.0);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](auto v) { return v == 0; }));
}

TEST(ModulePlayer, RowsStartEvery80MsAndPositionsEvery64Rows) {
    ModulePlayer player;
    startSong(player);
    struct Case {
        std::uint64_t frame;
        std::uint16_t position, row;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},
        {framesPerRow - 1, 0, 0},
        {framesPerRow, 0, 1},
        {framesPerPosition - 1, 0, 63},
        {framesPerPosition, 1, 0},
        {5 * framesPerPosition + 60 * framesPerRow, 5, 60},
        {18 * framesPerPosition - 1, 17, 63},
        {18 * framesPerPosition, 18, 0},  // 92.16 s: the demo ends here
    };
    for (const Case& c : cases) {
        // The player runs ahead of what is heard, as a device's buffer makes it.
        const std::uint64_t ahead = c.frame + 2000;
        std::vector<std::int16_t> samples((ahead - player.renderedFrames()) * 2);
        player.render(samples);
        const auto p = player.pointAt(c.frame);
        EXPECT_EQ(p.position, c.position) << "frame " << c.frame;
        EXPECT_EQ(p.row, c.row) << "frame " << c.frame;
    }
}

TEST(ModulePlayer, TheTapeRenderedAheadInSlicesStopsWhereAskedAndPlaysAsOneRenderedAsRead) {
    // The page renders the tape ahead a slice at a time while it waits; the music
    // must be the very samples a player that renders as it reads gives.
    ModulePlayer sliced, read;
    startSong(sliced);
    startSong(read);
    const std::uint64_t goal = platform::refreshEndFrame(300);
    EXPECT_FALSE(sliced.renderAheadSlice(4)) << "nothing asked for yet";
    sliced.renderAhead(goal);
    while (sliced.renderAheadSlice(4)) {
    }
    EXPECT_GE(sliced.tapeFrames(), goal);
    EXPECT_LT(sliced.tapeFrames(), platform::refreshEndFrame(301));
    EXPECT_EQ(renderSeconds(sliced, 6.0), renderSeconds(read, 6.0));
}

TEST(ModulePlayer, AModuleThatIsNotOneIsRefusedWithAMessage) {
    ModulePlayer player;
    const std::vector<std::uint8_t> junk(2000, 0x5A);
    EXPECT_NE(player.load(junk), "");
    EXPECT_NE(player.start(), "");
}

}  // namespace
