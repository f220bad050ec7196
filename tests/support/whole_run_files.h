// The files of the whole run the suite records once (VORLA_WHOLE_RUN_DIR): its
// timeline, its music and its frames, as the tests that compare against it read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/formats.h"

namespace testing_support {

/// timeline.csv without its header, one "position,row,scene" per refresh (the frame
/// number left out: it is the index).
std::vector<std::string> wholeRunTimeline();

/// audio.wav's samples: 16-bit stereo, interleaved, after the 44-byte header.
std::vector<std::int16_t> wholeRunMusic();

/// The path of refresh k's frame, NNNNNN.png.
std::string wholeRunFrame(std::uint64_t k);

/// What a refresh shown (its info, 64,000 pixels, palette and the samples heard during
/// it) has other than the recording's refresh of its number, given the recording's
/// timeline and music: "" when nothing.
std::string differenceFromWholeRun(const video::Refresh& info,
                                   const std::vector<std::uint8_t>& pixels,
                                   const video::Palette& palette,
                                   const std::vector<std::int16_t>& music,
                                   const std::vector<std::string>& timeline,
                                   const std::vector<std::int16_t>& wholeMusic);

}  // namespace testing_support
