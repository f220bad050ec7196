// Where the song is, as a scene learns it: at the first sample of the refresh
// being heard, however late after its boundary the device is asked. The
// recorder asks exactly at boundaries, so a live run shows the same frames.
#include <gtest/gtest.h>

#include <vector>

#include "data/song.h"
#include "music/music.h"
#include "platform/machine.h"
#include "platform/module_player.h"
#include "support/fake_machine.h"

namespace {

TEST(PlayerInfo, IsTheSongAtTheStartOfTheRefreshHeardNotAMomentAfterIt) {
    testing_support::FakeMachine machine;
    music::initMusic();
    const music::ModuleHandle song = music::loadModule(data::songData);
    music::playModule(song);
    music::startRetraceTimer(0, [] {});  // the device begins to sound with the tick
    ASSERT_NE(machine.player, nullptr);
    std::vector<std::int16_t> heard(2 * platform::sampleRate * 3);  // three seconds
    machine.player->render(heard);
    // Every row that starts inside a refresh, not on its first sample.
    int checked = 0;
    for (std::uint64_t f = 1; f < heard.size() / 2; ++f) {
        const auto before = machine.player->pointAt(f - 1), at = machine.player->pointAt(f);
        if (before.row == at.row && before.position == at.position) continue;
        const std::uint64_t refresh = platform::refreshesEndedBy(f);
        if (platform::refreshEndFrame(refresh) == f) continue;
        machine.heard = f;  // asked just after the row began, within the same refresh
        const music::PlayerInfo info = music::getPlayerInfo();
        EXPECT_EQ(info.row, before.row) << "row starting at sample frame " << f;
        EXPECT_EQ(info.position, before.position);
        ++checked;
    }
    EXPECT_GT(checked, 10);
    music::stopRetraceTimer();
    music::stopModule(song);
    music::freeModule(song);
    music::closeMusic();
}

}  // namespace
