// The cues the inspector names for a pass follow the scenes' rules: each line
// appears exactly at the song times the scene acts on it.
#include "inspect/cues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Matches part anywhere inside a cue, so a case can quote just the telling words; an empty list
// gives false.
bool has(const std::vector<std::string>& cues, const std::string& part) {
    for (const std::string& c : cues)
        if (c.find(part) != std::string::npos) return true;
    return false;
}

TEST(Cues, NameWhatEachSceneDoesAtThatSongTime) {
    // Neighbouring rows pin the first row of a cue: scene 1 must not name the fade to black at row
    // 47 but must at row 48. The volumes in scene 6 fit 48 * level / 64 rounded down: level 32
    // gives 24, level 1 gives 0.
    const struct {
        int scene;
        std::uint16_t position, row;
        const char* present;
        const char* absent;
    } cases[] = {
        {1, 0, 20, "blend from their inverse", "credit"},
        {1, 1, 15, "credit \"dorn\"", "\"dornwasp\""},
        {1, 1, 47, "\"kalup\"", "fade to black"},
        {1, 1, 48, "fade to black", "blend"},
        {2, 3, 10, "fade in", "rocks"},
        {2, 4, 9, "greeting 3 of 16", "fade in"},
        {2, 5, 30, "rocks", "fade out"},
        {2, 5, 31, "fade out", "last pass"},
        {2, 5, 60, "last pass", "greeting"},
        {3, 6, 63, "fade in", "flash"},
        {3, 7, 48, "inverse flash", "fade out"},
        {3, 7, 49, "fade out", "fade in"},
        {3, 8, 0, "last pass", "flash"},
        {4, 8, 0, "fade in", "fade out"},
        {4, 11, 41, "fade out", "fade in"},
        {5, 12, 0, "tile 0", "tile 2"},
        {5, 13, 0, "tile 2", "fade in"},
        {6, 15, 63, "fade in", "rocks"},
        {6, 17, 32, "level 64 - row = 32, music volume 24 of 48", "fade in"},
        {6, 17, 63, "= 1, music volume 0", "black"},
        {6, 18, 0, "one black frame", "position 17"},
    };
    for (const auto& c : cases) {
        // The call takes position and row before the scene, while the table lists the scene first.
        const std::vector<std::string> cues = inspect::cuesFired({c.position, c.row, c.scene});
        EXPECT_TRUE(has(cues, c.present)) << "scene " << c.scene << " at " << c.position << ":"
                                          << c.row << " names " << c.present;
        // An empty list would pass this check, so the one above is what proves that cues were
        // found.
        EXPECT_FALSE(has(cues, c.absent)) << "scene " << c.scene << " at " << c.position << ":"
                                          << c.row << " does not name " << c.absent;
    }
    EXPECT_TRUE(inspect::cuesFired({0, 0, 0}).empty()) << "before the first scene";
}

}  // namespace
