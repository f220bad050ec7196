// The synthesiser: the song's instruments made from oscillators, noise,
// envelopes and filters, rendered straight to 8-bit signed sample records.
#pragma once

#include <string_view>

#include "song.h"

namespace songgen {

/// What the score needs to know about a voice before it is rendered.
struct VoiceInfo {
    std::string_view name;
    bool pitched;     ///< notes in the score are true pitches, mapped to MOD notes
    int naturalNote;  ///< MOD note 0..35 that `x` plays (unpitched voices)
};

/// The voice called `name`, or nullptr if the synthesiser has none.
const VoiceInfo* findVoice(std::string_view name);

/// Renders the sample of `instrument`: for pitched voices tuned so that MOD
/// note C-1 sounds instrument.lowestPitch; for unpitched ones as made for
/// their natural note. Peak-normalised to the 8-bit range; deterministic.
Sample renderInstrument(const Instrument& instrument);

/// Playback rate in Hz of a sample played at MOD note 0..35 (finetune 0).
double modNoteRate(int modNote);

/// ProTracker period of MOD note 0..35 (finetune 0).
int modNotePeriod(int modNote);

}  // namespace songgen
