// The eleven voices of the song and the few building blocks they share:
// band-limited oscillators, a seeded noise source, a state-variable filter
// and envelopes, all in double precision until the final 8-bit rounding.
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace songgen {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * pi;
constexpr double amigaPalClockHalf = 3546894.6;  ///< Paula's sample clock / 2, Hz per period
constexpr double concertA = 440.0;               ///< A-4, Hz
constexpr int concertAPitch = 57;                ///< A-4 in semitones (C-4 = 48)
constexpr int notesPerOctave = 12;
/// Peak of a normalised 8-bit sample: 2 dB under the 8-bit limit, so that
/// players mixing eight channels at their default (doubled) gain stay under
/// full scale where every channel plays at once.
constexpr double sampleFullScale = 101.0;

// ProTracker's period table at finetune 0, C-1 .. B-3: the values every MOD
// player expects, which are not exact roundings of an equal-tempered scale.
constexpr std::array<int, modNoteCount> protrackerPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

// MOD notes by name, for the voices' reference notes.
constexpr int noteA1 = 9;
constexpr int noteA2 = 21;
constexpr int noteG3 = 31;
constexpr int noteA3 = 33;
constexpr int noteB3 = 35;

double pitchHz(int pitch) {
    return concertA * std::pow(2.0, (pitch - concertAPitch) / double(notesPerOctave));
}

/// xorshift32: the generator's own noise, the same on every platform.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    /// Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

/// Correction that removes most of the aliasing of a step in a naive
/// waveform: phase and increment in cycles, result to add at the step.
double polyBlep(double phase, double inc) {
    if (phase < inc) {
        const double x = phase / inc;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - inc) {
        const double x = (phase - 1.0) / inc;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

/// Oscillator with phase in cycles [0, 1); each call advances by inc cycles.
struct Oscillator {
    double phase = 0.0;
    double saw(double inc) {
        const double v = 2.0 * phase - 1.0 - polyBlep(phase, inc);
        advance(inc);
        return v;
    }
    /// Pulse of the given duty (0..1), band-limited at both edges.
    double pulse(double inc, double duty) {
        double v = phase < duty ? 1.0 : -1.0;
        v += polyBlep(phase, inc);
        double shifted = phase - duty;
        if (shifted < 0.0) shifted += 1.0;
        v -= polyBlep(shifted, inc);
        advance(inc);
        return v - (2.0 * duty - 1.0);  // remove the duty's DC
    }
    double sine(double inc) {
        const double v = std::sin(twoPi * phase);
        advance(inc);
        return v;
    }
    void advance(double inc) {
        phase += inc;
        phase -= std::floor(phase);
    }
};

/// Topology-preserving state-variable filter (trapezoidal integration):
/// stays stable when the cutoff moves every sample.
class Filter {
  public:
    struct Out {
        double low, band, high;
    };
    /// One sample through the filter with cutoff in Hz and resonance q (0.5 .. 10).
    Out step(double in, double cutoff, double q, double rate) {
        const double fc = std::clamp(cutoff, 10.0, rate * 0.45);
        const double g = std::tan(pi * fc / rate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = in - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, in - k * v1 - v2};
    }

  private:
    double ic1_ = 0.0;
    double ic2_ = 0.0;
};

/// Exponential glide from `from` to `to` with time constant tau (s), landing
/// exactly on `to` at time `end` so that what follows can loop seamlessly.
double glide(double t, double from, double to, double tau, double end) {
    if (t >= end) return to;
    const double e = std::exp(-t / tau);
    const double eEnd = std::exp(-end / tau);
    return to + (from - to) * (e - eEnd) / (1.0 - eEnd);
}

/// Linear rise from 0 to 1 over `time` seconds.
double rise(double t, double time) {
    return t >= time ? 1.0 : t / time;
}

/// A voice's output before quantisation, with its rate and loop.
struct Render {
    double rate = 0.0;
    std::vector<double> out;
    std::size_t loopStart = 0;
    std::size_t loopLength = 0;

    double time(std::size_t i) const { return double(i) / rate; }
};

/// A loop of `cycles` whole periods of f0 at `rate`, rounded to an even
/// number of samples; cycleInc() is then the exact increment of one cycle per
/// loop, so oscillators tuned to whole multiples of it repeat seamlessly.
struct LoopPlan {
    std::size_t length;
    double unit;  ///< cycles per sample of a one-cycle-per-loop oscillator
    LoopPlan(double f0, double rate, int cycles) {
        length = static_cast<std::size_t>(std::lround(cycles * rate / f0 / 2.0)) * 2;
        unit = 1.0 / double(length);
    }
    double inc(double cycles) const { return cycles * unit; }
};

std::size_t evenSamples(double seconds, double rate) {
    return static_cast<std::size_t>(std::lround(seconds * rate / 2.0)) * 2;
}

/// Fades the last `seconds` of a one-shot (rounded to even samples, at most
/// all of it) linearly to zero, so no click remains where the data ends.
void fadeTail(Render& r, double seconds) {
    const std::size_t n = r.out.size();
    const std::size_t fade = std::min<std::size_t>(n, evenSamples(seconds, r.rate));
    for (std::size_t i = 0; i < fade; ++i) r.out[n - 1 - i] *= double(i) / double(fade);
}

// In the voices below times are in seconds, frequencies in Hz and levels
// relative: every sample is peak-normalised when it is quantised.

// --- drums (unpitched, made for their natural note) ----------------------

/// A short pitch-swept sine whose body falls from 200 to 74 Hz, driven into a soft
/// clip for its harmonics, with a click of filtered noise and a blip on top:
/// punch rather than boom, so the bass keeps the lowest octave to itself.
void kick(Render& r) {
    const std::size_t n = evenSamples(0.24, r.rate);  // over before a kick three rows later
    Noise noise(0x4B1C4u);
    Filter clickFilter, blipFilter;
    Oscillator body, blip;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        const double f = 74.0 + 110.0 * std::exp(-t / 0.035) + 260.0 * std::exp(-t / 0.004);
        const double amp = rise(t, 0.0006) * (t < 0.020 ? 1.0 : std::exp(-(t - 0.020) / 0.120));
        const double click =
            clickFilter.step(noise.next(), 3400.0, 0.8, r.rate).band * std::exp(-t / 0.0035);
        const double knock = blipFilter.step(blip.sine(1250.0 / r.rate), 1250.0, 2.0, r.rate).band *
                             std::exp(-t / 0.006);
        r.out.push_back(std::tanh(3.0 * body.sine(f / r.rate) * amp) + 1.5 * click + 0.35 * knock);
    }
    fadeTail(r, 0.05);
}

/// Two falling body tones under band-passed noise.
void snare(Render& r) {
    const std::size_t n = evenSamples(0.22, r.rate);  // over before a stroke three rows later
    Noise noise(0x5A4E7u);
    Filter band, high;
    Oscillator tone1, tone2;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        const double drop = 1.0 + 0.4 * std::exp(-t / 0.012);
        const double tone = 0.55 * tone1.sine(185.0 * drop / r.rate) * std::exp(-t / 0.045) +
                            0.30 * tone2.sine(330.0 * drop / r.rate) * std::exp(-t / 0.028);
        const double w = noise.next();
        const double rattle = band.step(w, 4200.0, 0.6, r.rate).band * 1.4 +
                              high.step(w, 7000.0, 0.7, r.rate).high * 0.35;
        const double rattleEnv = 0.75 * std::exp(-t / 0.055) + 0.25 * std::exp(-t / 0.14);
        r.out.push_back(std::tanh(2.0 * (tone + rattle * rattleEnv)));
    }
    fadeTail(r, 0.05);
}

/// Six detuned square waves at inharmonic ratios, the metallic core of hats
/// and cymbals, plus a little white noise.
double metal(std::array<Oscillator, 6>& osc, double base, double rate, Noise& noise) {
    static constexpr std::array<double, 6> ratios = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
    double v = 0.0;
    for (std::size_t k = 0; k < osc.size(); ++k) v += osc[k].pulse(base * ratios[k] / rate, 0.5);
    return v / 6.0 + 0.5 * noise.next();
}

void hat(Render& r, double seconds, double decay, std::uint32_t seed) {
    const std::size_t n = evenSamples(seconds, r.rate);
    Noise noise(seed);
    std::array<Oscillator, 6> osc{};
    Filter band, high;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        const double m = metal(osc, 317.0, r.rate, noise);
        const double v =
            high.step(band.step(m, 10500.0, 0.9, r.rate).band, 7200.0, 0.7, r.rate).high;
        const double env = std::exp(-t / decay) * rise(t, 0.0008);
        r.out.push_back(v * env);
    }
    fadeTail(r, 0.01);
}

