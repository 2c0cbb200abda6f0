#include "dsp/tuner/NeedleTracker.h"
#include "dsp/tuner/TunerFeed.h"

#include "tests/support/TunerSignals.h"

#include <gtest/gtest.h>

using namespace meridian;
using vesper::test::centsBetween;
using vesper::test::noteHz;

TEST (NeedleTracker, PreparesItsDecimationForTheRate)
{
    struct Case
    {
        double rate;
        double workRate;
        int decimation;
    };
    const Case cases[] { { 44100, 44100, 4 }, { 48000, 48000, 4 }, { 96000, 96000, 8 }, { 8000, 8000, 1 }, { 4000, 8000, 1 },
                         { 192000, 192000, 16 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        NeedleTracker needle;
        needle.prepare (c.rate);
        EXPECT_EQ (needle.workRate, c.workRate);
        EXPECT_EQ (needle.decimation, c.decimation);
        EXPECT_EQ (needle.preparedRate, c.rate);
    }
}

namespace
{
struct Accuracy
{
    double worstSustainedCents = 0.0;  // from 0.5 s to 2 s after the attack
    int octaveErrors = 0;              // readings more than 50 cents off, after the first 100 ms
};

Accuracy measure (double rate, double hz, bool isPlucked, double inharmonicity = 8.0e-5)
{
    constexpr double attack = 0.3;
    const auto signal = isPlucked ? vesper::test::pluckedString (hz, rate, attack + 2.05, attack, 7, inharmonicity)
                                  : vesper::test::pureTone (hz, rate, attack + 2.05, 0.1, attack);
    vesper::test::TunerRig rig (rate);
    Accuracy result;
    rig.run (signal, [&] (double seconds)
    {
        const double since = seconds - attack;
        const double f = rig.needle->frequencyHz;
        if (since < 0.1 || since > 2.0)
            return;
        const double error = f > 0 ? centsBetween (f, hz) : 1.0e9;
        if (f > 0 && std::fabs (error) > 50.0)
            ++result.octaveErrors;
        if (since >= 0.5)
            result.worstSustainedCents = std::max (result.worstSustainedCents, std::fabs (error));
    });
    return result;
}

class NeedleAccuracy : public ::testing::TestWithParam<double>
{
};
} // namespace

// Every string of a guitar in standard tuning, at the note and 50 cents either side. Pure tones
// read to a few thousandths of a cent; the synthesised strings' stretched partials pull the
// period sharp by under a cent, which decays with the upper partials.
TEST_P (NeedleAccuracy, ReadsEveryStringWithoutOctaveErrors)
{
    const double rate = GetParam();
    for (const auto& string : vesper::test::standardTuning)
        for (const double offsetCents : { -50.0, 0.0, 50.0 })
        {
            const double hz = noteHz (string.midiNote + offsetCents / 100.0);
            SCOPED_TRACE (juce::String (string.name) + " " + juce::String (offsetCents) + " cents");
            const auto pure = measure (rate, hz, false);
            EXPECT_EQ (pure.octaveErrors, 0);
            EXPECT_LT (pure.worstSustainedCents, 0.02);

            const auto plucked = measure (rate, hz, true);
            EXPECT_EQ (plucked.octaveErrors, 0);
            EXPECT_LT (plucked.worstSustainedCents, 1.0);
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, NeedleAccuracy, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (NeedleTracker, HarmonicPlucksReadWithinHundredthsOfACent)
{
    for (const auto& string : { vesper::test::standardTuning[0], vesper::test::standardTuning[5] })
    {
        SCOPED_TRACE (string.name);
        EXPECT_LT (measure (48000.0, noteHz (string.midiNote), true, 0.0).worstSustainedCents, 0.05);
    }
}

TEST (NeedleTracker, CentsFollowTheReferencePitch)
{
    for (const int reference : { 440, 442 })
    {
        SCOPED_TRACE (reference);
        vesper::test::TunerRig rig (48000.0);
        rig.tick.referenceHz = reference;
        rig.run (vesper::test::pureTone (110.0, 48000.0, 1.5, 0.1, 0.0));
        EXPECT_NEAR (rig.needle->frequencyHz, 110.0, 0.001);
        EXPECT_NEAR (rig.needle->cents, reference == 440 ? 0.0 : -7.85, 0.02);
        EXPECT_EQ (rig.needle->referenceHz, static_cast<float> (reference));
    }
}

TEST (NeedleTracker, AToneBelowTheFloorGivesNoPitchAndTheReadingClearsAfter700Ms)
{
    vesper::test::TunerRig rig (48000.0);
    rig.run (vesper::test::pureTone (110.0, 48000.0, 1.0, 0.1, 0.0));
    ASSERT_GT (rig.needle->frequencyHz, 0.0f);

    // -66 dB RMS against a -60 dB floor.
    double clearedAfter = -1.0;
    rig.run (vesper::test::pureTone (110.0, 48000.0, 1.5, 0.0007, 0.0), [&] (double seconds)
    {
        if (clearedAfter < 0 && rig.needle->frequencyHz == 0.0f)
            clearedAfter = seconds - 1.0;
    });
    // The 256 ms frame still holds the loud tone for a few ticks before the hold starts.
    EXPECT_GT (clearedAfter, 0.7);
    EXPECT_LT (clearedAfter, 1.1);
    EXPECT_EQ (rig.needle->frequencyHz, 0.0f);

    rig.tick.floorDb = -70;
    rig.run (vesper::test::pureTone (110.0, 48000.0, 0.6, 0.0007, 0.0));
    EXPECT_NEAR (rig.needle->frequencyHz, 110.0, 0.01);
}

TEST (NeedleTracker, PublishesTheMedianOfRecentTicksAndSmoothsCents)
{
    NeedleTracker needle;
    needle.prepare (48000.0);
    const auto pitch = [] (float hz) { return NeedleTracker::Analysis { hz, std::nullopt }; };

    needle.publish (pitch (440.0f), 1000);
    EXPECT_EQ (needle.frequencyHz, 440.0f);
    EXPECT_NEAR (needle.cents, 0.0, 1e-4);  // a fresh history is not blended

    needle.publish (pitch (441.0f), 1033);
    EXPECT_EQ (needle.frequencyHz, 441.0f);  // two entries: the larger
    const float full = 1200.0f * std::log2 (441.0f / 440.0f);
    EXPECT_NEAR (needle.cents, 0.3f * full, 1e-3);

    needle.publish (pitch (430.0f), 1066);
    needle.publish (pitch (450.0f), 1100);
    EXPECT_EQ (needle.frequencyHz, 441.0f);  // four entries: the third smallest

    // No pitch: the median holds for 700 ms, then clears; cents keep their value.
    needle.publish ({}, 1700);
    EXPECT_EQ (needle.frequencyHz, 441.0f);
    const float heldCents = needle.cents;
    needle.publish ({}, 1801);
    EXPECT_EQ (needle.frequencyHz, 0.0f);
    EXPECT_EQ (needle.cents, heldCents);

    // A new note after more than 100 ms starts afresh, unblended.
    needle.publish (pitch (220.0f), 1810);
    needle.publish (pitch (330.0f), 1950);
    EXPECT_EQ (needle.frequencyHz, 330.0f);
    EXPECT_NEAR (needle.cents, 100.0f * (12.0f * std::log2 (330.0f / 440.0f) + 69.0f - 64.0f), 1e-3);
}

// Exact silence after a note: while the frame still holds the note it reads, whatever the newest
// samples are; once silence fills the filters' whole reach there is no pitch, at every rate.
TEST (NeedleTracker, ReadsANoteUntilSilenceFillsTheFrame)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        TunerFeed feed;
        NeedleTracker needle;
        needle.prepare (rate);
        const auto tone = vesper::test::pureTone (110.0, rate, 1.0, 0.1, 0.0);
        feed.push (tone.data(), static_cast<int> (tone.size()));

        const std::vector<float> silence (static_cast<std::size_t> (0.15 * rate), 0.0f);
        feed.push (silence.data(), static_cast<int> (silence.size()));
        const auto partly = needle.analyse (feed);
        ASSERT_TRUE (partly.pitchHz.has_value());
        EXPECT_NEAR (*partly.pitchHz, 110.0f, 0.5f);
        EXPECT_EQ (partly.level, 0.0);

        const std::vector<float> more (static_cast<std::size_t> (0.4 * rate), -0.0f);
        feed.push (more.data(), static_cast<int> (more.size()));
        EXPECT_FALSE (needle.analyse (feed).pitchHz.has_value());
    }
}
