// Shared checks that every effect module passes: finite output for silence, DC,
// full-scale noise and denormal-range input; silence stays silent; no allocation in
// process; reset clears tails.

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
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/plumbing/StageSpec.h"
#include "dsp/effects/time/TempoDelay.h"
#include "dsp/effects/time/WetStage.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;
// Half a second of signal is rate / 2 = 24000 samples, and 24000 / 64 = 375, so it divides into
// whole blocks.
constexpr int block = 64;

/** A module on the shared surface, prepared for 64-sample blocks. A case overrides
    prepare or process where the module takes settings or more arguments. */
template <typename Module, int Channels = 2>
struct Stage
{
    // run hands this count to process, so a case built on one channel works on the left signal
    // alone and leaves the right one as it was.
    static constexpr int channels = Channels;
    static constexpr StageSpec spec { rate, block, Channels };
    Module module;

    // The result is dropped here; a module that refuses the spec shows up later, when its noise
    // output equals its input.
    void prepare() { (void) module.prepare (spec); }
    // A template's member body is compiled only when it is used, so a module whose process needs
    // more arguments still fits as long as its case hides this one. Nothing is virtual: the tests
    // must hold a case by its own type, since a call through Stage would reach this version.
    void process (float* const* c, int n, int s) noexcept { (void) module.process (c, n, s); }
    void reset() noexcept { module.reset(); }
};

struct DelayCase : Stage<tempoDelay>
{
    static std::string name() { return "tempoDelay"; }
    void prepare()
    {
        Stage::prepare();
        module.setMix (0.5f);
        module.setRepeats (0.9f);
    }
    void process (float* const* c, int n, int s) noexcept { module.process (c, n, s, true); }
};

// The type is a template argument so that each one is a distinct case in the tuple, with its own
// trace name and a fresh tank.
template <int Type>
struct ReverbCase : Stage<reverbModule>
{
    static std::string name() { return "reverbModule type " + std::to_string (Type); }
    void prepare()
    {
        Stage::prepare();
        module.setType (Type);
        module.setMix (1.0f);
    }
    void process (float* const* c, int n, int s) noexcept { module.process (c, n, s, true); }
};

/** The delay inside the wet stage; its reset is a fade out and a short silent block. */
struct WetStageCase
{
    static constexpr int channels = 2;
    static std::string name() { return "runWetStage"; }
    tempoDelay engine;
    WetStage stage;
    WetRack rack;
    WetMeterRing meter;

    void prepare()
    {
        constexpr StageSpec spec { rate, block, channels };
        // The engine is prepared as an argument, so it is ready before the stage's own prepare
        // begins.
        stage.prepare (spec, engine.prepare (spec), true);
        rack.prepare (spec);
        meter.prepare (spec);
        engine.setMix (0.5f);
    }
    void process (float* const* c, int n, int s) noexcept
    {
        runWetStage (stage, engine, rack, true, true, true, c, n, s, meter, true);
    }
    void reset() noexcept
    {
        // The null pointer is paired with a channel count of zero. 2000 samples, about 42 ms, pass
        // with the three flags off; the second call turns them back on for one sample, so the next
        // run starts with the flags that process uses.
        runWetStage (stage, engine, rack, false, false, false, nullptr, 0, 2000, meter, true);
        runWetStage (stage, engine, rack, true, true, true, nullptr, 0, 1, meter, true);
    }
};

struct PhaserCase : Stage<phaserModule>
{
    static std::string name() { return "phaserModule"; }
    static constexpr phaserModule::Settings settings { 0.5f, 1.0f, 1.0f, 0.5f, 6 };
    void prepare()
    {
        Stage::prepare();
        module.snapTo (settings);
    }
    void process (float* const* c, int n, int s) noexcept { module.process (c, n, s, settings); }
};

struct OctaveCase : Stage<octaveDivider>
{
    static std::string name() { return "octaveDivider"; }
    void prepare()
    {
        Stage::prepare();
        module.setSettings (octaveSettingsFor (1.0f, 200.0f, false, -50.0f));
    }
};

