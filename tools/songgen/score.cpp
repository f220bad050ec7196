// Score reader: a line-oriented text of instruments, phrases (one token per
// step, a bar per line) and patterns that lay phrases end to end per channel.
#include "score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "synth.h"

namespace songgen {
namespace {

constexpr int notesPerOctave = 12;
constexpr int noPitch = -1000;  ///< PhraseRow::pitch of a row that starts no note
constexpr int maxSpeed = 31;    ///< Fxx above this would set the tempo instead
constexpr int maxNibble = 15;   ///< the x and y of Axy and Exy
/// The steepest slide a tick: players of multichannel modules read a nibble
/// of 15 in Axy, 5xy and 6xy as a fine slide on the row's first tick.
constexpr int maxSlide = 14;
/// Pitch slides 1xx/2xx stay below E0: from there on multichannel players
/// read them as fine slides.
constexpr int maxPitchSlide = 0xDF;
constexpr std::uint8_t fastestGlide = 0xFF;  ///< 3FF: any note of the range within one tick

/// One row of a phrase before it is placed: the pitch is still a true pitch
/// (semitones) for pitched instruments, so that a placement can transpose it.
struct PhraseRow {
    int pitch = noPitch;
    bool mapped = true;   ///< pitch is a true pitch (false: a MOD note of a drum)
    bool legato = false;  ///< a glide to the pitch: the cell names no instrument
    int instrument = 0;
    std::uint8_t effect = effectNone;
    std::uint8_t param = 0;
};

struct Phrase {
    int instrument = 0;
    int step = 1;
    std::vector<PhraseRow> rows;
    int line = 0;
    std::uint8_t vibrato = 0;  ///< 4xy put on the held rows of each note (0: none)
    int vibratoAfter = 2;      ///< rows after a note before its vibrato starts
};

/// A channel that plays another channel's cells of the same pattern some rows
/// later and quieter: an echo.
struct Echo {
    int source = 0;  ///< channel 0..7
    int delay = 0;   ///< rows
    int volume = 0;  ///< 0..64, relative to the source's volume
};

/// The phrase's rows with its vibrato written out: every row that holds a
/// note (no new note, no cut, no effect of its own) from `vibratoAfter` rows
/// after the note on carries 4xy, and a volume slide there becomes 6xy so
/// that the vibrato goes on under it.
std::vector<PhraseRow> withVibrato(const Phrase& p) {
    std::vector<PhraseRow> rows = p.rows;
    if (p.vibrato == 0) return rows;
    bool sounding = false;
    int held = 0;
    for (PhraseRow& row : rows) {
        if (row.pitch != noPitch) {
            sounding = true;
            held = 0;
            continue;
        }
        if (row.effect == effectSetVolume && row.param == 0) sounding = false;
        if (!sounding || ++held < p.vibratoAfter) continue;
        if (row.effect == effectNone && row.param == 0) {
            row.effect = effectVibrato;
            row.param = p.vibrato;
        } else if (row.effect == effectVolumeSlide) {
            row.effect = effectVibratoSlide;
        }
    }
    return rows;
}

/// The line split into words; quoted text stays one word (without quotes).
/// A word that begins with '#' starts a comment (a '#' inside a word is a sharp).
std::vector<std::string> splitWords(std::string_view line, int lineNo) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '#') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) throw ScoreError(lineNo, "unterminated quoted text");
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::optional<int> toInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int needInt(std::string_view text, int lo, int hi, int lineNo, const char* what) {
    const auto value = toInt(text);
    if (!value || *value < lo || *value > hi) {
        std::ostringstream msg;
        msg << what << " must be a number from " << lo << " to " << hi << ", not \"" << text
            << "\"";
        throw ScoreError(lineNo, msg.str());
    }
    return *value;
}

/// Reads the digits at text[pos...] as a decimal number; advances pos.
int readNumber(std::string_view text, std::size_t& pos, int lo, int hi, int lineNo,
               const char* what) {
    const std::size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    return needInt(text.substr(start, pos - start), lo, hi, lineNo, what);
}

