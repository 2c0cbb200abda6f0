/*
 * Checks the noise gate through the gain curve it leaves after each block, not through processed
 * audio. curveFor() runs a signal through in blocks of 64 and joins the pieces into one curve, in
 * which sample positions can be read as times. The gate keeps its state between calls, so a test
 * can open it with one signal and go on with another. Most inputs are tones of known level set
 * against a threshold of -50 dB.
 */
#include "dsp/effects/dynamics/NoiseGate.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
constexpr double rate = 48000.0;
// The gain of a closed gate: -90 dB, about 0.0000316, and not zero. Checks for a closed gate
// therefore compare with this value.
const float floorGain = std::pow (10.0f, -90.0f / 20.0f);

float dbToGain (double db) { return static_cast<float> (std::pow (10.0, db / 20.0)); }

/** Runs the gate over a mono signal and returns the gain curve. */
fx::Signal curveFor (noiseGate& gate, const fx::Signal& in, bool on = true, float thresholdDb = -50.0f)
{
    fx::Signal curve (in.size());
    for (size_t i = 0; i < in.size(); i += 64)
    {
        const int n = static_cast<int> (std::min<size_t> (64, in.size() - i));
        const float* ch[] { in.data() + i };
        EXPECT_NO_ALLOCATION (gate.process (ch, 1, n, on, thresholdDb));
        EXPECT_EQ (gate.validSamples(), n);
        // Copied out at once, because the next process call brings the curve of the next block.
        std::copy (gate.curve(), gate.curve() + n, curve.begin() + static_cast<long> (i));
    }
    return curve;
}

// The blocks of 64 used by curveFor() are the largest this gate is prepared for. The flag sets
// whether the gate starts switched on, so a test can begin without a crossfade.
noiseGate preparedGate (int decay = 0, bool on = true)
{
    noiseGate g;
    GateSettings s;
    s.closeMs = gateCloseMsForDecay (decay);
    g.prepare ({ rate, 64, 2 }, s, on);
    return g;
}

/** A 1 kHz tone whose level steps through (seconds, dB) segments. */
fx::Signal steppedTone (std::initializer_list<std::pair<double, double>> segments)
{
    fx::Signal s;
    for (const auto& [seconds, db] : segments)
    {
        // The last argument is the phase the tone has reached by this point, so only the level
        // steps at a join. A phase jump would make a click that could disturb the gate's envelope.
        const auto part = fx::sine (1000.0, rate, static_cast<int> (seconds * rate), dbToGain (db), 2.0 * M_PI * 1000.0 * static_cast<double> (s.size()) / rate);
        s.insert (s.end(), part.begin(), part.end());
    }
    return s;
}

// Returns the index of the first sample under the level, or -1 if there is none.
int firstBelow (const fx::Signal& s, int from, float level)
{
    for (int i = from; i < static_cast<int> (s.size()); ++i)
        if (s[static_cast<size_t> (i)] < level)
            return i;
    return -1;
}
} // namespace

TEST (NoiseGate, OpensAtThresholdHoldsWithHysteresisThenDecays)
{
    for (int decay : { 0, 1 })
    {
        SCOPED_TRACE (decay == 0 ? "Normal" : "Metal");
        auto gate = preparedGate (decay);
        // With the threshold at -50 dB and the close level at -56 dB, -70 stays shut, -45 opens,
        // -53 lies between the two and changes nothing, and -60 closes.
        const auto in = steppedTone ({ { 0.2, -70.0 }, { 0.3, -45.0 }, { 0.3, -53.0 }, { 0.6, -60.0 } });
        const auto curve = curveFor (gate, in);
        EXPECT_LT (fx::peak (curve, 0, static_cast<int> (0.2 * rate)), 1e-4);            // closed below threshold
        EXPECT_EQ (fx::peak (curve, static_cast<int> (0.25 * rate), static_cast<int> (0.8 * rate)), 1.0);
        EXPECT_GT (*std::min_element (curve.begin() + static_cast<long> (0.25 * rate), curve.begin() + static_cast<long> (0.8 * rate)), 0.999f); // -53 dB keeps it open

        // Drop to -60 dB at 0.8 s: the envelope needs ~7 ms to pass -56 dB, then 40 ms of hold.
        const int drop = static_cast<int> (0.8 * rate);
        // Compares with exactly 1, so the first sample of the closing ramp marks the end of the
        // hold. The expected 46.9 ms is about 2251 samples after the drop.
        const int closing = firstBelow (curve, drop, 1.0f);
        EXPECT_NEAR ((closing - drop) / rate, 0.040 + 0.0069, 0.003);
        const double closeMs = gateCloseMsForDecay (decay);
        const int closed = firstBelow (curve, closing, floorGain * 1.01f);
        EXPECT_NEAR ((closed - closing) / rate * 1000.0, closeMs, 0.3);
    }
}

