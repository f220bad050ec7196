// The song as the generator holds it between reading the score and writing
// the module: instruments, order list and the 64-row patterns of eight cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace songgen {

constexpr int channelCount = 8;     ///< "8CHN": eight channels per row
constexpr int rowsPerPattern = 64;  ///< every pattern plays all of its rows
constexpr int sampleRecordCount = 31;
constexpr int orderListSize = 128;
constexpr int modNoteCount = 36;  ///< ProTracker's notes C-1 .. B-3
constexpr int maxVolume = 64;     ///< sample and channel volume 0..64
constexpr int noNote = -1;        ///< Cell::note when the cell starts no note

/// MOD effect numbers the score may produce (the high nibble of byte 2).
/// Every one of them leaves the row clock and the panning alone: no pattern
/// break, position jump, pattern loop or delay, no speed change after the
/// first row and no panning.
enum Effect : std::uint8_t {
    effectArpeggio = 0x0,        ///< 0xy (xy != 0): base, +x, +y semitones, a tick each
    effectPortaUp = 0x1,         ///< 1xx: period down by xx per tick after the first
    effectPortaDown = 0x2,       ///< 2xx: period up by xx per tick after the first
    effectTonePorta = 0x3,       ///< 3xx: glide to the row's note by xx a tick (00: go on)
    effectVibrato = 0x4,         ///< 4xy: speed x, depth y (00: go on as before)
    effectTonePortaSlide = 0x5,  ///< 5xy: the glide goes on, volume slides as Axy
    effectVibratoSlide = 0x6,    ///< 6xy: the vibrato goes on, volume slides as Axy
    effectTremolo = 0x7,         ///< 7xy: volume wobble, speed x, depth y
    effectSampleOffset = 0x9,    ///< 9xx: start the note xx * 256 bytes into its sample
    effectVolumeSlide = 0xA,     ///< Axy: up x or down y per tick after the first
    effectSetVolume = 0xC,       ///< Cxx: channel volume 0..64
    effectExtended = 0xE,        ///< Exy: x picks one of the commands below
    effectSetSpeed = 0xF,        ///< Fxx with xx < 32: ticks per row
};
constexpr std::uint8_t effectNone = effectArpeggio;  ///< with parameter 0: no effect at all

/// The Exy commands the score may produce (the high nibble of the parameter).
enum Extended : std::uint8_t {
    extendedFinePortaUp = 0x10,    ///< E1x: period down by x once, on the first tick
    extendedFinePortaDown = 0x20,  ///< E2x: period up by x once
    extendedRetrigger = 0x90,      ///< E9x: restart the sample every x ticks
    extendedFineSlideUp = 0xA0,    ///< EAx: volume up by x once
    extendedFineSlideDown = 0xB0,  ///< EBx: volume down by x once
    extendedNoteCut = 0xC0,        ///< ECx: volume 0 on tick x
    extendedNoteDelay = 0xD0,      ///< EDx: the row's note starts on tick x
};

/// One channel of one row: a note (MOD note index 0..35 or noNote), the
/// instrument that plays it (1..31, 0 = none) and one effect with its parameter.
struct Cell {
    int note = noNote;
    int instrument = 0;
    std::uint8_t effect = effectNone;
    std::uint8_t param = 0;

    bool hasEffect() const { return effect != effectNone || param != 0; }
};

/// 64 rows of 8 cells, row-major.
using Pattern = std::array<std::array<Cell, channelCount>, rowsPerPattern>;

/// An instrument as the score declares it: which synthesised voice fills its
/// sample record, the record's default volume and, for pitched voices, the
/// true pitch (semitones, C-4 = 48) that the lowest MOD note C-1 sounds.
struct Instrument {
    int number = 0;  ///< sample record 1..31
    std::string voice;
    std::string name;  ///< the record's 22-byte name
    int volume = maxVolume;
    bool pitched = false;
    int lowestPitch = 0;  ///< semitones; only for pitched voices
};

/// Everything the score says, in module terms.
struct Song {
    std::string title;
    int speed = 0;  ///< ticks per row, set by Fxx on row 0 of position 0
    std::vector<Instrument> instruments;
    std::vector<int> order;  ///< pattern number of each order position
    std::vector<Pattern> patterns;
};

/// A finished sample record: signed 8-bit data and its loop in samples
/// (loopLength 0 = one-shot). Lengths are even, as the record counts words.
struct Sample {
    std::vector<std::int8_t> data;
    std::size_t loopStart = 0;
    std::size_t loopLength = 0;
};

}  // namespace songgen
