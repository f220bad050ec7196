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
enum Effect : std::uint8_t {
    effectNone = 0x0,         ///< with parameter 0: no effect at all
    effectVolumeSlide = 0xA,  ///< Axy: up x or down y per tick after the first
    effectSetVolume = 0xC,    ///< Cxx: channel volume 0..64
    effectExtended = 0xE,     ///< E9x (retrigger every x ticks) is the only one used
    effectSetSpeed = 0xF,     ///< Fxx with xx < 32: ticks per row
};
constexpr std::uint8_t retriggerCommand = 0x90;  ///< E9x: high nibble of the Exy parameter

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
