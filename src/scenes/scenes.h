// The six scenes, each one loop paced by waitFrame that returns when the
// song reaches the position at which the next scene begins.
#pragma once

namespace scenes {

/// Scene 1: the rippled warp with the credits; runs to position 2.
void runTitleScene();
/// Scene 2: the greetings object with the names; runs to position 5, row 60.
void runGreetingsScene();
/// Scene 3: the twisting tunnel; runs to position 8.
void runFirstTunnelScene();
/// Scene 4: the knot in the sphere with its shadow; runs to position 12.
void runTwinObjectScene();
/// Scene 5: the rippled sliding tunnel; runs to position 14.
void runSecondTunnelScene();
/// Scene 6: the box seen from inside, fading out with the music; runs to position 18.
void runFinalScene();

}  // namespace scenes
