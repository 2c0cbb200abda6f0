/*
 * Feeds a tone and then silence to the display feed at several sample rates, and checks how many
 * decimated points it stores, what its two traces hold and when it stops writing.
 */
#include "dsp/effects/pitch/OctaveDisplayFeed.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

TEST (OctaveDisplayFeed, DecimatesToAbout48kHzAndStopsAQuarterSecondIntoSilence)
{
    struct Case { double fs; int factor; int quiet; };
    // The quiet limit is a quarter second of decimated points: 192000 / 4 / 4 = 12000, and 44100 /
    // 1 / 4 = 11025.
    for (const auto& c : { Case { 44100.0, 1, 11025 }, Case { 48000.0, 1, 12000 }, Case { 96000.0, 2, 12000 }, Case { 192000.0, 4, 12000 } })
    {
        SCOPED_TRACE (c.fs);
        auto feed = std::make_unique<OctaveDisplayFeed>();
        feed->prepare ({ c.fs, 64, 1 });
        EXPECT_EQ (feed->decimation(), c.factor);
        EXPECT_EQ (feed->quietLimit(), c.quiet);

        const auto tone = fx::sine (110.0, c.fs, static_cast<int> (c.fs * 0.1), 0.5f);
        auto withOctave = tone;
        // Scaling by 1.5 stands for the dry tone plus an octave part of half its size, so the
        // octave trace must come out as 0.5 times the dry one.
        for (auto& x : withOctave)
            x *= 1.5f;
        EXPECT_NO_ALLOCATION (feed->add (tone.data(), withOctave.data(), static_cast<int> (tone.size())));
        const int afterTone = feed->writeIndex();
        EXPECT_GE (afterTone, static_cast<int> (tone.size()) / c.factor - 1); // the sine's first point is silent
        EXPECT_LE (afterTone, static_cast<int> (tone.size()) / c.factor);
        EXPECT_NEAR (feed->octaveTrace()[static_cast<size_t> (afterTone / 2)], 0.5f * feed->dryTrace()[static_cast<size_t> (afterTone / 2)], 1e-3f);

        const fx::Signal silence (static_cast<size_t> (c.fs), 0.0f);
        feed->add (silence.data(), silence.data(), static_cast<int> (silence.size()));
        // A full second of silence goes in, yet the index moves on by the quiet limit alone. The
        // modulo allows for the ring wrapping.
        EXPECT_EQ (feed->writeIndex(), (afterTone + c.quiet) % OctaveDisplayFeed::ringSize);
    }
}
