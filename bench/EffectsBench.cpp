// Cost of each effect module at 48 kHz in 64-sample stereo blocks (mono where the
// module is mono), fed a fixed-seed plucked-string signal. Prints the median and worst
// block and the real-time factor (processing time / audio time) per module, after a few
// measured figures of the drive, the oversampling kernels, the equaliser and the reverb.

#include "dsp/effects/plumbing/BypassWire.h"
#include "dsp/effects/modulation/ChorusModule.h"
#include "dsp/effects/dynamics/Compressor.h"
#include "dsp/effects/filters/CutFilters.h"
#include "dsp/effects/drive/DriveModule.h"
#include "dsp/effects/filters/EnvelopeFilter.h"
#include "dsp/effects/filters/Equaliser.h"
#include "dsp/effects/dynamics/LimiterModule.h"
#include "dsp/effects/dynamics/NoiseGate.h"
#include "dsp/effects/pitch/OctaveDivider.h"
#include "dsp/effects/modulation/PhaserModule.h"
#include "dsp/effects/plumbing/PolyphaseOversampler.h"
#include "dsp/effects/plumbing/StageSpec.h"
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/time/TempoDelay.h"
#include "dsp/effects/time/WetStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace meridian::dsp;

namespace
{
// Two kinds of result are printed: figures of sound quality, obtained by running test signals
// through the modules and analysing the output, and then the processing cost of each module. For
// the cost, main prepares each module, wraps its process call in a Case, and passes all cases
// through measure with the same input. The quality part rests on toneMagnitude, which reads the
// level of a single frequency, and on fold, which predicts where a component lands after sampling.
// Results go to the console only; no figure is tested against a limit.
constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr int seconds = 10;

std::vector<float> guitarLike()
{
    // 10 s at 48 kHz, 480000 samples, which measure splits into 7500 blocks of 64.
    const int n = static_cast<int> (rate) * seconds;
    std::vector<float> s (static_cast<size_t> (n), 0.0f);
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    const double notes[] { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    for (int note = 0; note < seconds * 2; ++note)
    {
        // A new note starts every 24000 samples, half a second apart, 20 in all.
        const int start = note * static_cast<int> (rate) / 2;
        // The loop length is the period cut to whole samples: 48000 / 82.41 gives 582. Each note
        // starts with fresh noise in its loop.
        const int period = static_cast<int> (rate / notes[note % 6]);
        std::vector<float> line (static_cast<size_t> (period));
        for (auto& x : line)
            x = d (rng) * 0.4f;
        // A note is not stopped when the next begins but rings on to the end of the signal, so the
        // later part is a sum of many decaying strings.
        for (int i = start, k = 0; i < n; ++i, ++k)
        {
            const size_t a = static_cast<size_t> (k % period), b = static_cast<size_t> ((k + 1) % period);
            const float y = line[a];
            // Averaging neighbouring samples damps high partials faster than low ones, and 2 *
            // 0.497 = 0.994 makes the whole loop die away. The old value is read into y first
            // because it is the output of this step. At the last index b wraps to 0 and closes the
            // loop.
            line[a] = 0.497f * (line[a] + line[b]);
            s[static_cast<size_t> (i)] += y;
        }
    }
    return s;
}

// One module to be timed. std::function needs a copyable callable, so the lambdas in main hold
// their modules by shared_ptr, which also keeps them alive for as long as the case exists.
struct Case
{
    std::string name;
    int channels;
    std::function<void (float* const*, int, int)> process;
};

double measure (const Case& c, const std::vector<float>& input)
{
    // Private copies, because modules process in place and every case must start from the same
    // input. Both channels are equal; a mono case is told to use only the first.
    std::vector<float> left (input), right (input);
    const int numBlocks = static_cast<int> (input.size()) / block;
    std::vector<double> times;
    times.reserve (static_cast<size_t> (numBlocks));
    for (int b = 0; b < numBlocks; ++b)
    {
        float* ch[] { left.data() + b * block, right.data() + b * block };
        const auto t0 = std::chrono::steady_clock::now();
        c.process (ch, c.channels, block);
        const auto t1 = std::chrono::steady_clock::now();
        // The first 100 blocks, about 133 ms, are run but not counted, which leaves 7400 of 7500.
        // An input of 100 blocks or fewer would leave nothing to take the median from.
        if (b >= 100) // warm-up
            times.push_back (std::chrono::duration<double> (t1 - t0).count());
    }
    double total = 0.0;
    for (double t : times)
        total += t;
    std::sort (times.begin(), times.end());
    const double blockSeconds = block / rate;
    // Mean processing time over the duration of a block. A block lasts 1333 us, so a mean of 13.3
    // us gives 0.01.
    const double factor = total / (blockSeconds * static_cast<double> (times.size()));
    std::printf ("%-28s ch %d  median %8.3f us  worst %8.3f us  real-time factor %9.6f\n", c.name.c_str(), c.channels,
                 times[times.size() / 2] * 1e6, times.back() * 1e6, factor);
    return factor;
}

// ---- measured figures ------------------------------------------------------------------

constexpr double twoPi = 6.283185307179586;

/** Magnitude of the component at hz (single-bin DFT, Hann window) from start on. */
double toneMagnitude (const std::vector<float>& s, double hz, double fs, size_t start)
{
    // start must leave at least two samples, since the window divides by n - 1.
    const size_t n = s.size() - start;
    std::complex<double> acc;
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // The window fades to zero at both ends, so strong neighbouring components leak far less
        // into the bin and hz need not fit a whole number of cycles.
        const double w = 0.5 - 0.5 * std::cos (twoPi * static_cast<double> (i) / static_cast<double> (n - 1));
        windowSum += w;
        acc += w * static_cast<double> (s[start + i]) * std::polar (1.0, -twoPi * hz * static_cast<double> (i) / fs);
    }
    // A real sine puts half its amplitude at the positive frequency, hence the 2; dividing by the
    // window's sum undoes its weighting. A sine of amplitude 0.25 reads as about 0.25.
    return 2.0 * std::abs (acc) / windowSum;
}

// The clamp turns a gain of zero into -600 dB instead of minus infinity. A gain of 0.5 is about -6
// dB.
double db (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-30)); }

