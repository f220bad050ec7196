// The scene sequence as data: every scene's number, name, loop and the song
// point from which the scene before it has ended. --start, --stats, the seek
// keys, the expected-output digests and the tests read it from here.
#pragma once

#include <array>
#include <cstdint>

namespace driver {

/// A song point: order position and row.
struct SongMoment {
    std::uint16_t position;
    std::uint16_t row;
    friend constexpr bool operator<=(SongMoment a, SongMoment b) {
        return a.position < b.position || (a.position == b.position && a.row <= b.row);
    }
};

struct SceneEntry {
    int number;          ///< 1..6, in the order they run
    const char* name;    ///< as --stats and the digests name it
    void (*run)();       ///< the scene's set-up and loop
    SongMoment firstAt;  ///< the scene before it ends on the first pass that sees this point
};

inline constexpr int sceneCount = 6;

/// The six scenes in order.
extern const std::array<SceneEntry, sceneCount> sceneTable;

/// A cue of the run worth marking on a slider: a song point and what happens there.
struct Cue {
    SongMoment at;
    const char* name;
};

/// The scenes' cues in song order, as their rules time them.
extern const std::array<Cue, 14> cues;

/// The point at which the last scene ends and the run with it.
inline constexpr SongMoment runEndsAt{18, 0};

/// The scene of number n, 1..6.
const SceneEntry& scene(int n);

/// Scene n from its first refresh to its end, as every loop over the scenes begins each:
/// the geometry made before the first object scene (as a run makes it after the title),
/// the scene entered (enterScene), its start saved (sceneBegins), its loop run.
void playScene(int n);

}  // namespace driver
