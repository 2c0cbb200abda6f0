// Cost of each effect module at 48 kHz in 64-sample stereo blocks (mono where the
// module is mono), fed a fixed-seed plucked-string signal. Prints the median and worst
// block and the real-time factor (processing time / audio time) per module.

#include "dsp/effects/BypassWire.h"
#include "dsp/effects/ChorusModule.h"
#include "dsp/effects/Compressor.h"
#include "dsp/effects/CutFilters.h"
#include "dsp/effects/DriveModule.h"
#include "dsp/effects/EnvelopeFilter.h"
#include "dsp/effects/Equaliser.h"
#include "dsp/effects/LimiterModule.h"
#include "dsp/effects/NoiseGate.h"
#include "dsp/effects/OctaveDivider.h"
#include "dsp/effects/PhaserModule.h"
#include "dsp/effects/ReverbModule.h"
#include "dsp/effects/TempoDelay.h"
#include "dsp/effects/WetStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace meridian::dsp;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr int seconds = 10;

std::vector<float> guitarLike()
{
    const int n = static_cast<int> (rate) * seconds;
    std::vector<float> s (static_cast<size_t> (n), 0.0f);
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    const double notes[] { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    for (int note = 0; note < seconds * 2; ++note)
    {
        const int start = note * static_cast<int> (rate) / 2;
        const int period = static_cast<int> (rate / notes[note % 6]);
        std::vector<float> line (static_cast<size_t> (period));
        for (auto& x : line)
            x = d (rng) * 0.4f;
        for (int i = start, k = 0; i < n; ++i, ++k)
        {
            const size_t a = static_cast<size_t> (k % period), b = static_cast<size_t> ((k + 1) % period);
            const float y = line[a];
            line[a] = 0.497f * (line[a] + line[b]);
            s[static_cast<size_t> (i)] += y;
        }
    }
    return s;
}

struct Case
{
    std::string name;
    int channels;
    std::function<void (float* const*, int, int)> process;
};

double measure (const Case& c, const std::vector<float>& input)
{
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
        if (b >= 100) // warm-up
            times.push_back (std::chrono::duration<double> (t1 - t0).count());
    }
    double total = 0.0;
    for (double t : times)
        total += t;
    std::sort (times.begin(), times.end());
    const double blockSeconds = block / rate;
    const double factor = total / (blockSeconds * static_cast<double> (times.size()));
    std::printf ("%-28s ch %d  median %8.3f us  worst %8.3f us  real-time factor %9.6f\n", c.name.c_str(), c.channels,
                 times[times.size() / 2] * 1e6, times.back() * 1e6, factor);
    return factor;
}
} // namespace