// Frequency at which a component appears after sampling at fs, for hz of zero or more: at 48 kHz,
// 35011.9 Hz lies above half the rate and mirrors to 12988.1 Hz, while 50017 Hz wraps to 2017 Hz.
double fold (double hz, double fs)
{
    const double f = std::fmod (hz, fs);
    return f > fs / 2.0 ? fs - f : f;
}

void driveAliasing()
{
    // A 5001.7 Hz sine (so each alias has a frequency of its own) at full drive. Harmonics
    // below 192 kHz reach the band only through the decimation kernel; those above fold
    // inside the clipper at 384 kHz.
    constexpr double tone = 5001.7;
    for (float amplitude : { 1.0f, 0.5f, 0.1f, 0.025f })
    {
        // A new module per amplitude, so that no filter state carries over from the louder sine
        // before it.
        driveModule d;
        d.prepare ({ rate, block, 1 });
        d.setTargets (10.0f, 5.0f, 0.0f);
        std::vector<float> s (static_cast<size_t> (rate * 1.2));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = amplitude * static_cast<float> (std::sin (twoPi * tone * static_cast<double> (i) / rate));
        // Each call takes a full block, so the length must be a multiple of 64: 1.2 s is 57600
        // samples, exactly 900 blocks.
        for (size_t i = 0; i < s.size(); i += block)
        {
            float* ch[] { s.data() + i };
            d.process (ch, 1, block);
        }
        // The first 0.2 s are left out while the module settles, which leaves one second to
        // analyse.
        const auto from = static_cast<size_t> (rate * 0.2);
        const double fundamental = toneMagnitude (s, tone, rate, from);
        double kernel = 0.0, clipper = 0.0;
        // Odd harmonics only, up to 151 * 5001.7 Hz, about 755 kHz.
        for (int h = 3; h <= 151; h += 2)
        {
            const double harmonic = tone * h;
            // Half the raised rate is 192 kHz: harmonic 37 at 185.1 kHz is still below it,
            // harmonic 39 at 195.1 kHz already folds.
            const bool inClipper = harmonic > 4.0 * rate;
            // Two kinds are passed over: harmonics that belong in the band, such as the third at
            // 15 kHz, and those that fold in the clipper but still land above 24 kHz. The 39th
            // lands at 188.9 kHz and is skipped; the 73rd, at 365.1 kHz, lands at 18.9 kHz and
            // counts.
            if (harmonic < rate / 2.0 || (inClipper && fold (harmonic, 8.0 * rate) > rate / 2.0))
                continue;
            // A harmonic above 192 kHz is folded at the high rate first and then at the base rate.
            // One below it is folded once: the fifth, 25008.5 Hz, is looked for at 22991.5 Hz.
            const double level = toneMagnitude (s, fold (inClipper ? fold (harmonic, 8.0 * rate) : harmonic, rate), rate, from);
            (inClipper ? clipper : kernel) = std::max (inClipper ? clipper : kernel, level);
        }
        // Alias levels are relative to the fundamental as it comes out of the module, not to the
        // input amplitude.
        std::printf ("driveModule aliasing, 5 kHz at %5.1f dBFS, gain 10: kernel aliases %6.1f dB, clipper folding %6.1f dB\n",
                     db (amplitude), db (kernel / fundamental), db (clipper / fundamental));
    }
}

