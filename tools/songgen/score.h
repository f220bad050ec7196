// Reads the score, the song's readable text form (see README.md for the
// format), into patterns and an order list ready for the module writer.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "song.h"

namespace songgen {

/// A fault in the score: the line it was found on (1-based; 0 for a fault of
/// the whole score, such as a missing order list) and what is wrong.
class ScoreError : public std::runtime_error {
  public:
    ScoreError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

/// Parses score text into a Song. Voices are looked up in the synthesiser's
/// table (pitched or not, and the natural note of unpitched ones). Throws
/// ScoreError on the first fault. Fxx for the speed is placed on row 0 of the
/// pattern at position 0, in the first channel whose effect is free.
Song parseScore(std::string_view text);

/// Semitone number of a note name like "C-4", "F#2" (C-4 = 48, A-4 = 440 Hz),
/// or -1 if the text is not a note name.
int parseNoteName(std::string_view text);

}  // namespace songgen
