/*
 * Checks which note the strobe locks to, how fast it reports the input drifting against that note,
 * and when its levels are shown or cleared. The first two tests call update directly on a feed
 * that holds no samples, so the pitch argument alone decides the target. The others push generated
 * tones through a TunerRig and read the strobe's public fields afterwards. A rig keeps its state
 * from one run to the next, so a second run continues the first, and the tests on a sudden drop
 * and on mode changes depend on that.
 */
#include "dsp/tuner/StrobeTracker.h"

#include "dsp/tuner/TunerFeed.h"

#include "tests/support/TunerSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace meridian;
using vesper::test::noteHz;

namespace
{
// Drift is scaled to A4, so 440 is the base whatever note is played. A drift of 1.27 gives 1200 *
// log2 (1 + 1.27 / 440), about 5 cents.
double centsFromDriftRate (double driftRate)
{
    return 1200.0 * std::log2 (1.0 + driftRate / 440.0);
}

/** A tone of three partials at 1, 2 and 4 times hz with the given amplitudes. */
std::vector<float> partials (double hz, double rate, double seconds, double a1, double a2, double a4)
{
    std::vector<float> out (static_cast<std::size_t> (seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double w = 2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate;
        // The fixed phase offsets keep the partials from all crossing zero together at the first
        // sample. They do not alter any partial's frequency or amplitude.
        out[i] = static_cast<float> (a1 * std::sin (w) + a2 * std::sin (2.0 * w + 0.4) + a4 * std::sin (4.0 * w + 1.1));
    }
    return out;
}

// Display mode 1 must be set before the first run: in mode 0 a tick leaves the strobe inactive
// with a reset pending.
vesper::test::TunerRig strobeRig (double rate)
{
    vesper::test::TunerRig rig (rate);
    rig.tick.displayMode = 1;
    return rig;
}
} // namespace

TEST (StrobeTracker, TargetsTheNearestNoteWithItsBandwidthAndHarmonics)
{
    struct Case
    {
        double rate;
        float pitchHz;
        int note;
        double bandwidthHz;
        std::array<bool, 3> enabled;
    };
    // The expected bandwidths fit an eighth of the target frequency held between 2 and 12 Hz: A4
    // would give 55 and reads 12, E2 gives about 10.3, and note 11 would give 1.93 and reads 2. In
    // the last row the fourth harmonic of note 83 is about 3951 Hz, just under the 4000 Hz Nyquist
    // limit, and is still expected to be off.
    const Case cases[] {
        { 48000, 440.0f, 69, 12.0, { true, true, true } },
        { 48000, 82.41f, 40, 0.125 * noteHz (40), { true, true, true } },
        { 48000, 15.43f, 11, 2.0, { true, true, true } },
        { 8000, 1000.0f, 83, 12.0, { true, true, false } },
    };
    auto feed = std::make_unique<TunerFeed>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitchHz);
        auto strobe = std::make_unique<StrobeTracker>();
        strobe->prepare (c.rate);
        strobe->update (*feed, c.pitchHz, 440.0f, -60);
        EXPECT_EQ (strobe->active, 1);
        EXPECT_EQ (strobe->targetNote, c.note);
        EXPECT_NEAR (strobe->targetHz, noteHz (c.note), 1e-9);
        // The one-pole low-pass coefficient for that bandwidth; 12 Hz at 48 kHz gives about
        // 0.00157.
        EXPECT_NEAR (strobe->smoothing, 1.0 - std::exp (-2.0 * std::numbers::pi * c.bandwidthHz / c.rate), 1e-12);
        for (std::size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ (strobe->harmonics[k].enabled != 0, c.enabled[k]) << k;
            // A harmonic that is switched off must also have a zero oscillator increment, and an
            // enabled one must not.
            EXPECT_EQ (strobe->harmonics[k].increment == 0.0, ! c.enabled[k]) << k;
        }
    }
}