void kernelStopBands()
{
    struct Use { const char* name; int factor, taps; };
    for (const auto& u : { Use { "drive 8x, 64 taps/phase", 8, 64 }, Use { "limiter 4x, 16 taps/phase", 4, 16 } })
    {
        polyphaseOversampler o;
        // A design that fails gets no line of output, and the other one is still printed.
        if (! o.design (u.factor, 1, u.taps))
            continue;
        const auto& h = o.prototype();
        const double highRate = rate * u.factor;
        // Evaluates the kernel's frequency response directly from its taps, every 25 Hz up to half
        // the high rate, and returns the weakest attenuation found. It is relative to a gain of 1,
        // so a largest response of 0.001 reads as 60 dB.
        auto worstFrom = [&] (double fromHz) {
            double worst = 0.0;
            for (double f = fromHz; f <= highRate / 2.0; f += 25.0)
            {
                std::complex<double> acc;
                for (size_t j = 0; j < h.size(); ++j)
                    acc += static_cast<double> (h[j]) * std::polar (1.0, -twoPi * f * static_cast<double> (j) / highRate);
                worst = std::max (worst, std::abs (acc));
            }
            return -db (worst);
        };
        // Kaiser's estimates for beta 9: attenuation A = 9 / 0.1102 + 8.7 dB, transition
        // width (A - 8) / (2.285 (n - 1)) rad per sample around the cutoff 0.45 fs.
        const double promised = 9.0 / 0.1102 + 8.7;
        // Dividing by 2 pi and multiplying by the high rate turns radians per sample into Hz. A
        // prototype of 512 taps at 384 kHz, for example, would give about 4311 Hz.
        const double width = (promised - 8.0) / (2.285 * static_cast<double> (o.prototypeLength() - 1)) / twoPi * highRate;
        // The transition is centred on the cutoff, so the stop band begins half a width above it:
        // 21600 + 2156 = 23756 Hz in the same example.
        const double edge = 0.45 * rate + width / 2.0;
        std::printf ("polyphaseOversampler %-26s stop band from %.1f kHz %5.1f dB (promised %.1f dB); from 24 kHz %5.1f dB\n",
                     u.name, edge / 1000.0, worstFrom (edge), promised, worstFrom (24000.0));
    }
}