void closedHat(Render& r) {
    hat(r, 0.09, 0.020, 0xC105Eu);
}
void openHat(Render& r) {
    hat(r, 0.45, 0.13, 0x0BE4Au);
}

/// A washy crash: metal and noise, high-passed, with a long decay.
void crash(Render& r) {
    const std::size_t n = evenSamples(1.6, r.rate);
    Noise noise(0xC4A54u);
    std::array<Oscillator, 6> osc{};
    Filter high, band;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        const double m = 0.6 * metal(osc, 431.0, r.rate, noise) + 0.7 * noise.next();
        const double h = high.step(m, 3400.0, 0.7, r.rate).high;
        const double v = h + 0.8 * band.step(h, 6200.0, 1.2, r.rate).band;
        const double env = rise(t, 0.002) * (0.3 * std::exp(-t / 0.08) + 0.7 * std::exp(-t / 0.5));
        r.out.push_back(v * env);
    }
    fadeTail(r, 0.1);
}

// --- pitched voices: f0 is the pitch at the reference note, r.rate its rate ----

/// A saw with a quiet partner a beat apart (one cycle per loop: movement
/// without a swell) and a narrow pulse, through a
/// resonant low-pass that plucks open and settles to a growl. No extra sine
/// under the fundamental: the kick's body stays clear. Loops after the attack.
void bass(Render& r, double f0) {
    constexpr int cycles = 16;
    const LoopPlan loop(f0, r.rate, cycles);
    const double settle = 0.20;
    const std::size_t start = evenSamples(settle + 0.04, r.rate);
    Oscillator saw1, saw2, pulse;
    Filter lp;
    for (std::size_t i = 0; i < start + loop.length; ++i) {
        const double t = r.time(i);
        const double cutoff = glide(t, 2400.0, 640.0, 0.05, settle);
        const double v = 0.6 * saw1.saw(loop.inc(cycles)) + 0.15 * saw2.saw(loop.inc(cycles + 1)) +
                         0.3 * pulse.pulse(loop.inc(cycles), 0.25);
        const double amp = rise(t, 0.004) * glide(t, 1.0, 0.8, 0.08, settle);
        r.out.push_back(std::tanh(2.2 * lp.step(v, cutoff, 1.4, r.rate).low * amp));
    }
    r.loopStart = start;
    r.loopLength = loop.length;
}