TEST (StrobeTracker, HoldsItsNoteWithin65CentsAndRetargetsOnANewReference)
{
    auto feed = std::make_unique<TunerFeed>();
    auto strobe = std::make_unique<StrobeTracker>();
    strobe->prepare (48000.0);
    const auto sharpOfA4 = [] (double cents) { return static_cast<float> (440.0 * std::pow (2.0, cents / 1200.0)); };

    strobe->update (*feed, 440.0f, 440.0f, -60);
    // At 60 cents sharp A#4 is already the nearer note, 40 cents away, yet the held A4 stays
    // because the offset is within 65 cents. At 66 cents the hold breaks.
    strobe->update (*feed, sharpOfA4 (60), 440.0f, -60);
    EXPECT_EQ (strobe->targetNote, 69);
    strobe->update (*feed, sharpOfA4 (66), 440.0f, -60);
    EXPECT_EQ (strobe->targetNote, 70);

    // After a tick without pitch the nearest note is taken afresh.
    strobe->update (*feed, 440.0f, 440.0f, -60);
    // A pitch of 0 means no reading. The target note stays as it was, but the hold ends, so the
    // same 60 cents that kept A4 above now selects A#4.
    strobe->update (*feed, 0.0f, 440.0f, -60);
    EXPECT_EQ (strobe->targetNote, 69);
    strobe->update (*feed, sharpOfA4 (60), 440.0f, -60);
    EXPECT_EQ (strobe->targetNote, 70);

    strobe->update (*feed, 440.0f, 440.0f, -60);
    ASSERT_EQ (strobe->targetNote, 69);
    // 442 Hz is only about 8 cents from the old target, well inside the hold, so the new target
    // frequency can come only from the changed reference.
    strobe->update (*feed, 442.0f, 442.0f, -60);
    EXPECT_EQ (strobe->targetNote, 69);
    EXPECT_NEAR (strobe->targetHz, 442.0, 1e-9);
}

// The drift rate is the speed of the input against the note, scaled to A4: a given offset in
// cents reads the same for every note.
TEST (StrobeTracker, DriftRateMatchesTheCentsOffsetOfADetunedTone)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int note : { 40, 45, 57, 64, 69 })
            for (const double offset : { -20.0, -3.0, 0.0, 3.0, 10.0 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, note " + juce::String (note) + ", " + juce::String (offset) + " cents");
                auto rig = strobeRig (rate);
                rig.run (vesper::test::pureTone (noteHz (note + offset / 100.0), rate, 1.5, 0.1, 0.0));
                ASSERT_EQ (rig.strobe->targetNote, note);
                // Offsets stay within 20 cents of the note, so the nearest note is never in doubt
                // and the sign of the drift is tested as well as its size.
                EXPECT_NEAR (centsFromDriftRate (rig.strobe->harmonics[0].driftRate), offset, 0.05);
                // With a single partial the fundamental is itself the strongest harmonic, so its
                // relative level is exactly 1.
                EXPECT_EQ (rig.strobe->harmonics[0].relativeLevel, 1.0f);
            }
}

TEST (StrobeTracker, PublishesEachHarmonicsDriftAndRelativeLevel)
{
    constexpr double rate = 48000.0;
    const double hz = noteHz (45.05);  // A2, 5 cents sharp
    auto rig = strobeRig (rate);
    const auto tone = partials (hz, rate, 1.7, 0.05, 0.1, 0.025);
    // One tone is generated and cut at 1.5 s, so the second run continues the waveform without a
    // phase jump. Two separately generated tones would disturb the strobe phase measured below.
    const auto split = tone.begin() + static_cast<long> (1.5 * rate);
    rig.run ({ tone.begin(), split });

    ASSERT_EQ (rig.strobe->targetNote, 45);
    // Levels are relative to the strongest partial, here the second at 0.1: 0.05 / 0.1 = 0.5 and
    // 0.025 / 0.1 = 0.25.
    const float expectedLevels[] { 0.5f, 1.0f, 0.25f };
    for (std::size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        const auto& h = rig.strobe->harmonics[k];
        EXPECT_NEAR (h.relativeLevel, expectedLevels[k], 0.01);
        // The second partial is off by twice as many hertz as the first and the fourth by four
        // times, but scaling to A4 brings all three to the same 5 cents.
        EXPECT_NEAR (centsFromDriftRate (h.driftRate), 5.0, 0.05);
        EXPECT_GE (h.strobePhase, 0.0);
        EXPECT_LT (h.strobePhase, 1.0);
    }

    // The strobe phase turns by the scaled drift: 5 cents is about 1.27 turns a second.
    const double before = rig.strobe->harmonics[0].strobePhase;
    rig.run ({ split, tone.end() });
    // Phase wraps at 1, so adding a turn before fmod keeps the difference positive: from 0.9 to
    // 0.15 gives 0.25, not -0.75. The expected turn over 0.2 s is about 0.25.
    const double turned = std::fmod (rig.strobe->harmonics[0].strobePhase - before + 1.0, 1.0);
    const double expected = std::fmod (440.0 * (std::pow (2.0, 5.0 / 1200.0) - 1.0) * 0.2, 1.0);
    EXPECT_NEAR (turned, expected, 0.02);
}