/// 0..15 for a hex digit as a tracker writes it (0-9, A-F), -1 for anything else.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Reads exactly two hex digits at text[pos...] (a tracker's parameter); advances pos.
std::uint8_t readHexPair(std::string_view text, std::size_t& pos, int lineNo, const char* what) {
    int value = 0;
    for (int k = 0; k < 2; ++k, ++pos) {
        const int digit = hexDigit(pos < text.size() ? text[pos] : '\0');
        if (digit < 0)
            throw ScoreError(lineNo, std::string(what) + " takes two hex digits (00 to FF) in \"" +
                                         std::string(text) + "\"");
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

/// Two hex digits if they follow, otherwise `fallback`.
std::uint8_t hexPairOr(std::string_view text, std::size_t& pos, int lineNo, const char* what,
                       std::uint8_t fallback) {
    if (pos < text.size() && hexDigit(text[pos]) >= 0) return readHexPair(text, pos, lineNo, what);
    return fallback;
}

constexpr std::string_view noteNames = "C-C#D-D#E-F-F#G-G#A-A#B-";

/// "C-4" for semitone 48; "?" outside octaves 0..9.
std::string noteName(int pitch) {
    if (pitch < 0 || pitch >= 10 * notesPerOctave) return "?";
    const auto i = static_cast<std::size_t>(pitch % notesPerOctave);
    return std::string(noteNames.substr(2 * i, 2)) + char('0' + pitch / notesPerOctave);
}

class Reader {
  public:
    Song run(std::string_view text) {
        std::istringstream in{std::string(text)};
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            const auto words = splitWords(line, lineNo);
            if (words.empty()) continue;
            if (words[0] == "|") {
                if (!openPhrase_) throw ScoreError(lineNo, "a '|' bar line outside a phrase");
                addBar(*openPhrase_, words, lineNo);
                continue;
            }
            openPhrase_ = nullptr;
            if (words[0].back() == ':' && openPattern_) {
                addChannel(words, lineNo);
                continue;
            }
            if (openPattern_) finishPattern();
            statement(words, lineNo);
        }
        if (openPattern_) finishPattern();
        return finish();
    }

  private:
    void statement(const std::vector<std::string>& w, int lineNo) {
        const std::string& key = w[0];
        if (key == "title") {
            if (w.size() != 2) throw ScoreError(lineNo, "title takes one quoted text");
            song_.title = w[1];
        } else if (key == "speed") {
            if (w.size() != 2) throw ScoreError(lineNo, "speed takes one number");
            song_.speed = needInt(w[1], 1, maxSpeed, lineNo, "speed");
        } else if (key == "instrument") {
            instrument(w, lineNo);
        } else if (key == "order") {
            for (std::size_t i = 1; i < w.size(); ++i)
                order_.push_back({needInt(w[i], 0, orderListSize - 1, lineNo, "pattern"), lineNo});
        } else if (key == "phrase") {
            phrase(w, lineNo);
        } else if (key == "pattern") {
            pattern(w, lineNo);
        } else {
            throw ScoreError(lineNo, "unknown statement \"" + key + "\"");
        }
    }

    // instrument NUMBER VOICE vol VOLUME [low NOTE] "NAME"
    void instrument(const std::vector<std::string>& w, int lineNo) {
        if (w.size() < 3) throw ScoreError(lineNo, "instrument needs a number and a voice");
        Instrument ins;
        ins.number = needInt(w[1], 1, sampleRecordCount, lineNo, "instrument number");
        ins.voice = w[2];
        const VoiceInfo* voice = findVoice(ins.voice);
        if (!voice) throw ScoreError(lineNo, "no voice called \"" + ins.voice + "\"");
        ins.pitched = voice->pitched;
        bool haveLow = false;
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (w[i] == "vol" && i + 1 < w.size()) {
                ins.volume = needInt(w[++i], 0, maxVolume, lineNo, "volume");
            } else if (w[i] == "low" && i + 1 < w.size()) {
                ins.lowestPitch = parseNoteName(w[++i]);
                if (ins.lowestPitch < 0) throw ScoreError(lineNo, "low needs a note name");
                haveLow = true;
            } else if (i + 1 == w.size()) {
                ins.name = w[i];
            } else {
                throw ScoreError(lineNo, "unexpected \"" + w[i] + "\" in instrument");
            }
        }
        if (ins.pitched != haveLow)
            throw ScoreError(lineNo, ins.pitched ? "a pitched voice needs low NOTE"
                                                 : "an unpitched voice takes no low NOTE");
        if (ins.name.empty()) ins.name = ins.voice;
        for (const auto& other : song_.instruments)
            if (other.number == ins.number)
                throw ScoreError(lineNo, "instrument " + w[1] + " declared twice");
        song_.instruments.push_back(ins);
    }

    const Instrument& instrumentNumbered(int number, int lineNo) const {
        for (const auto& ins : song_.instruments)
            if (ins.number == number) return ins;
        throw ScoreError(lineNo, "instrument " + std::to_string(number) + " is not declared");
    }

    // phrase NAME ins N [step S], then bar lines "| token token ..."
    void phrase(const std::vector<std::string>& w, int lineNo) {
        if (w.size() < 2) throw ScoreError(lineNo, "phrase needs a name");
        const std::string& name = w[1];
        if (phrases_.count(name)) throw ScoreError(lineNo, "phrase \"" + name + "\" defined twice");
        Phrase p;
        p.line = lineNo;
        for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
            if (w[i] == "ins")
                p.instrument = needInt(w[i + 1], 1, sampleRecordCount, lineNo, "instrument");
            else if (w[i] == "step")
                p.step = needInt(w[i + 1], 1, rowsPerPattern, lineNo, "step");
            else if (w[i] == "vibrato") {
                std::size_t at = 0;
                p.vibrato = readHexPair(w[i + 1], at, lineNo, "vibrato");
                if (at != w[i + 1].size() || p.vibrato == 0)
                    throw ScoreError(lineNo, "vibrato takes two hex digits, speed and depth");
            } else if (w[i] == "after")
                p.vibratoAfter = needInt(w[i + 1], 1, rowsPerPattern, lineNo, "vibrato delay");
            else
                throw ScoreError(lineNo, "unexpected \"" + w[i] + "\" in phrase");
        }
        if ((w.size() - 2) % 2 != 0) throw ScoreError(lineNo, "phrase options come in pairs");
        if (p.instrument == 0) throw ScoreError(lineNo, "phrase needs ins N");
        instrumentNumbered(p.instrument, lineNo);
        openPhrase_ = &phrases_.emplace(name, std::move(p)).first->second;
    }

    void addBar(Phrase& p, const std::vector<std::string>& w, int lineNo) {
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::string_view token = w[i];
            int count = 1;
            if (const auto star = token.find('*'); star != std::string_view::npos) {
                count = needInt(token.substr(star + 1), 1, rowsPerPattern, lineNo, "repeat count");
                token = token.substr(0, star);
            }
            const PhraseRow row = parseToken(token, p.instrument, lineNo);
            for (int k = 0; k < count; ++k) {
                p.rows.push_back(row);
                p.rows.resize(p.rows.size() + static_cast<std::size_t>(p.step - 1));
            }
        }
        if (p.rows.size() > static_cast<std::size_t>(rowsPerPattern))
            throw ScoreError(lineNo, "phrase is longer than a pattern");
    }

    // token: head (. x X ^ or a note) then at most one effect and an optional
    // instrument :N. The effects, in tracker terms:
    //   vNN Cxx   <N AN0   >N A0N   <<N EAN   >>N EBN   rN E9N   kN ECN   wN EDN
    //   aXY 0XY   uXX 1XX  dXX 2XX  /[XX] 3XX (legato: no instrument, so no restart)
    //   ~[XY] 4XY  /<N />N 5xy   ~<N ~>N 6xy   tXY 7XY   oXX 9XX
    // (N decimal, XY two hex digits as a tracker shows them).
    PhraseRow parseToken(std::string_view t, int phraseInstrument, int lineNo) {
        PhraseRow row;
        std::size_t pos = 0;
        int instrument = phraseInstrument;
        bool hasNote = false;
        bool accent = false;
        bool legato = false;
        bool instrumentGiven = false;
        if (t.empty()) throw ScoreError(lineNo, "empty token");
        if (t[0] == '.') {
            pos = 1;
        } else if (t[0] == '^') {
            row.effect = effectSetVolume;  // a cut: volume 0
            row.param = 0;
            pos = 1;
            if (pos != t.size()) throw ScoreError(lineNo, "'^' (cut) takes nothing after it");
            return row;
        } else if (t[0] == 'x' || t[0] == 'X') {
            hasNote = true;
            accent = t[0] == 'X';
            row.pitch = -1;  // the natural note, resolved below
            pos = 1;
        } else {
            const int pitch = t.size() >= 3 ? parseNoteName(t.substr(0, 3)) : -1;
            if (pitch < 0) throw ScoreError(lineNo, "\"" + std::string(t) + "\" is not a token");
            hasNote = true;
            row.pitch = pitch;
            pos = 3;
        }
        bool effectSet = false;
        auto setEffect = [&](std::uint8_t effect, std::uint8_t param) {
            if (effectSet || accent)
                throw ScoreError(lineNo, "\"" + std::string(t) + "\" has more than one effect");
            effectSet = true;
            row.effect = effect;
            row.param = param;
        };
        auto nibble = [&](const char* what, int lo) {
            return static_cast<std::uint8_t>(readNumber(t, pos, lo, maxNibble, lineNo, what));
        };
        auto extended = [&](std::uint8_t command, const char* what, int lo) {
            setEffect(effectExtended, static_cast<std::uint8_t>(command | nibble(what, lo)));
        };
        // A volume slide by the nibble that follows: up in x of xy, down in y.
        auto volumeSlide = [&](std::uint8_t effect, bool up) {
            const std::uint8_t n = static_cast<std::uint8_t>(
                readNumber(t, pos, 1, maxSlide, lineNo, up ? "slide up" : "slide down"));
            setEffect(effect, static_cast<std::uint8_t>(up ? n << 4 : n));
        };
        // A slide right after / or ~: the glide or vibrato goes on under it.
        auto slideAfter = [&](std::uint8_t withSlide) {
            if (pos < t.size() && (t[pos] == '<' || t[pos] == '>')) {
                volumeSlide(withSlide, t[pos++] == '<');
                return true;
            }
            return false;
        };
        while (pos < t.size()) {
            const char c = t[pos++];
            if (c == 'v') {
                setEffect(effectSetVolume, static_cast<std::uint8_t>(
                                               readNumber(t, pos, 0, maxVolume, lineNo, "volume")));
            } else if (c == '<' || c == '>') {
                const bool up = c == '<';
                if (pos < t.size() && t[pos] == c) {
                    ++pos;
                    extended(up ? extendedFineSlideUp : extendedFineSlideDown, "fine slide", 1);
                } else {
                    volumeSlide(effectVolumeSlide, up);
                }
            } else if (c == 'r') {
                // Without a note of its own, players disagree on the ticks it fires on.
                if (!hasNote)
                    throw ScoreError(lineNo,
                                     "\"" + std::string(t) + "\": a retrigger needs a note");
                extended(extendedRetrigger, "retrigger", 1);
            } else if (c == 'k') {
                extended(extendedNoteCut, "note cut tick", 0);
            } else if (c == 'w') {
                extended(extendedNoteDelay, "note delay tick", 1);
            } else if (c == 'a') {
                const std::uint8_t xy = readHexPair(t, pos, lineNo, "arpeggio");
                if (xy == 0) throw ScoreError(lineNo, "arpeggio a00 does nothing");
                setEffect(effectArpeggio, xy);
            } else if (c == 'u' || c == 'd') {
                const std::uint8_t speed = readHexPair(t, pos, lineNo, "pitch slide speed");
                if (speed > maxPitchSlide)
                    throw ScoreError(lineNo,
                                     "\"" + std::string(t) +
                                         "\": a pitch slide of E0 or more reads as a fine slide");
                setEffect(c == 'u' ? effectPortaUp : effectPortaDown, speed);
            } else if (c == '/') {
                legato = hasNote;
                if (!slideAfter(effectTonePortaSlide))
                    setEffect(effectTonePorta,
                              hexPairOr(t, pos, lineNo, "glide speed", hasNote ? fastestGlide : 0));
            } else if (c == '~') {
                if (!slideAfter(effectVibratoSlide))
                    setEffect(effectVibrato, hexPairOr(t, pos, lineNo, "vibrato", 0));
            } else if (c == 't') {
                setEffect(effectTremolo, readHexPair(t, pos, lineNo, "tremolo"));
            } else if (c == 'o') {
                setEffect(effectSampleOffset, readHexPair(t, pos, lineNo, "sample offset"));
            } else if (c == ':') {
                instrument = readNumber(t, pos, 1, sampleRecordCount, lineNo, "instrument");
                instrumentGiven = true;
            } else {
                throw ScoreError(lineNo, "\"" + std::string(t) + "\": unknown modifier '" +
                                             std::string(1, c) + "'");
            }
        }
        if (accent) {
            row.effect = effectSetVolume;
            row.param = maxVolume;
        }
        if (legato && instrumentGiven)
            throw ScoreError(lineNo, "\"" + std::string(t) +
                                         "\": a glide keeps the sounding instrument, so no :N");
        if (hasNote) {
            const Instrument& ins = instrumentNumbered(instrument, lineNo);
            row.instrument = instrument;
            row.legato = legato;
            if (row.pitch == -1) {
                if (ins.pitched)
                    throw ScoreError(lineNo, "'x' needs an unpitched voice; write a note");
                row.pitch = findVoice(ins.voice)->naturalNote;
                row.mapped = false;
            } else if (!ins.pitched) {
                // Drums take MOD note names as they stand (C-1 .. B-3).
                row.pitch -= notesPerOctave;
                row.mapped = false;
            }
        } else if (instrument != phraseInstrument) {
            throw ScoreError(lineNo, "an instrument needs a note");
        }
        return row;
    }

    // pattern NUMBER ["description"] [from NUMBER]
    void pattern(const std::vector<std::string>& w, int lineNo) {
        if (w.size() < 2) throw ScoreError(lineNo, "pattern needs a number");
        const int number = needInt(w[1], 0, orderListSize - 1, lineNo, "pattern number");
        if (defined_.count(number)) throw ScoreError(lineNo, "pattern " + w[1] + " defined twice");
        Pattern start{};
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "from" && i + 1 < w.size()) {
                const int from = needInt(w[++i], 0, orderListSize - 1, lineNo, "pattern number");
                const auto it = defined_.find(from);
                if (it == defined_.end())
                    throw ScoreError(lineNo, "pattern " + w[i] + " is not defined above");
                start = it->second;
                openEchoes_ = echoes_[from];
            } else if (i != 2 || w[i] == "from") {
                throw ScoreError(lineNo, "unexpected \"" + w[i] + "\" in pattern");
            }
        }
        if (std::find(w.begin(), w.end(), "from") == w.end()) openEchoes_.clear();
        openPattern_ = std::make_unique<Pattern>(start);
        openPatternLine_ = lineNo;
        openPatternNumber_ = number;
    }

    // CHANNEL: item item ...   item = phrase[+N|-N][@VOLUME][*COUNT] or ~ROWS
    void addChannel(const std::vector<std::string>& w, int lineNo) {
        const std::string chText = w[0].substr(0, w[0].size() - 1);
        const int ch = needInt(chText, 1, channelCount, lineNo, "channel") - 1;
        openEchoes_.erase(ch);
        if (w.size() >= 2 && w[1] == "echo") {
            // CHANNEL: echo SOURCE ROWS @VOLUME
            if (w.size() != 5 || w[4].empty() || w[4][0] != '@')
                throw ScoreError(lineNo, "an echo reads: echo CHANNEL ROWS @VOLUME");
            Echo e;
            e.source = needInt(w[2], 1, channelCount, lineNo, "echoed channel") - 1;
            e.delay = needInt(w[3], 1, rowsPerPattern - 1, lineNo, "echo delay");
            e.volume = needInt(w[4].substr(1), 1, maxVolume, lineNo, "echo volume");
            if (e.source == ch) throw ScoreError(lineNo, "a channel cannot echo itself");
            openEchoes_[ch] = e;
            return;
        }
        int row = 0;
        auto put = [&](const PhraseRow& pr, int transpose) {
            if (row >= rowsPerPattern) throw ScoreError(lineNo, "channel is longer than 64 rows");
            Cell cell;
            cell.effect = pr.effect;
            cell.param = pr.param;
            if (pr.pitch != noPitch) {
                cell.instrument = pr.legato ? 0 : pr.instrument;
                if (pr.mapped) {
                    const Instrument& ins = instrumentNumbered(pr.instrument, lineNo);
                    cell.note = pr.pitch + transpose - ins.lowestPitch;
                } else {
                    cell.note = pr.pitch;
                }
                if (cell.note < 0 || cell.note >= modNoteCount) {
                    const Instrument& ins = instrumentNumbered(pr.instrument, lineNo);
                    const int low = ins.pitched ? ins.lowestPitch : notesPerOctave;
                    throw ScoreError(lineNo, "channel " + chText + " row " + std::to_string(row) +
                                                 ": " + noteName(cell.note + low) +
                                                 " is outside the range of instrument " +
                                                 std::to_string(pr.instrument) + " (" +
                                                 noteName(low) + " to " +
                                                 noteName(low + modNoteCount - 1) + ")");
                }
            }
            (*openPattern_)[static_cast<std::size_t>(row)][static_cast<std::size_t>(ch)] = cell;
            ++row;
        };
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::string_view item = w[i];
            if (item[0] == '~') {
                const int rest = needInt(item.substr(1), 1, rowsPerPattern, lineNo, "rest");
                for (int k = 0; k < rest; ++k) put(PhraseRow{}, 0);
                continue;
            }
            int count = 1;
            if (const auto star = item.find('*'); star != std::string_view::npos) {
                count = needInt(item.substr(star + 1), 1, rowsPerPattern, lineNo, "repeat count");
                item = item.substr(0, star);
            }
            int atVolume = -1;
            if (const auto at = item.find('@'); at != std::string_view::npos) {
                atVolume = needInt(item.substr(at + 1), 0, maxVolume, lineNo, "volume");
                item = item.substr(0, at);
            }
            int transpose = 0;
            if (const auto sign = item.find_first_of("+-");
                sign != std::string_view::npos && sign > 0) {
                transpose =
                    needInt(item.substr(sign + 1), 0, 2 * notesPerOctave, lineNo, "transposition");
                if (item[sign] == '-') transpose = -transpose;
                item = item.substr(0, sign);
            }
            const auto it = phrases_.find(std::string(item));
            if (it == phrases_.end())
                throw ScoreError(lineNo, "no phrase called \"" + std::string(item) + "\"");
            if (it->second.rows.empty())
                throw ScoreError(lineNo, "phrase \"" + std::string(item) + "\" has no bars");
            for (int k = 0; k < count; ++k)
                for (PhraseRow pr : withVibrato(it->second)) {
                    const bool plainNote =
                        pr.pitch != noPitch && pr.effect == effectNone && pr.param == 0;
                    if (atVolume >= 0 && plainNote) {
                        pr.effect = effectSetVolume;
                        pr.param = static_cast<std::uint8_t>(atVolume);
                    }
                    put(pr, transpose);
                }
        }
        if (row != rowsPerPattern)
            throw ScoreError(
                lineNo, "channel " + chText + " fills " + std::to_string(row) + " rows, not 64");
    }

    void finishPattern() {
        Pattern& pattern = *openPattern_;
        for (const auto& [ch, echo] : openEchoes_) {
            if (openEchoes_.count(echo.source))
                throw ScoreError(openPatternLine_, "pattern " + std::to_string(openPatternNumber_) +
                                                       ": an echo of an echo");
            for (int r = rowsPerPattern - 1; r >= 0; --r) {
                const auto row = static_cast<std::size_t>(r);
                const auto dest = static_cast<std::size_t>(ch);
                // The rows before the echo starts keep what the channel's own
                // line put there (a hit on the first row, say).
                if (r >= echo.delay)
                    pattern[row][dest] = echoed(pattern[row - static_cast<std::size_t>(echo.delay)]
                                                       [static_cast<std::size_t>(echo.source)],
                                                echo.volume);
            }
        }
        defined_[openPatternNumber_] = pattern;
        echoes_[openPatternNumber_] = openEchoes_;
        openPattern_.reset();
    }

    /// The source's cell as its echo plays it: volumes scaled by volume/64, a
    /// note that starts its instrument given the scaled volume of its own.
    Cell echoed(const Cell& source, int volume) const {
        Cell cell = source;
        auto scaled = [&](int v) { return static_cast<std::uint8_t>(v * volume / maxVolume); };
        if (cell.effect == effectSetVolume) {
            cell.param = scaled(cell.param);
        } else if (cell.note != noNote && cell.instrument != 0) {
            cell.effect = effectSetVolume;
            cell.param = scaled(instrumentNumbered(cell.instrument, openPatternLine_).volume);
        }
        return cell;
    }

    Song finish() {
        if (order_.empty()) throw ScoreError(0, "the score has no order list");
        if (song_.speed == 0) throw ScoreError(0, "the score sets no speed");
        int highest = 0;
        for (const auto& [pattern, line] : order_) {
            if (!defined_.count(pattern))
                throw ScoreError(line, "pattern " + std::to_string(pattern) + " is not defined");
            highest = std::max(highest, pattern);
            song_.order.push_back(pattern);
        }
        if (order_.size() > static_cast<std::size_t>(orderListSize))
            throw ScoreError(order_.back().second, "the order list is longer than 128");
        for (int p = 0; p <= highest; ++p) {
            const auto it = defined_.find(p);
            if (it == defined_.end())
                throw ScoreError(0, "pattern " + std::to_string(p) +
                                        " is missing (patterns are stored 0 to the highest used)");
            song_.patterns.push_back(it->second);
        }
        // The speed effect goes into the first free effect slot of row 0 of
        // the pattern that starts the song.
        auto& firstRow = song_.patterns[static_cast<std::size_t>(song_.order[0])][0];
        const auto free = std::find_if(firstRow.begin(), firstRow.end(),
                                       [](const Cell& c) { return !c.hasEffect(); });
        if (free == firstRow.end())
            throw ScoreError(0, "row 0 of the first pattern has no free effect for the speed");
        free->effect = effectSetSpeed;
        free->param = static_cast<std::uint8_t>(song_.speed);
        return song_;
    }

    Song song_;
    std::map<std::string, Phrase> phrases_;
    std::map<int, Pattern> defined_;
    std::vector<std::pair<int, int>> order_;  // pattern, score line
    Phrase* openPhrase_ = nullptr;
    std::unique_ptr<Pattern> openPattern_;
    int openPatternNumber_ = 0;
    int openPatternLine_ = 0;
    std::map<int, Echo> openEchoes_;             // channel 0..7 -> what it echoes
    std::map<int, std::map<int, Echo>> echoes_;  // per defined pattern, for "from"
};

}  // namespace

int parseNoteName(std::string_view text) {
    if (text.size() != 3 || !std::isdigit(static_cast<unsigned char>(text[2]))) return -1;
    for (int i = 0; i < notesPerOctave; ++i)
        if (noteNames.substr(static_cast<std::size_t>(2 * i), 2) == text.substr(0, 2))
            return (text[2] - '0') * notesPerOctave + i;
    return -1;
}

Song parseScore(std::string_view text) {
    return Reader().run(text);
}

}  // namespace songgen
