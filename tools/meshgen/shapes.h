// The seventeen mesh pieces of the four objects, each made by geometry code
// (profiles swept about an axis, tubes along curves, grids) in table units.
#pragma once

#include "piece.h"

namespace meshgen {

Piece greetRim();
Piece greetPeg();
Piece greetPlate();
Piece greetCap();
Piece greetHub();
/// Coil 1, 2 or 3: the same ring layout, so that one face table serves all three.
Piece greetCoil(int which);

Piece finalBar();
Piece finalPost();
Piece finalBrace();
Piece finalPanel();
Piece finalCross();
Piece finalAxle();
Piece finalEnd();

Piece twinKnot();
Piece twinSphere();

}  // namespace meshgen
