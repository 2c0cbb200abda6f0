#include "dsp/chain/PeakTrace.h"

#include <gtest/gtest.h>

#include <vector>

using meridian::dsp::PeakTrace;

TEST (PeakTrace, PeriodIsTenMillisecondsOncePrepared)
{
    struct Case
    {
        double rate;
        int period;
    };
    for (const Case c : { Case { 44100.0, 441 }, Case { 96000.0, 960 }, Case { 22050.0, 221 }, Case { 0.0, 480 },
                          Case { -1.0, 480 }, Case { 10.0, 1 } })
    {
        PeakTrace trace;
        EXPECT_EQ (trace.periodSamples(), 480);
        trace.prepare (c.rate);
        EXPECT_EQ (trace.periodSamples(), c.period) << c.rate;
    }
}

TEST (PeakTrace, EachPeriodEndWritesItsPeakAndWhetherTheStageRan)
{
    PeakTrace trace;
    trace.prepare (48000.0); // 480 samples a period
    std::vector<float> left (300, 0.0f), right (300, 0.0f);
    const float* channels[] = { left.data(), right.data() };

    right[10] = -0.75f; // period 0: the peak comes from the second channel, sign dropped
    trace.push (channels, 2, 300, true);
    right[10] = 0.0f;
    EXPECT_EQ (trace.written(), 0);
    left[250] = 0.25f; // sample 550: period 1
    trace.push (channels, 2, 300, false);
    EXPECT_EQ (trace.written(), 1);
    left[250] = 0.0f;
    trace.push (channels, 2, 300, false);
    trace.push (channels, 2, 300, false); // period 1 ended at sample 960

    PeakTrace::Entry e;
    ASSERT_TRUE (trace.read (0, e));
    EXPECT_EQ (e.sequence, 0);
    EXPECT_FLOAT_EQ (e.values[0], 0.75f);
    EXPECT_TRUE (e.flag);
    ASSERT_TRUE (trace.read (1, e));
    EXPECT_FLOAT_EQ (e.values[0], 0.25f);
    EXPECT_FALSE (e.flag);
    EXPECT_FALSE (trace.read (2, e)); // not written yet
    EXPECT_FALSE (trace.read (-1, e));
}

TEST (PeakTrace, AReaderFindsOverwrittenEntriesGone)
{
    PeakTrace trace;
    trace.prepare (100.0); // one sample a period
    std::vector<float> x (PeakTrace::capacity + 88);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (i);
    const float* channels[] = { x.data() };
    trace.push (channels, 1, static_cast<int> (x.size()), true);

    EXPECT_EQ (trace.written(), PeakTrace::capacity + 88);
    EXPECT_EQ (trace.oldest(), 88);
    PeakTrace::Entry e;
    EXPECT_FALSE (trace.read (87, e));
    ASSERT_TRUE (trace.read (88, e));
    EXPECT_FLOAT_EQ (e.values[0], 88.0f);
    ASSERT_TRUE (trace.read (trace.written() - 1, e));
    EXPECT_FLOAT_EQ (e.values[0], static_cast<float> (x.size() - 1));
}
