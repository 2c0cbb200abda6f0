// The tuner on real DI recordings of open strings and riffs (../shared/fixtures/real/di).

#include "tests/support/Fixtures.h"
#include "tests/support/TunerSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using vesper::test::centsBetween;
using vesper::test::noteHz;

namespace
{
int nearestNote (double hz)
{
    return static_cast<int> (std::lround (12.0 * std::log2 (hz / 440.0) + 69.0));
}

struct Reading
{
    double seconds;
    float frequencyHz;
    float cents;
};

std::vector<Reading> readingsOf (const vesper::test::MonoAudio& audio)
{
    vesper::test::TunerRig rig (audio.rate);
    std::vector<Reading> readings;
    rig.run (audio.samples, [&] (double seconds)
    { readings.push_back ({ seconds, rig.needle->frequencyHz, rig.needle->cents }); });
    return readings;
}
} // namespace

// Pluck times and the drift measured on each recording (cents against the nominal note, just
// after the pluck, at +0.5 s and at +3 s). Up to +3 s the readings may differ from those figures
// by the estimators' own spread, 2.5 cents; after it the note must still be named right.
TEST (RealStrings, OpenStringsNameTheirNoteAndStayWithinTheirDrift)
{
    struct Case
    {
        const char* file;
        int note;
        double pluckSeconds;
        double lowCents, highCents;
    };
    const Case cases[] {
        { "guitar-open-E2.wav", 40, 0.39, -4, 8 },  { "guitar-open-A2.wav", 45, 0.39, -4, 8 },
        { "guitar-open-D3.wav", 50, 0.38, -6, 3 },  { "guitar-open-G3.wav", 55, 0.44, 0, 6 },
        { "guitar-open-B3.wav", 59, 0.40, -6, 0 },  { "guitar-open-E4.wav", 64, 0.47, -2, 2 },
        { "guitar8-open-B1.wav", 35, 0.41, -2, 15 }, { "guitar8-open-Fs1.wav", 30, 0.24, -1, 21 },
    };
    constexpr double margin = 2.5;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        VESPER_REQUIRE_FIXTURE (file, juce::String ("real/di/") + c.file);
        const auto audio = vesper::test::loadMono (file);
        ASSERT_FALSE (audio.samples.empty());

        int ticks = 0, withPitch = 0;
        for (const auto& r : readingsOf (audio))
        {
            if (r.seconds < c.pluckSeconds + 0.5)
                continue;
            ++ticks;
            if (r.frequencyHz <= 0.0f)
                continue;
            ++withPitch;
            ASSERT_EQ (nearestNote (r.frequencyHz), c.note) << r.frequencyHz << " Hz at " << r.seconds << " s";
            if (r.seconds > c.pluckSeconds + 3.2)
                continue;  // past the last measured point
            EXPECT_GE (r.cents, c.lowCents - margin) << r.seconds;
            EXPECT_LE (r.cents, c.highCents + margin) << r.seconds;
        }
        EXPECT_GE (withPitch, ticks * 95 / 100);
    }
}

// An E5 power chord (E2 and B2) repeats at E1's period; the tuner names the chord's root.
TEST (RealStrings, APowerChordReadsItsRootNotTheOctaveBelow)
{
    VESPER_REQUIRE_FIXTURE (file, "real/di/riff-sustain-then-palm-mutes.wav");
    int withPitch = 0;
    for (const auto& r : readingsOf (vesper::test::loadMono (file)))
    {
        if (r.seconds < 0.8 || r.seconds > 3.8 || r.frequencyHz <= 0.0f)
            continue;
        ++withPitch;
        ASSERT_EQ (nearestNote (r.frequencyHz), 40) << r.frequencyHz << " Hz at " << r.seconds << " s";
    }
    EXPECT_GT (withPitch, 80);
}

// A bass tuned about 30 cents sharp of A1, with short moves to a sharp D#2: it reads A1 plus
// about 30 cents (not A#1), and never an octave off.
TEST (RealStrings, ASharpBassA1ReadsSharpWithoutOctaveErrors)
{
    VESPER_REQUIRE_FIXTURE (file, "real/di/bass-riff-A1-sharp.wav");
    int onA1 = 0, withPitch = 0;
    for (const auto& r : readingsOf (vesper::test::loadMono (file)))
    {
        if (r.seconds < 0.85 || r.frequencyHz <= 0.0f)
            continue;
        ++withPitch;
        const double fromA1 = centsBetween (r.frequencyHz, noteHz (33));
        const double fromDSharp2 = centsBetween (r.frequencyHz, noteHz (39));
        ASSERT_TRUE (std::fabs (fromA1) < 50.0 || std::fabs (fromDSharp2) < 50.0) << r.frequencyHz << " Hz at " << r.seconds << " s";
        if (std::fabs (fromA1) < 50.0)
        {
            ++onA1;
            EXPECT_GT (r.cents, 20.0f) << r.seconds;
            EXPECT_LT (r.cents, 45.0f) << r.seconds;
        }
    }
    EXPECT_GT (withPitch, 60);
    EXPECT_GT (onA1, withPitch * 8 / 10);
}

TEST (RealStrings, NoteClassesFollowARealPluck)
{
    VESPER_REQUIRE_FIXTURE (file, "real/di/guitar-open-A2.wav");
    const auto audio = vesper::test::loadMono (file);
    vesper::test::TunerRig rig (audio.rate);
    rig.prefill (audio.samples.data(), static_cast<std::size_t> (0.3 * audio.rate));  // lead-in noise already in the ring
    std::vector<std::pair<double, meridian::LevelHistory::NoteState>> changes;
    bool everFlagged = false;
    rig.run (audio.samples, [&] (double seconds)
    {
        const auto state = rig.needle->levels.noteState();
        if (changes.empty() || changes.back().second != state)
            changes.emplace_back (seconds, state);
        everFlagged = everFlagged || rig.needle->humHz != 0;
    });
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0].second, meridian::LevelHistory::idle);
    EXPECT_EQ (changes[1].second, meridian::LevelHistory::attack);
    EXPECT_GT (changes[1].first, 0.3);  // the pluck, at about 0.39 s
    EXPECT_LT (changes[1].first, 0.45);
    EXPECT_FALSE (everFlagged);
}
