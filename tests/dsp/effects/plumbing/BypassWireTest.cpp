/*
 * Checks a delay line sample by sample: exact delay for several block sizes, a delay longer than
 * its history, growth while running, and null input or output. A wire is prepared with the longest
 * delay it can hold, and its history then carries over from one process call to the next.
 */
#include "dsp/effects/plumbing/BypassWire.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/EffectsSignals.h"

#include <gtest/gtest.h>

using namespace meridian::dsp;
namespace fx = vesper::test::effects;

namespace
{
/** Runs a ramp through the wire in place, in blocks, and checks out[i] = in[i - delay]. */
void expectDelayed (BypassWire& wire, int delay, int expectedDelay, int block)
{
    const int n = 4000;
    fx::Signal left (n), right (n);
    // The ramp starts at 1 and never repeats, so a value names the input sample it came from and
    // zero can only be silence. The right channel is negated to reveal swapped channels.
    for (int i = 0; i < n; ++i)
        left[static_cast<size_t> (i)] = static_cast<float> (i + 1), right[static_cast<size_t> (i)] = -static_cast<float> (i + 1);
    for (int i = 0; i < n; i += block)
    {
        float* ch[] { left.data() + i, right.data() + i };
        // Input and output are the same buffers, so the wire must store a sample before
        // overwriting it. The last block may be short: with 512 it has 416 frames.
        EXPECT_NO_ALLOCATION (wire.process (ch, ch, 2, std::min (block, n - i), delay));
    }
    for (int i = 0; i < n; ++i)
    {
        const float expected = i < expectedDelay ? 0.0f : static_cast<float> (i - expectedDelay + 1);
        ASSERT_EQ (left[static_cast<size_t> (i)], expected) << "sample " << i;
        ASSERT_EQ (right[static_cast<size_t> (i)], -expected) << "sample " << i;
    }
}
} // namespace

TEST (BypassWire, DelaysInPlaceAcrossAnyBlockSize)
{
    for (int block : { 1, 17, 63, 64, 512 })
    {
        SCOPED_TRACE (block);
        BypassWire wire;
        wire.prepare (63);
        expectDelayed (wire, 40, 40, block);
        EXPECT_FALSE (wire.shortfall());
    }
}

TEST (BypassWire, ZeroDelayCopiesAndShortfallDelaysByWhatItHolds)
{
    BypassWire wire;
    wire.prepare (63);
    expectDelayed (wire, 0, 0, 64);
    BypassWire shortWire;
    shortWire.prepare (63);
    expectDelayed (shortWire, 100, 63, 64);
    EXPECT_TRUE (shortWire.shortfall());
}

TEST (BypassWire, GrowthIsAdoptedWithSilenceInFront)
{
    BypassWire wire;
    wire.prepare (63);
    fx::Signal ones (64, 1.0f);
    float* ch[] { ones.data() };
    // A null output fills the history without writing audio anywhere.
    wire.process (ch, nullptr, 1, 64, 63); // history now holds 63 ones
    ASSERT_TRUE (wire.grow (1000));
    EXPECT_FALSE (wire.grow (2000)); // one growth at a time
    fx::Signal block (1000, 0.0f);
    float* out[] { block.data() };
    // The new length is taken up inside this call, which must not allocate, so grow has to have
    // the memory ready. The 1000 outputs are the 937 samples of added silence followed by the 63
    // stored ones.
    EXPECT_NO_ALLOCATION (wire.process (out, out, 1, 1000, 1000));
    EXPECT_EQ (wire.length(), 1000);
    EXPECT_EQ (fx::peak (block, 0, 937), 0.0); // the 937 oldest are silence
    EXPECT_EQ (fx::peak (block, 937, 1000), 1.0);
    EXPECT_EQ (fx::rms (block, 937, 1000), 1.0);
}

TEST (BypassWire, MissingInputFeedsZeros)
{
    BypassWire wire;
    wire.prepare (10);
    fx::Signal a (32, 1.0f);
    float* ch[] { a.data() };
    wire.process (ch, ch, 1, 32, 10);
    const float* none[] { nullptr };
    // Filling the output with 5 shows up any sample the wire fails to write. The first 10 outputs
    // are still the stored ones, and the other 22 come from the missing input.
    fx::Signal out (32, 5.0f);
    float* o[] { out.data() };
    wire.process (none, o, 1, 32, 10);
    EXPECT_EQ (fx::peak (out, 0, 10), 1.0);
    EXPECT_EQ (fx::peak (out, 10, 32), 0.0);
}
