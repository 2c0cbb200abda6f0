/*
 * Runs a real reverb inside the wet stage and checks what happens as the pedal is used, switched
 * off, removed and placed back. The Rig prepares engine, stage, rack and meter together and passes
 * a signal through them in blocks, with state carrying over from one run to the next. Several
 * tests depend on that: a first run of noise fills the tank, and the following run shows how its
 * tail is treated.
 */
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/time/TempoDelay.h"
#include "dsp/effects/time/WetStage.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;

struct Rig
{
    reverbModule engine;
    WetStage stage;
    WetRack rack;
    WetMeterRing meter;

    Rig()
    {
        const bool ok = engine.prepare ({ rate, 64, 1 });
        ParameterSnapshot s;
        s.reverbType = reverbModule::hall;
        s.reverbMix = 100.0f;
        updateReverbFromSnapshot (engine, s);
        stage.prepare ({ rate, 64, 1 }, ok, true);
        rack.prepare ({ rate, 64, 1 });
        meter.prepare ({ rate, 64, 1 });
    }

    // Processes whole blocks of 64, so the signal length must be a multiple of 64 or the last
    // block would run past its end. A pedal that isn't present is also passed on as switched off.
    void run (fx::Signal& s, bool present, bool on, bool meterOn = true)
    {
        for (size_t i = 0; i < s.size(); i += 64)
        {
            float* ch[] { s.data() + i };
            EXPECT_NO_ALLOCATION (runWetStage (stage, engine, rack, present, present && on, true, ch, 1, 64, meter, meterOn));
        }
    }
};
} // namespace

TEST (WetStage, RemovingThePedalFadesIn15msThenClears)
{
    Rig rig;
    auto noise = fx::whiteNoise (48000, 0.3f);
    rig.run (noise, true, true);
    fx::Signal input (4800, 0.0f);
    auto out = input;
    rig.run (out, false, true);
    EXPECT_GT (fx::rms (out, 0, 640), 1e-3);   // fading
    // 720 samples are 15 ms at 48 kHz. They end inside a block, so one more block of 64 is allowed
    // before the output must be exactly zero.
    EXPECT_EQ (fx::peak (out, 720 + 64), 0.0); // gone after 720 samples and cleared

    // Placed back: starts from silence, the input fades in over 5 ms.
    auto click = fx::impulse (9600, 0, 1.0f);
    // The click falls on the very start of the 5 ms fade-in, so almost none of it reaches the
    // tank. The check starts at sample 1 to leave the dry click out.
    rig.run (click, true, true);
    EXPECT_LT (fx::peak (click, 1, 9600), 1e-3);
}

TEST (WetStage, SwitchedOffRingsOutWithoutTakingNewInput)
{
    Rig rig;
    auto noise = fx::whiteNoise (24000, 0.3f);
    rig.run (noise, true, true);
    const auto recordsBefore = rig.meter.writeCount.load();
    EXPECT_GT (recordsBefore, 0u);
    fx::Signal tail (48000, 0.0f);
    tail[24000] = 1.0f; // arrives while off: not reverberated
    rig.run (tail, true, false);
    EXPECT_GT (fx::rms (tail, 0, 4800), 1e-3);
    EXPECT_EQ (rig.meter.writeCount.load(), recordsBefore); // no records while off
    EXPECT_LT (fx::rms (tail, 24001, 30000), fx::rms (tail, 16000, 23999) * 1.01);
}

TEST (WetStage, WetPartIsHighPassed)
{
    Rig rig;
    auto low = fx::sine (20.0, rate, 96000, 0.5f);
    auto dry = low;
    rig.run (low, true, true);
    fx::Signal wet (low.size());
    for (size_t i = 0; i < low.size(); ++i)
        wet[i] = low[i] - dry[i];
    // A fresh rig keeps the tail of the 20 Hz tone out of the 1 kHz measurement.
    const auto midRig = std::make_unique<Rig>();
    auto mid = fx::sine (1000.0, rate, 96000, 0.5f);
    auto midDry = mid;
    midRig->run (mid, true, true);
    fx::Signal midWet (mid.size());
    for (size_t i = 0; i < mid.size(); ++i)
        midWet[i] = mid[i] - midDry[i];
    EXPECT_LT (fx::rms (wet, 48000), fx::rms (midWet, 48000) * 0.05);
}

TEST (WetStage, MeterRecordsArePeriodicAndContinuity)
{
    Rig rig;
    auto noise = fx::whiteNoise (4800, 0.3f);
    rig.run (noise, true, true, false);
    EXPECT_EQ (rig.meter.writeCount.load(), 0u);
    rig.run (noise, true, true, true);
    const auto count = rig.meter.writeCount.load();
    EXPECT_EQ (count, 10u); // one per 480 samples
    // The first record has no predecessor to follow on from, so it is marked 0 and the next one 1.
    // Sequence numbers start at 1, so records[9] holds 10.
    EXPECT_EQ (rig.meter.records[0].continuous.load(), 0u);
    EXPECT_EQ (rig.meter.records[1].continuous.load(), 1u);
    EXPECT_EQ (rig.meter.records[count - 1].sequence.load(), count);
}