double sectionsDb (const Equaliser& eq, double hz)
{
    // This is a delay of one sample, e^(-jw), so the coefficients of older samples multiply z and
    // z * z directly.
    const auto z = std::polar (1.0, -twoPi * hz / rate);
    // The sections run in series, so their responses multiply. Those switched off are left out,
    // and with none on the result is 0 dB.
    std::complex<double> total (1.0);
    for (int i = 0; i < Equaliser::numSections; ++i)
        if (const auto& s = eq.section (i); s.on)
            total *= (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    return db (std::abs (total));
}

void equaliserMatch()
{
    // Low-pass 12 dB/oct at 10 kHz and a +12 dB peak at 8 kHz, Q 1: the sections' response
    // as run (a sine through process) against the designed sections, and the design
    // against the analogue prototype below and above 0.3 fs.
    struct EqCase { const char* name; EqSettings settings; };
    EqSettings lp, pk;
    lp.lpOn = true, lp.lpHz = 10000.0;
    pk.b2Hz = 8000.0, pk.b2Q = 1.0, pk.b2Db = 12.0;
    auto analogue = [] (const EqSettings& e, double hz) {
        if (e.lpOn)
        {
            // The denominator comes to 1 + w^4, a second-order Butterworth: at the corner, w = 1,
            // it is 2 and the level -3.01 dB. Settings with lpOn use this branch alone, so a case
            // must not combine the low-pass with a peak.
            const double w = hz / e.lpHz;
            return -10.0 * std::log10 ((1.0 - w * w) * (1.0 - w * w) + 2.0 * w * w);
        }
        // At the centre w is 1 and a is 0, which leaves 20 log10 g, the full 12 dB whatever the Q.
        // Far from the centre a dominates and the level tends to 0 dB.
        const double g = std::pow (10.0, e.b2Db / 20.0), w = hz / e.b2Hz, a = (1.0 - w * w) * (1.0 - w * w);
        return 10.0 * std::log10 ((a + (g * w / e.b2Q) * (g * w / e.b2Q)) / (a + (w / e.b2Q) * (w / e.b2Q)));
    };
    for (const auto& c : { EqCase { "low-pass 12 dB/oct 10 kHz", lp }, EqCase { "peak 8 kHz Q 1 +12 dB", pk } })
    {
        double asRun = 0.0, low = 0.0, high = 0.0;
        for (double hz = 100.0; hz <= 0.49 * rate; hz += 100.0)
        {
            // A new equaliser for every frequency, so that the response to one sine does not ring
            // into the next.
            Equaliser eq;
            eq.prepare ({ rate, block, 1 });
            eq.update (c.settings, false);
            const double designed = sectionsDb (eq, hz);
            (hz <= 0.3 * rate ? low : high) = std::max (hz <= 0.3 * rate ? low : high, std::abs (designed - analogue (c.settings, hz)));
            // The design is compared at all 235 frequencies, but a sine is actually run only every
            // 1500 Hz, 15 times per case, because each run filters and analyses half a second of
            // audio.
            if (static_cast<int> (hz) % 1500 != 0)
                continue;
            std::vector<float> s (static_cast<size_t> (rate / 2));
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = 0.25f * static_cast<float> (std::sin (twoPi * hz * static_cast<double> (i) / rate));
            float* ch[] { s.data() };
            eq.process (ch, 1, static_cast<int> (s.size()));
            // Only the second half, 12000 samples, is analysed, so the onset is over. Dividing by
            // 0.25 removes the input amplitude and leaves the gain.
            asRun = std::max (asRun, std::abs (db (toneMagnitude (s, hz, rate, s.size() / 2) / 0.25) - designed));
        }
        std::printf ("Equaliser %-26s as run vs design %.4f dB; design vs analogue up to 0.3 fs %.3f dB, 0.3 to 0.49 fs %.2f dB\n",
                     c.name, asRun, low, high);
    }
}

void reverbDecays()
{
    // Mono impulse response of each type at decay 1; RT60 of the low band (below about
    // 250 Hz, -20 to -50 dB of the Schroeder curve) against the tail estimate's decay.
    static const char* names[] { "Ambience", "Room", "Hall", "Plate", "Spring", "Modulated" };
    // The index serves both as the type passed to setType and as the position in names, so the two
    // must keep the same order.
    for (int type = 0; type < 6; ++type)
    {
        reverbModule r;
        (void) r.prepare ({ rate, block, 1 });
        r.setType (type);
        r.setMix (1.0f);
        r.setHighPassHz (40.0f);
        // Has to agree with the feedback the module itself derives from its room size, and is read
        // after setType so that it belongs to the chosen type.
        const double fb = 0.7 + 0.28 * static_cast<double> (r.roomSize());
        // ln 0.001 / ln fb is the number of trips round the comb until the level has fallen by 60
        // dB. A room size of 0.5 gives fb 0.84 and 39.6 trips; with a comb of 1600 samples that
        // makes 1.32 s.
        const double asked = std::log (0.001) / std::log (fb) * r.combLength (0, 7) / rate; // the slowest comb
        // The buffer outlasts the expected decay, 2.61 s for one of 1.32 s, so that cutting off
        // the tail hardly bends the energy curve where it is read.
        std::vector<float> s (static_cast<size_t> ((asked * 1.6 + 0.5) * rate), 0.0f);
        s[0] = 1.0f;
        for (size_t i = 0; i < s.size(); i += block)
        {
            float* ch[] { s.data() + i };
            // This length need not be a multiple of the block, so the last call takes just the
            // samples that remain.
            r.process (ch, 1, static_cast<int> (std::min<size_t> (block, s.size() - i)), true);
        }
        // Takes the input impulse back out of the output, so that the direct sound does not count
        // as energy of the tail.
        s[0] -= 1.0f;
        // Coefficient of a one-pole low-pass at 250 Hz, about 0.032 at 48 kHz.
        const double c = 1.0 - std::exp (-twoPi * 250.0 / rate);
        // Two passes give a slope of 12 dB per octave instead of 6. Each starts from a cleared
        // state and filters the result in place.
        for (int pass = 0; pass < 2; ++pass)
        {
            double state = 0.0;
            for (auto& x : s)
                x = static_cast<float> (state += c * (x - state));
        }
        // One entry more than there are samples: the zero at the end starts the backward sum,
        // after which energy[i] holds all the energy from sample i on.
        std::vector<double> energy (s.size() + 1, 0.0);
        // The test comes before the decrement, so the body sees size - 1 down to 0 and the
        // unsigned index is never used after wrapping.
        for (size_t i = s.size(); i-- > 0;)
            energy[i] = energy[i + 1] + static_cast<double> (s[i]) * s[i];
        // The energy curve cannot rise, so the first sample at or below the level is the only
        // crossing. If the level is not reached, the end of the buffer is returned.
        auto timeAt = [&] (double level) {
            size_t i = 0;
            while (i < s.size() && 10.0 * std::log10 (energy[i] / energy[0]) > level)
                ++i;
            return static_cast<double> (i) / rate;
        };
        // The fall from -20 to -50 dB spans 30 dB, so its duration is doubled for 60 dB: 0.66 s
        // becomes 1.32 s. Starting at -20 dB keeps the early reflections out of the slope.
        const double measured = (timeAt (-50.0) - timeAt (-20.0)) * 2.0;
        std::printf ("reverbModule %-10s decay 1: RT60 (low band) %.3f s, asked %.3f s (%+.1f %%), tail estimate %.3f s\n", names[type],
                     measured, asked, 100.0 * (measured / asked - 1.0), static_cast<double> (r.tailSeconds()));
    }
}
} // namespace