/// A pad of two notes a fifth apart (root and fifth, each a saw with four
/// quieter detuned saws beating around it), warmly low-passed, with a quick
/// attack so that a chord change never leaves a hole. The centre saw keeps
/// the beating shallow, so a held chord does not throb. Two pad channels make
/// four-note chords: root and fifth on one, third and seventh on the other.
/// Loops.
void pad(Render& r, double f0) {
    constexpr int cycles = 516;  // even, so the fifth (3/2) is a whole number too
    constexpr int fifthCycles = cycles * 3 / 2;
    static constexpr std::array<int, 5> detune = {0, -5, -2, 2, 5};
    static constexpr std::array<double, 5> gain = {1.6, 0.25, 0.3, 0.3, 0.25};
    const LoopPlan loop(f0, r.rate, cycles);
    const double settle = 0.08;
    const std::size_t start = evenSamples(settle, r.rate);
    Noise phases(0x9AD5u);
    std::array<Oscillator, 10> osc{};
    for (auto& o : osc) o.phase = 0.5 * (phases.next() + 1.0);
    Filter lp1, lp2;
    for (std::size_t i = 0; i < start + loop.length; ++i) {
        const double t = r.time(i);
        double v = 0.0;
        for (std::size_t k = 0; k < detune.size(); ++k) {
            v += gain[k] * osc[k].saw(loop.inc(cycles + detune[k]));
            v += 0.8 * gain[k] * osc[k + 5].saw(loop.inc(fifthCycles + detune[k]));
        }
        const double cutoff = 2200.0;
        const double f = lp2.step(lp1.step(v, cutoff, 0.7, r.rate).low, 3300.0, 0.6, r.rate).low;
        r.out.push_back(f * rise(t, 0.03));
    }
    r.loopStart = start;
    r.loopLength = loop.length;
}