int main()
{
    std::printf ("effects_bench: %.0f Hz, %d-sample blocks, %d s plucked-string input per module, build %s\n", rate, block,
                 seconds, __DATE__);
    const auto input = guitarLike();
    std::vector<Case> cases;

    auto delay = std::make_shared<tempoDelay>();
    (void) delay->prepare (block, 2, rate);
    delay->setMix (0.4f);
    cases.push_back ({ "tempoDelay", 2, [delay] (float* const* ch, int nc, int n) { delay->process (ch, nc, n, true); } });

    for (int type : { static_cast<int> (reverbModule::hall), static_cast<int> (reverbModule::modulated) })
    {
        auto reverb = std::make_shared<reverbModule>();
        (void) reverb->prepare (block, 2, rate);
        reverb->setType (type);
        reverb->setMix (0.4f);
        cases.push_back ({ type == reverbModule::hall ? "reverbModule (Hall)" : "reverbModule (Modulated)", 2,
                           [reverb] (float* const* ch, int nc, int n) { reverb->process (ch, nc, n, true); } });
    }

    struct WetRig
    {
        tempoDelay engine;
        WetStage stage;
        WetRack rack;
        WetMeterRing meter;
    };
    auto wet = std::make_shared<WetRig>();
    wet->stage.prepare (rate, wet->engine.prepare (block, 2, rate), true);
    wet->rack.prepare (block, 2);
    wet->meter.prepare (rate);
    cases.push_back ({ "runWetStage + tempoDelay", 2, [wet] (float* const* ch, int nc, int n) {
                          runWetStage (wet->stage, wet->engine, wet->rack, true, true, true, ch, nc, n, wet->meter, true);
                      } });

    auto phaser = std::make_shared<phaserModule>();
    const phaserModule::Settings phaserSettings { 0.5f, 0.8f, 0.8f, 0.3f, 6 };
    phaser->prepare (rate);
    phaser->snapTo (phaserSettings);
    cases.push_back ({ "phaserModule (6 stages)", 2, [phaser, phaserSettings] (float* const* ch, int nc, int n) { phaser->process (ch, nc, n, phaserSettings); } });

    auto octave = std::make_shared<octaveDivider>();
    (void) octave->prepare (block, 2, rate);
    octave->setSettings (octaveSettingsFor (1.0f, 120.0f, false, -50.0f));
    cases.push_back ({ "octaveDivider", 2, [octave] (float* const* ch, int nc, int n) { octave->process (ch, nc, n); } });

    auto envelope = std::make_shared<envelopeFilter>();
    (void) envelope->prepare (rate, block);
    EnvelopeFilterSettings envelopeSettings;
    envelopeSettings.on = true, envelopeSettings.amount = 0.7f;
    envelope->updateSettings (envelopeSettings);
    cases.push_back ({ "envelopeFilter", 1, [envelope] (float* const* ch, int, int n) { envelope->process (ch[0], 1, n, nullptr, false); } });

    auto wire = std::make_shared<BypassWire>();
    wire->prepare (2048);
    cases.push_back ({ "BypassWire (2048)", 2, [wire] (float* const* ch, int nc, int n) { wire->process (ch, ch, nc, n, 2048); } });

    auto eq = std::make_shared<Equaliser>();
    eq->prepare (rate, 2);
    EqSettings eqSettings;
    eqSettings.hpOn = eqSettings.lpOn = eqSettings.b3On = true;
    eqSettings.hpSlope = eqSettings.lpSlope = 48;
    eqSettings.loDb = 3.0, eqSettings.hiDb = -3.0, eqSettings.b1Db = 2.0, eqSettings.b2Db = -4.0, eqSettings.b3Db = 5.0;
    eq->update (eqSettings, false);
    cases.push_back ({ "Equaliser (all 13 sections)", 2, [eq] (float* const* ch, int nc, int n) { eq->process (ch, nc, n); } });

    auto chorus = std::make_shared<chorusModule>();
    chorus->prepare (rate, block, 2);
    chorus->setParameters ({ 2.1f, 0.7f, 0.7f, 200.0f, 8.0f });
    cases.push_back ({ "chorusModule", 2, [chorus] (float* const* ch, int nc, int n) { chorus->process (ch, nc, n); } });

    auto cuts = std::make_shared<cutFilters>();
    cuts->prepare (rate);
    cases.push_back ({ "cutFilters (both on)", 2, [cuts] (float* const* ch, int nc, int n) { cuts->process (ch, nc, n, { true, 50.0, true, 9000.0 }); } });

    auto gate = std::make_shared<noiseGate>();
    gate->prepare (rate, block, 2, {}, true);
    cases.push_back ({ "noiseGate", 2, [gate] (float* const* ch, int nc, int n) { (void) gate->process (ch, nc, n, true, -50.0f); } });

    for (int character = 0; character < 5; ++character)
    {
        static const char* names[] { "compressor (Smooth)", "compressor (Punchy)", "compressor (Opto)", "compressor (FET)", "compressor (Squash)" };
        auto comp = std::make_shared<compressor>();
        (void) comp->prepare (block, rate);
        cases.push_back ({ names[character], 1, [comp, character] (float* const* ch, int, int n) {
                              comp->process (ch[0], n, {}, 1, 0, 1.0f, -30.0f, 4.0f, character);
                          } });
    }

    auto drive = std::make_shared<driveModule>();
    drive->prepare (rate);
    drive->setTargets (7.0f, 6.0f, 0.0f);
    cases.push_back ({ "driveModule (8x)", 1, [drive] (float* const* ch, int, int n) { drive->process (ch[0], n); } });

    auto limiter = std::make_shared<limiterModule>();
    (void) limiter->prepare (rate, block, 2, limiterSettingsForCeiling (-0.3f));
    cases.push_back ({ "limiterModule (4x)", 2, [limiter] (float* const* ch, int nc, int n) { limiter->process (ch, nc, n); } });

    double slowest = 0.0;
    std::string slowestName;
    for (const auto& c : cases)
    {
        const double factor = measure (c, input);
        if (factor > slowest)
        {
            slowest = factor;
            slowestName = c.name;
        }
    }
    std::printf ("slowest module: %s, real-time factor %.6f\n", slowestName.c_str(), slowest);
    return 0;
}