int main()
{
    std::printf ("effects_bench: %.0f Hz, %d-sample blocks, %d s plucked-string input per module, build %s\n", rate, block,
                 seconds, __DATE__);
    driveAliasing();
    kernelStopBands();
    equaliserMatch();
    reverbDecays();
    const auto input = guitarLike();
    std::vector<Case> cases;

    auto delay = std::make_shared<tempoDelay>();
    (void) delay->prepare ({ rate, block, 2 });
    delay->setMix (0.4f);
    cases.push_back ({ "tempoDelay", 2, [delay] (float* const* ch, int nc, int n) { delay->process (ch, nc, n, true); } });

    for (int type : { static_cast<int> (reverbModule::hall), static_cast<int> (reverbModule::modulated) })
    {
        auto reverb = std::make_shared<reverbModule>();
        (void) reverb->prepare ({ rate, block, 2 });
        reverb->setType (type);
        reverb->setMix (0.4f);
        cases.push_back ({ type == reverbModule::hall ? "reverbModule (Hall)" : "reverbModule (Modulated)", 2,
                           [reverb] (float* const* ch, int nc, int n) { reverb->process (ch, nc, n, true); } });
    }

    // Keeps everything runWetStage works on in one object, so that a single shared_ptr in the
    // lambda owns all four parts.
    struct WetRig
    {
        tempoDelay engine;
        WetStage stage;
        WetRack rack;
        WetMeterRing meter;
    };
    auto wet = std::make_shared<WetRig>();
    const StageSpec wetSpec { rate, block, 2 };
    // The engine is prepared as part of this call, because the stage takes the result of the
    // engine's prepare as an argument.
    wet->stage.prepare (wetSpec, wet->engine.prepare (wetSpec), true);
    wet->rack.prepare (wetSpec);
    wet->meter.prepare (wetSpec);
    cases.push_back ({ "runWetStage + tempoDelay", 2, [wet] (float* const* ch, int nc, int n) {
                          runWetStage (wet->stage, wet->engine, wet->rack, true, true, true, ch, nc, n, wet->meter, true);
                      } });

    auto phaser = std::make_shared<phaserModule>();
    const phaserModule::Settings phaserSettings { 0.5f, 0.8f, 0.8f, 0.3f, 6 };
    phaser->prepare ({ rate, block, 2 });
    // The same settings are snapped to here and passed with every block, so the case runs with
    // constant parameters.
    phaser->snapTo (phaserSettings);
    cases.push_back ({ "phaserModule (6 stages)", 2, [phaser, phaserSettings] (float* const* ch, int nc, int n) { phaser->process (ch, nc, n, phaserSettings); } });

    auto octave = std::make_shared<octaveDivider>();
    (void) octave->prepare ({ rate, block, 2 });
    octave->setSettings (octaveSettingsFor (1.0f, 120.0f, false, -50.0f));
    cases.push_back ({ "octaveDivider", 2, [octave] (float* const* ch, int nc, int n) { octave->process (ch, nc, n); } });

    auto envelope = std::make_shared<envelopeFilter>();
    (void) envelope->prepare ({ rate, block, 1 });
    EnvelopeFilterSettings envelopeSettings;
    envelopeSettings.on = true, envelopeSettings.amount = 0.7f;
    envelope->updateSettings (envelopeSettings);
    cases.push_back ({ "envelopeFilter", 1, [envelope] (float* const* ch, int, int n) { envelope->process (ch, 1, n, nullptr, false); } });

    auto wire = std::make_shared<BypassWire>();
    wire->prepare (2048);
    // The delay asked for equals the one prepared above, and input and output are the same
    // buffers, so the wire is measured in place.
    cases.push_back ({ "BypassWire (2048)", 2, [wire] (float* const* ch, int nc, int n) { wire->process (ch, ch, nc, n, 2048); } });

    auto eq = std::make_shared<Equaliser>();
    eq->prepare ({ rate, block, 2 });
    EqSettings eqSettings;
    eqSettings.hpOn = eqSettings.lpOn = eqSettings.b3On = true;
    // 48 dB per octave takes four second-order sections per cut filter; with the lo and hi bands
    // and the three b bands that makes 4 + 4 + 5 = 13.
    eqSettings.hpSlope = eqSettings.lpSlope = 48;
    eqSettings.loDb = 3.0, eqSettings.hiDb = -3.0, eqSettings.b1Db = 2.0, eqSettings.b2Db = -4.0, eqSettings.b3Db = 5.0;
    eq->update (eqSettings, false);
    cases.push_back ({ "Equaliser (all 13 sections)", 2, [eq] (float* const* ch, int nc, int n) { eq->process (ch, nc, n); } });

    auto chorus = std::make_shared<chorusModule>();
    chorus->prepare ({ rate, block, 2 });
    chorus->setParameters ({ 2.1f, 0.7f, 0.7f, 200.0f, 8.0f });
    cases.push_back ({ "chorusModule", 2, [chorus] (float* const* ch, int nc, int n) { chorus->process (ch, nc, n); } });

    auto cuts = std::make_shared<cutFilters>();
    cuts->prepare ({ rate, block, 2 });
    cases.push_back ({ "cutFilters (both on)", 2, [cuts] (float* const* ch, int nc, int n) { cuts->process (ch, nc, n, { true, 50.0, true, 9000.0 }); } });

    auto gate = std::make_shared<noiseGate>();
    gate->prepare ({ rate, block, 2 }, {}, true);
    cases.push_back ({ "noiseGate", 2, [gate] (float* const* ch, int nc, int n) { (void) gate->process (ch, nc, n, true, -50.0f); } });

    for (int character = 0; character < 5; ++character)
    {
        // Indexed by the same number that goes to process as the character, so the order of the
        // names matters.
        static const char* names[] { "compressor (Smooth)", "compressor (Punchy)", "compressor (Opto)", "compressor (FET)", "compressor (Squash)" };
        auto comp = std::make_shared<compressor>();
        (void) comp->prepare ({ rate, block, 1 });
        // character is captured by value, so each case keeps its own number after the loop has
        // moved on.
        cases.push_back ({ names[character], 1, [comp, character] (float* const* ch, int, int n) {
                              comp->process (ch, 1, n, {}, 1, 0, 1.0f, -30.0f, 4.0f, character);
                          } });
    }

    auto drive = std::make_shared<driveModule>();
    drive->prepare ({ rate, block, 1 });
    drive->setTargets (7.0f, 6.0f, 0.0f);
    cases.push_back ({ "driveModule (8x)", 1, [drive] (float* const* ch, int, int n) { drive->process (ch, 1, n); } });

    auto limiter = std::make_shared<limiterModule>();
    (void) limiter->prepare ({ rate, block, 2 }, limiterSettingsForCeiling (-0.3f));
    cases.push_back ({ "limiterModule (4x)", 2, [limiter] (float* const* ch, int nc, int n) { limiter->process (ch, nc, n); } });

    double slowest = 0.0;
    std::string slowestName;
    for (const auto& c : cases)
    {
        const double factor = measure (c, input);
        // Strictly greater, so on a tie the earlier case keeps the title.
        if (factor > slowest)
        {
            slowest = factor;
            slowestName = c.name;
        }
    }
    std::printf ("slowest module: %s, real-time factor %.6f\n", slowestName.c_str(), slowest);
    return 0;
}
