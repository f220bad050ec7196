// MOD layout: all multi-byte numbers big-endian, lengths and loops in 16-bit
// words, each pattern cell 4 bytes (instrument split over two nibbles around
// the 12-bit period, then effect and parameter).
#include "mod_file.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "synth.h"

namespace songgen {
namespace {

constexpr std::size_t titleBytes = 20;
constexpr std::size_t sampleNameBytes = 22;
constexpr std::size_t maxWords = 0xFFFF;  ///< a record's 16-bit length in words
constexpr char signature[] = "8CHN";

void putText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void putWord(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::size_t words(std::size_t samples, const std::string& name) {
    if (samples / 2 > maxWords) throw std::runtime_error("sample \"" + name + "\" is too long");
    return samples / 2;
}

}  // namespace

std::vector<std::uint8_t> writeModule(const Song& song, const std::vector<Sample>& samples) {
    std::vector<std::uint8_t> out;
    putText(out, song.title, titleBytes);

    // Which sample fills which record (records are numbered from 1).
    std::vector<const Sample*> recordSample(sampleRecordCount + 1, nullptr);
    std::vector<const Instrument*> recordInstrument(sampleRecordCount + 1, nullptr);
    for (std::size_t i = 0; i < song.instruments.size(); ++i) {
        recordSample[static_cast<std::size_t>(song.instruments[i].number)] = &samples.at(i);
        recordInstrument[static_cast<std::size_t>(song.instruments[i].number)] =
            &song.instruments[i];
    }

    for (std::size_t rec = 1; rec <= sampleRecordCount; ++rec) {
        const Sample* s = recordSample[rec];
        if (!s) {
            putText(out, "", sampleNameBytes);
            putWord(out, 0);   // length
            out.push_back(0);  // finetune
            out.push_back(0);  // volume
            putWord(out, 0);   // repeat start
            // Repeat length 0 as Fasttracker writes an unused record: players
            // that guess the tracker from the records then take "8CHN" for
            // Fasttracker's own format rather than another tracker's.
            putWord(out, 0);
            continue;
        }
        const Instrument& ins = *recordInstrument[rec];
        putText(out, ins.name, sampleNameBytes);
        putWord(out, words(s->data.size(), ins.name));
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(ins.volume));
        if (s->loopLength > 0) {
            putWord(out, s->loopStart / 2);
            putWord(out, s->loopLength / 2);
        } else {
            putWord(out, 0);
            putWord(out, 1);
        }
    }

    out.push_back(static_cast<std::uint8_t>(song.order.size()));
    out.push_back(0);  // restart position
    for (std::size_t i = 0; i < orderListSize; ++i)
        out.push_back(i < song.order.size() ? static_cast<std::uint8_t>(song.order[i]) : 0);
    putText(out, signature, 4);

    for (const Pattern& pattern : song.patterns) {
        for (const auto& row : pattern) {
            for (const Cell& cell : row) {
                const int period = cell.note == noNote ? 0 : modNotePeriod(cell.note);
                out.push_back(static_cast<std::uint8_t>((cell.instrument & 0xF0) | (period >> 8)));
                out.push_back(static_cast<std::uint8_t>(period & 0xFF));
                out.push_back(
                    static_cast<std::uint8_t>(((cell.instrument & 0x0F) << 4) | cell.effect));
                out.push_back(cell.param);
            }
        }
    }

    for (std::size_t rec = 1; rec <= sampleRecordCount; ++rec)
        if (recordSample[rec])
            for (std::int8_t v : recordSample[rec]->data)
                out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace songgen