/// Saw and square in tune over a saw an octave down, and a filter that
/// settles after the attack. The two upper waves share one pitch, so a held
/// note keeps its level instead of beating once per loop; the motion comes
/// from the score's vibrato, at the same rate on every note. Loops.
void lead(Render& r, double f0) {
    constexpr int cycles = 320;
    constexpr int subCycles = cycles / 2;  // the sub an octave down, whole cycles too
    const LoopPlan loop(f0, r.rate, cycles);
    const double settle = 0.30;
    const std::size_t start = evenSamples(settle + 0.04, r.rate);
    Oscillator saw, square, sub;
    square.phase = 0.25;  // a quarter cycle behind the saw: the two never cancel
    Filter lp;
    for (std::size_t i = 0; i < start + loop.length; ++i) {
        const double t = r.time(i);
        const double v = 0.6 * saw.saw(loop.inc(cycles)) +
                         0.4 * square.pulse(loop.inc(cycles), 0.5) +
                         0.25 * sub.saw(loop.inc(subCycles));
        const double cutoff = glide(t, 6500.0, 3200.0, 0.08, settle);
        const double amp = rise(t, 0.006) * glide(t, 1.0, 0.85, 0.1, settle);
        r.out.push_back(lp.step(v, cutoff, 1.0, r.rate).low * amp);
    }
    r.loopStart = start;
    r.loopLength = loop.length;
}

/// A short plucked pulse for arpeggios: resonant filter snapping shut.
void pluck(Render& r, double f0) {
    const std::size_t n = evenSamples(0.30, r.rate);
    Oscillator a, b;
    Filter lp;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        const double v = 0.6 * a.pulse(f0 / r.rate, 0.25) + 0.5 * b.saw(f0 * 1.003 / r.rate);
        const double cutoff = 500.0 + 7500.0 * std::exp(-t / 0.05);
        const double amp = rise(t, 0.002) * std::exp(-t / 0.075);
        r.out.push_back(lp.step(v, cutoff, 2.2, r.rate).low * amp);
    }
    fadeTail(r, 0.02);
}

/// A power chord (root, fifth, octave, the fifth above) of paired saws with a
/// filter sweep: the big hits and the accents, over a major or a minor chord.
void stab(Render& r, double f0) {
    static constexpr std::array<int, 4> intervals = {0, 7, 12, 19};
    const std::size_t n = evenSamples(0.9, r.rate);
    std::array<Oscillator, 8> osc{};
    Noise phases(0x57ABu);
    for (auto& o : osc) o.phase = 0.5 * (phases.next() + 1.0);
    Filter lp;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        double v = 0.0;
        for (std::size_t k = 0; k < intervals.size(); ++k) {
            const double f = f0 * std::pow(2.0, intervals[k] / double(notesPerOctave));
            v += osc[2 * k].saw(f * 0.996 / r.rate) + osc[2 * k + 1].saw(f * 1.004 / r.rate);
        }
        const double cutoff = 900.0 + 5500.0 * std::exp(-t / 0.12);
        const double amp = rise(t, 0.002) * std::exp(-t / 0.28);
        r.out.push_back(lp.step(v, cutoff, 1.3, r.rate).low * amp);
    }
    fadeTail(r, 0.05);
}

/// Two-operator FM with an inharmonic modulator whose index dies away: a bell.
/// The ratio keeps the strong sidebands below the sample's Nyquist limit.
void bell(Render& r, double f0) {
    constexpr double bellRatio = 1.4;
    const std::size_t n = evenSamples(1.2, r.rate);
    Oscillator carrier, modulator, partial;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = r.time(i);
        const double index = 0.3 + 1.8 * std::exp(-t / 0.3);
        const double mod = index * modulator.sine(bellRatio * f0 / r.rate);
        const double v = std::sin(twoPi * carrier.phase + mod) +
                         0.25 * partial.sine(2.0 * f0 / r.rate) * std::exp(-t / 0.3);
        carrier.advance(f0 / r.rate);
        const double amp = rise(t, 0.002) * std::exp(-t / 0.45);
        r.out.push_back(v * amp);
    }
    fadeTail(r, 0.05);
}

