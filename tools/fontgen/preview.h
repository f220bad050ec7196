// Pictures of the generated font for people to judge: the strip itself and
// texts set with the demo's text rule over a busy background.
#pragma once

#include <string>
#include <vector>

#include "strip.h"

namespace fontgen {

/// The strip in the font's greys, transparent as blue (two shades, alternating
/// per letter so the cells show), each pixel as a 3x3 block.
bool writeFontPreview(const StripPixels& pixels, const std::string& path, std::string& error);

/// 320x200 frames, each pixel as a 3x3 block: the credit lines, the greetings
/// four to a frame, and the alphabet, all centred with the demo's advances.
bool writeTextPreview(const StripPixels& pixels, const std::vector<std::string>& greetings,
                      const std::string& path, std::string& error);

/// Total advance of text in pixels: 10 per space, width + 1 per letter.
int textAdvance(const std::string& text);

}  // namespace fontgen