// The close level follows a new hysteresis at an unchanged threshold: -53 dB holds the gate open
// 6 dB under a -50 dB threshold, and closes it 2 dB under.
TEST (NoiseGate, ANewHysteresisMovesTheCloseLevel)
{
    auto gate = preparedGate();
    const auto opening = curveFor (gate, steppedTone ({ { 0.2, -45.0 }, { 0.1, -53.0 } }));
    EXPECT_EQ (opening.back(), 1.0f);
    GateSettings narrow;
    narrow.hysteresisDb = 2.0f;
    gate.setParameters (narrow);
    // The close level is now -52 dB, so the same -53 dB that held the gate open lies under it. The
    // 0.3 s leave room for the hold and the closing ramp.
    const auto after = curveFor (gate, steppedTone ({ { 0.3, -53.0 } }));
    EXPECT_LT (after.back(), 1e-3f);
}

TEST (NoiseGate, OpeningRampTakesPointThreeMilliseconds)
{
    auto gate = preparedGate();
    const auto in = steppedTone ({ { 0.1, -90.0 }, { 0.1, -20.0 } });
    const auto curve = curveFor (gate, in);
    const auto opening = std::find_if (curve.begin(), curve.end(), [] (float g) { return g > 2.0f * floorGain; });
    const auto full = std::find_if (opening, curve.end(), [] (float g) { return g >= 0.99999f; });
    ASSERT_NE (full, curve.end());
    // 0.3 ms is 14.4 samples at 48 kHz, hence the tolerance of one sample.
    EXPECT_NEAR (static_cast<double> (full - opening), 0.0003 * rate, 1.0);
}

TEST (NoiseGate, HumBelow75HzOpensItLessReadily)
{
    // Both tones are 3 dB above the threshold, so the 50 Hz one stays shut only if the detector
    // hears it more than 3 dB weaker.
    for (const auto& [hz, opens] : { std::pair { 1000.0, true }, std::pair { 50.0, false } })
    {
        SCOPED_TRACE (hz);
        auto gate = preparedGate();
        const auto curve = curveFor (gate, fx::sine (hz, rate, 24000, dbToGain (-47.0)));
        EXPECT_EQ (fx::peak (curve, 12000) > 0.5, opens);
    }
}

TEST (NoiseGate, SwitchCrossfadesIn25ms)
{
    auto gate = preparedGate (0, false);
    const fx::Signal silence (4800, 0.0f);
    auto curve = curveFor (gate, silence, false);
    EXPECT_EQ (*std::min_element (curve.begin(), curve.end()), 1.0f);
    curve = curveFor (gate, silence, true);
    // The crossfade lasts 1200 samples, and index 599 is the 600th of them: halfway from 1 to the
    // floor, about 0.50002.
    EXPECT_NEAR (curve[599], 1.0f - 600.0f / 1200.0f * (1.0f - floorGain), 1e-3f);
    EXPECT_NEAR (curve[1300], floorGain, 1e-6f);
    curve = curveFor (gate, silence, false);
    EXPECT_EQ (curve[1250], 1.0f);

    const float* none[] { nullptr };
    (void) gate.process (none, 0, 64, true, -50.0f);
    // The block before this one left 64 valid samples; a call without channels must not leave that
    // count standing.
    EXPECT_EQ (gate.validSamples(), 0);
    const fx::Signal big (128, 0.0f);
    const float* ch[] { big.data() };
    (void) gate.process (ch, 1, 128, true, -50.0f); // larger than prepared: no curve
    EXPECT_EQ (gate.validSamples(), 0);
}