struct EnvelopeCase : Stage<envelopeFilter, 1>
{
    static std::string name() { return "envelopeFilter"; }
    void prepare()
    {
        Stage::prepare();
        EnvelopeFilterSettings s;
        s.on = true, s.amount = 0.8f, s.resonance = 12.0f;
        module.updateSettings (s);
    }
    void process (float* const* c, int n, int s) noexcept { module.process (c, n, s, nullptr, false); }
};

/** The wire is sized in samples, not prepared for a rate; a new length is its reset. */
struct WireCase
{
    static constexpr int channels = 2;
    static std::string name() { return "BypassWire"; }
    BypassWire wire;

    void prepare() { wire.prepare (1000); }
    // The same pointers serve as source and destination, so the wire is tested in place; 700 stays
    // under the 1000 samples it was prepared for and spans more than ten blocks.
    void process (float* const* c, int n, int s) noexcept { wire.process (c, c, n, s, 700); }
    // An allocation is allowed here, because the check for it exists only around process, inside
    // run.
    void reset() { wire.prepare (1000); }
};

struct EqualiserCase : Stage<Equaliser>
{
    static std::string name() { return "Equaliser"; }
    void prepare()
    {
        Stage::prepare();
        EqSettings s;
        s.hpOn = s.lpOn = s.b3On = true;
        s.hpSlope = s.lpSlope = 48;
        s.loDb = 15.0, s.hiDb = -15.0, s.b1Db = 15.0, s.b2Db = -15.0, s.b3Db = 15.0, s.b3Q = 18.0;
        module.update (s, false);
    }
};

struct ChorusCase : Stage<chorusModule>
{
    static std::string name() { return "chorusModule"; }
    void prepare()
    {
        Stage::prepare();
        module.setParameters ({ 3.0f, 1.0f, 2.0f, 200.0f, 8.0f });
    }
};

struct CutCase : Stage<cutFilters>
{
    static std::string name() { return "cutFilters"; }
    void process (float* const* c, int n, int s) noexcept { module.process (c, n, s, { true, 80.0, true, 5000.0 }); }
};

/** The gate only writes a gain curve; the case applies it as the chain does. */
struct GateCase : Stage<noiseGate>
{
    static std::string name() { return "noiseGate (curve applied)"; }
    void prepare() { module.prepare (spec, {}, true); }
    void process (float* const* c, int n, int s) noexcept
    {
        (void) module.process (c, n, s, true, -50.0f);
        // One curve scales both channels. Without this step the audio would leave as it came and
        // the untouched-noise test would fail.
        for (int ch = 0; ch < n; ++ch)
            for (int i = 0; i < module.validSamples(); ++i)
                c[ch][i] *= module.curve()[i];
    }
};

template <int Character>
struct CompressorCase : Stage<compressor, 1>
{
    static std::string name() { return "compressor character " + std::to_string (Character); }
    // The 0 is the release that CompressorTest measures as automatic. Amount is 1, threshold -40
    // dB and ratio 10, so full-scale noise lies far above the threshold.
    void process (float* const* c, int n, int s) noexcept { module.process (c, n, s, {}, 2, 0, 1.0f, -40.0f, 10.0f, Character); }
};

struct DriveCase : Stage<driveModule, 1>
{
    static std::string name() { return "driveModule"; }
    void prepare()
    {
        Stage::prepare();
        // Any tone but exactly 5 brings in the shelf, so 7 covers that path too, and 12 is the top
        // of the volume clamp.
        module.setTargets (10.0f, 7.0f, 12.0f);
    }
};

struct LimiterCase : Stage<limiterModule>
{
    static std::string name() { return "limiterModule"; }
    void prepare() { (void) module.prepare (spec, limiterSettingsForCeiling (-0.3f)); }
};

using SweptStages = std::tuple<DelayCase, ReverbCase<0>, ReverbCase<1>, ReverbCase<2>, ReverbCase<3>, ReverbCase<4>,
                               ReverbCase<5>, WetStageCase, PhaserCase, OctaveCase, EnvelopeCase, WireCase, EqualiserCase,
                               ChorusCase, CutCase, GateCase, CompressorCase<0>, CompressorCase<1>, CompressorCase<2>,
                               CompressorCase<3>, CompressorCase<4>, DriveCase, LimiterCase>;