TEST (StrobeTracker, ASuddenDropClearsTheLevelsUntilTheInputHoldsAgain)
{
    constexpr double rate = 48000.0;
    auto rig = strobeRig (rate);
    rig.run (vesper::test::pureTone (220.0, rate, 1.0, 0.1, 0.0));
    ASSERT_EQ (rig.strobe->harmonics[0].relativeLevel, 1.0f);

    // 30 dB down, still above the -60 dB gate.
    std::vector<double> levelAfter;
    // The first tone is about -23 dB RMS, so the second is about -53 dB, 7 dB over the gate.
    // Levels that clear here do so because of the drop, not because of the floor.
    rig.run (vesper::test::pureTone (220.0, rate, 0.4, 0.1 * std::pow (10.0, -30.0 / 20.0), 0.0),
             [&] (double) { levelAfter.push_back (rig.strobe->harmonics[0].relativeLevel); });
    ASSERT_GE (levelAfter.size(), 12u);
    // The first tick after the drop is left unchecked; the second and third must read zero, and
    // the last must have recovered.
    EXPECT_EQ (levelAfter[1], 0.0);
    EXPECT_EQ (levelAfter[2], 0.0);
    EXPECT_EQ (levelAfter.back(), 1.0);
}

// The gate follows the input's level, not its phase: a low note 15 dB over the floor does not
// close it at every zero crossing.
TEST (StrobeTracker, AQuietLowNoteAboveTheFloorIsShown)
{
    constexpr double rate = 48000.0;
    auto rig = strobeRig (rate);
    // The square root of 2 turns an RMS level into a sine's peak: -45 dB RMS is a peak of about
    // 0.008.
    const double amplitude = std::sqrt (2.0) * std::pow (10.0, (-60.0 + 15.0) / 20.0);
    rig.run (vesper::test::pureTone (noteHz (40.02), rate, 1.5, amplitude, 0.0));
    ASSERT_EQ (rig.strobe->targetNote, 40);
    EXPECT_EQ (rig.strobe->harmonics[0].relativeLevel, 1.0f);
    EXPECT_NEAR (centsFromDriftRate (rig.strobe->harmonics[0].driftRate), 2.0, 0.1);
}

TEST (StrobeTracker, OutsideStrobeModeOnlyFlagsAResetAndTheNextTickReadsOnlyNewSamples)
{
    constexpr double rate = 48000.0;
    auto rig = strobeRig (rate);
    rig.run (vesper::test::pureTone (220.0, rate, 0.5, 0.1, 0.0));
    EXPECT_EQ (rig.strobe->active, 1);

    rig.tick.displayMode = 0;
    rig.run (vesper::test::pureTone (220.0, rate, 0.1, 0.1, 0.0));
    EXPECT_EQ (rig.strobe->active, 0);
    EXPECT_EQ (rig.strobe->resetPending, 1);

    rig.tick.displayMode = 1;
    // Counted after the ticks in mode 0, so the 0.1 s pushed during them lies before this mark.
    const auto written = rig.feed->totalWritten();
    std::uint32_t consumed = 0;
    rig.run (vesper::test::pureTone (220.0, rate, 0.05, 0.1, 0.0), [&] (double)
    {
        // Keeps the count from the first tick that consumed samples. Had that tick also read the
        // 4800 samples pushed in mode 0, the count would exceed the at most 2400 written since the
        // mark.
        if (consumed == 0)
            consumed = rig.strobe->sampleCounter;
    });
    EXPECT_EQ (rig.strobe->resetPending, 0);
    EXPECT_LE (consumed, rig.feed->totalWritten() - written);
}
