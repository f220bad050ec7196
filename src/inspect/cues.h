// The scenes' cue rules in words: which of them hold for the song time a pass
// saw, so a viewer can read why the picture looks as it does at that moment.
#pragma once

#include <string>
#include <vector>

#include "video/formats.h"

namespace inspect {

/// The cues of scene saw.scene (1..6) that hold at saw.position, saw.row, one line each,
/// in the order the scene tests them; none for a scene number outside 1..6.
std::vector<std::string> cuesFired(const video::Refresh& saw);

}  // namespace inspect