/** Calls visit with each case of the list in turn, freshly made and prepared. */
template <typename Visit>
void forEachStage (Visit&& visit)
{
    const auto one = [&]<typename Case>() {
        auto stage = std::make_unique<Case>();
        stage->prepare();
        SCOPED_TRACE (Case::name());
        visit (*stage);
    };
    // The null tuple pointer only lets the compiler deduce Cases; no tuple is built. The comma
    // fold visits the cases in list order, and the template argument is spelled out because Case
    // appears in no parameter.
    [&]<typename... Cases> (std::tuple<Cases...>*) { (one.template operator()<Cases>(), ...); }(static_cast<SweptStages*> (nullptr));
}

// Processes both signals in place. They must have the same length, a multiple of 64, or the last
// block would run past the end.
template <typename Case>
void run (Case& stage, fx::Signal& left, fx::Signal& right)
{
    for (size_t i = 0; i < left.size(); i += block)
    {
        float* ch[] { left.data() + i, right.data() + i };
        // Made anew for each block, so it covers process and not the set-up before it. A failed
        // ASSERT leaves only run; the calling test carries on with its own checks.
        vesper::test::ScopedAllocationCheck check;
        stage.process (ch, Case::channels, block);
        ASSERT_TRUE (check.clean()) << "allocated in process";
    }
}
} // namespace

TEST (EffectsSweep, EveryModuleStaysFiniteAndSilentWhereItShould)
{
    const int n = static_cast<int> (rate / 2) / block * block;
    struct Input { const char* name; fx::Signal signal; };
    fx::Signal denormal (static_cast<size_t> (n));
    // 1e-39 lies below the smallest normal float, about 1.18e-38, so these samples are subnormal;
    // the sign flips on each one.
    for (int i = 0; i < n; ++i)
        denormal[static_cast<size_t> (i)] = (i % 2 == 0 ? 1.0f : -1.0f) * 1e-39f;
    // Silence has to come first. One stage takes all four inputs with no reset in between, so
    // after noise a delay or reverb would still sound and the exact zero below would fail.
    const Input inputs[] { { "silence", fx::Signal (static_cast<size_t> (n), 0.0f) }, { "DC", fx::constant (n, 1.0f) },
                           { "full-scale noise", fx::whiteNoise (n, 1.0f) }, { "denormal range", denormal } };
    forEachStage ([&] (auto& stage) {
        for (const auto& input : inputs)
        {
            SCOPED_TRACE (input.name);
            auto left = input.signal, right = input.signal;
            run (stage, left, right);
            EXPECT_TRUE (fx::allFinite (left));
            EXPECT_TRUE (fx::allFinite (right));
            if (std::string (input.name) == "silence")
            {
                EXPECT_EQ (fx::peak (left), 0.0);
            }
        }
    });
}

TEST (EffectsSweep, EveryModuleWorksOnTheBlocksItWasPreparedFor)
{
    // A stage that misread its spec (say the channel count as the largest block) refuses
    // the blocks and passes the noise through untouched.
    const int n = static_cast<int> (rate / 2) / block * block; // longer than the delay's 350 ms
    forEachStage ([&] (auto& stage) {
        const auto input = fx::whiteNoise (n, 1.0f, 5);
        auto left = input, right = input;
        run (stage, left, right);
        // Only left is compared, since a mono case never touches right.
        EXPECT_TRUE (left != input) << "the noise came out untouched";
    });
}

TEST (EffectsSweep, ResetClearsEveryTail)
{
    const int n = static_cast<int> (rate / 2) / block * block;
    forEachStage ([&] (auto& stage) {
        auto left = fx::whiteNoise (n, 0.8f, 11), right = fx::whiteNoise (n, 0.8f, 12);
        run (stage, left, right);
        stage.reset();
        fx::Signal l (static_cast<size_t> (n), 0.0f), r (static_cast<size_t> (n), 0.0f);
        // The input is silent, so anything that sounds was kept from before. The run outlasts the
        // delay's 350 ms (16800 samples), so a line left full would be heard. The zero is exact: a
        // tail that is merely faint still fails.
        run (stage, l, r);
        EXPECT_EQ (fx::peak (l), 0.0);
        EXPECT_EQ (fx::peak (r), 0.0);
    });
}