using DrumFn = void (*)(Render&);
using PitchedFn = void (*)(Render&, double);

struct VoiceEntry {
    VoiceInfo info;
    int referenceNote;  ///< MOD note at which the voice is rendered at its natural rate
    DrumFn drum;
    PitchedFn pitched;
};

const std::array<VoiceEntry, 11> voices = {{
    {{"kick", false, noteB3}, noteB3, kick, nullptr},
    {{"snare", false, noteA3}, noteA3, snare, nullptr},
    {{"closedhat", false, noteB3}, noteB3, closedHat, nullptr},
    {{"openhat", false, noteB3}, noteB3, openHat, nullptr},
    {{"crash", false, noteG3}, noteG3, crash, nullptr},
    {{"bass", true, 0}, noteA1, nullptr, bass},
    {{"pad", true, 0}, noteA2, nullptr, pad},
    {{"lead", true, 0}, noteA2, nullptr, lead},
    {{"pluck", true, 0}, noteA2, nullptr, pluck},
    {{"stab", true, 0}, noteA2, nullptr, stab},
    {{"bell", true, 0}, noteA2, nullptr, bell},
}};

const VoiceEntry* findEntry(std::string_view name) {
    for (const auto& v : voices)
        if (v.info.name == name) return &v;
    return nullptr;
}

/// Removes the DC: a loop's own mean from a looped sample (the loop stays
/// seamless), a gentle high-pass from a one-shot (it still starts from zero).
void removeDc(Render& r) {
    if (r.loopLength > 0) {
        double sum = 0.0;
        for (std::size_t i = r.loopStart; i < r.loopStart + r.loopLength; ++i) sum += r.out[i];
        const double mean = sum / double(r.loopLength);
        for (double& v : r.out) v -= mean;
        return;
    }
    constexpr double cornerHz = 15.0;
    const double k = std::exp(-twoPi * cornerHz / r.rate);
    double lastIn = 0.0, lastOut = 0.0;
    for (double& v : r.out) {
        const double out = v - lastIn + k * lastOut;
        lastIn = v;
        v = lastOut = out;
    }
}

/// Peak-normalises to the 8-bit range and rounds; the loop is kept, and a
/// one-shot starts with a silent word, which ProTracker idles on after it
/// ends, and dies to zero at its end, so no player clicks there.
Sample quantise(Render r) {
    removeDc(r);
    if (r.loopLength == 0) {
        fadeTail(r, 0.004);
    }
    double peak = 0.0;
    for (double v : r.out) peak = std::max(peak, std::abs(v));
    const double scale = peak > 0.0 ? sampleFullScale / peak : 0.0;
    Sample s;
    s.data.reserve(r.out.size() + 1);
    for (double v : r.out)
        s.data.push_back(
            static_cast<std::int8_t>(std::lround(std::clamp(v * scale, -128.0, 127.0))));
    if (s.data.size() % 2 != 0) s.data.push_back(0);
    s.loopStart = r.loopStart;
    s.loopLength = r.loopLength;
    if (s.loopLength == 0) s.data[0] = s.data[1] = 0;
    return s;
}

}  // namespace

const VoiceInfo* findVoice(std::string_view name) {
    const VoiceEntry* e = findEntry(name);
    return e ? &e->info : nullptr;
}

int modNotePeriod(int modNote) {
    return protrackerPeriods.at(static_cast<std::size_t>(modNote));
}

double modNoteRate(int modNote) {
    return amigaPalClockHalf / modNotePeriod(modNote);
}

Sample renderInstrument(const Instrument& instrument) {
    const VoiceEntry* e = findEntry(instrument.voice);
    Render r;
    r.rate = modNoteRate(e->referenceNote);
    if (e->drum)
        e->drum(r);
    else
        e->pitched(r, pitchHz(instrument.lowestPitch + e->referenceNote));
    return quantise(std::move(r));
}

}  // namespace songgen
