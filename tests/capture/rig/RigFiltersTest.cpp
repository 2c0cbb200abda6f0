#include "capture/rig/BandBuilder.h"
#include "capture/rig/BandCascade.h"
#include "capture/rig/BandExchange.h"
#include "capture/rig/Cascade.h"
#include "capture/rig/RigCutFilters.h"
#include "tests/capture/rig/RigTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace quillmark::rigplayer;
using namespace vesper::test;
namespace device = meridian::device;

double cascadeDb (const Cascade& c, double hz, double rate)
{
    double db = 0.0;
    for (int k = 0; k < c.sections; ++k)
    {
        const double* q = c.coefficients[k];
        db += biquadDb (q[0], q[1], q[2], q[3], q[4], hz, rate);
    }
    return db;
}

double bandDb (const BandCoefficients& q, double hz, double rate = 48000.0)
{
    return biquadDb (q.b0, q.b1, q.b2, q.a1, q.a2, hz, rate);
}

TEST (RigCutFilters, ButterworthDesigns)
{
    Cascade c;
    EXPECT_EQ (designButterworth (c, false, 4, 22000.0, 44100.0), 0) << "low-pass at or above 0.45 fs is left out";
    EXPECT_EQ (designButterworth (c, true, 2, 30000.0, 48000.0), 1);
    EXPECT_NEAR (cascadeDb (c, 21600.0, 48000.0), -3.0103, 0.01) << "high-pass held at 21.6 kHz";
    EXPECT_EQ (designButterworth (c, true, 1, 100.0, 48000.0), 1);
    EXPECT_EQ (c.coefficients[0][4], 0.0) << "first order";
    EXPECT_EQ (designButterworth (c, false, 7, 1000.0, 48000.0), 4);
    EXPECT_EQ (designButterworth (c, false, 0, 1000.0, 48000.0), 0);
    EXPECT_EQ (designButterworth (c, false, 9, 1000.0, 48000.0), 0);

    for (const int order : { 1, 2, 3, 4, 7, 8 })
    {
        SCOPED_TRACE (order);
        ASSERT_GT (designButterworth (c, false, order, 1000.0, 48000.0), 0);
        EXPECT_NEAR (cascadeDb (c, 1000.0, 48000.0), -3.0103, 0.01);
        EXPECT_NEAR (cascadeDb (c, 10.0, 48000.0), 0.0, 0.01);
        const double warped = std::tan (M_PI * 4000.0 / 48000.0) / std::tan (M_PI * 1000.0 / 48000.0);
        EXPECT_NEAR (cascadeDb (c, 4000.0, 48000.0), -10.0 * std::log10 (1.0 + std::pow (warped, 2 * order)), 0.01)
            << "Butterworth roll-off";
        ASSERT_GT (designButterworth (c, true, order, 1000.0, 48000.0), 0);
        EXPECT_NEAR (cascadeDb (c, 1000.0, 48000.0), -3.0103, 0.01);
        EXPECT_NEAR (cascadeDb (c, 20000.0, 48000.0), 0.0, 0.05);
    }
}

TEST (RigCutFilters, OffToOnStartsClearChangesKeepState)
{
    RigCutFilters f;
    f.prepare();
    std::vector<float> x (256, 1.0f);
    float* ch[1] { x.data() };
    f.redesignIfNeeded (48000.0);
    f.run (1, ch, 1, 256);
    EXPECT_EQ (x[255], 1.0f) << "off";

    f.set (true, 200.0, 2, 1);
    f.redesignIfNeeded (48000.0);
    EXPECT_EQ (f.activePlacement (true), 1);
    f.run (1, ch, 1, 256);
    EXPECT_EQ (x[0], (float) f.cascade (true).coefficients[0][0]) << "from cleared states";
    const double held = f.cascade (true).s1[0][0];
    f.set (true, 300.0, 2, 1);
    f.redesignIfNeeded (48000.0);
    EXPECT_EQ (f.cascade (true).s1[0][0], held) << "a frequency change keeps the state";
    f.run (2, ch, 1, 256);
    f.set (true, 300.0, 2, 2);
    f.redesignIfNeeded (48000.0);
    EXPECT_EQ (f.activePlacement (true), 2);
    f.set (false, 30000.0, 2, 2);
    f.redesignIfNeeded (48000.0);
    EXPECT_EQ (f.activePlacement (false), 0) << "a low-pass beyond reach is off";
}

TEST (RigBands, CookbookSections)
{
    const double fs = 48000.0;
    EXPECT_NEAR (bandDb (designBand (device::shapeBell, 1000.0, 1.0, 6.0, 0.5, fs), 1000.0), 6.0, 1e-6);
    EXPECT_NEAR (bandDb (designBand (device::shapeBell, 1000.0, 1.0, -9.0, 0.5, fs), 1000.0), -9.0, 1e-6);
    EXPECT_NEAR (bandDb (designBand (device::shapeLowShelf, 200.0, 0.707, 8.0, 0.5, fs), 10.0), 8.0, 0.05);
    EXPECT_NEAR (bandDb (designBand (device::shapeLowShelf, 200.0, 0.707, 8.0, 0.5, fs), 200.0), 4.0, 0.01);
    EXPECT_NEAR (bandDb (designBand (device::shapeHighShelf, 3000.0, 0.707, -6.0, 0.5, fs), 23000.0), -6.0, 0.05);
    const auto tilt = designBand (device::shapeTilt, 1000.0, 0.707, 6.0, 0.5, fs);
    EXPECT_NEAR (bandDb (tilt, 10.0), -3.0, 0.05);
    EXPECT_NEAR (bandDb (tilt, 23000.0), 3.0, 0.05);
    EXPECT_EQ (designBand (7, 1000.0, 1.0, 6.0, 0.5, fs), designBand (device::shapeBell, 1000.0, 1.0, 6.0, 0.5, fs));
    EXPECT_EQ (designBand (1, 5.0, 1.0, 6.0, 0.5, fs), designBand (1, 10.0, 1.0, 6.0, 0.5, fs));
    EXPECT_EQ (designBand (1, 30000.0, 1.0, 6.0, 0.5, fs), designBand (1, 0.49 * fs, 1.0, 6.0, 0.5, fs));
    EXPECT_EQ (designBand (1, 1000.0, 0.01, 6.0, 0.5, fs), designBand (1, 1000.0, 0.05, 6.0, 0.5, fs));
    EXPECT_EQ (designBand (1, 1000.0, 100.0, 6.0, 0.5, fs), designBand (1, 1000.0, 20.0, 6.0, 0.5, fs));
    EXPECT_EQ (designBand (1, 1000.0, 1.0, 6.0, 0.5, 0.0), designBand (1, 1000.0, 1.0, 6.0, 0.5, 48000.0));
    EXPECT_EQ (designBand (device::shapeLowShelf, 1000.0, 1.0, 1e308, 0.5, fs), BandCoefficients {}) << "not finite: identity";
}

/** One 800 Hz bell whose gain the knob sweeps from `lowDb` to `highDb`. */
device::Tone bellKnob (const std::string& name, const std::string& placement, double lowDb, double highDb)
{
    return knobTone (name, placement, device::shapeBell, 800.0, lowDb, highDb, 0.7);
}

device::Tone frequencySelector()
{
    device::Tone t;
    t.name = "freq";
    t.sweep = 10;
    device::TonePosition lo, hi;
    lo.value = "lo";
    lo.norm = 0.0;
    lo.hz = 100.0;
    lo.q = 1.0;
    hi.value = "hi";
    hi.norm = 1.0;
    hi.hz = 1000.0;
    hi.q = 3.0;
    t.positions = { lo, hi };
    return t;
}

TEST (RigBands, KnobSectionsFollowTheDeflection)
{
    struct Case
    {
        const char* setting;
        double gainAtHz;
    };
    const Case cases[] = { { "5", 0.0 }, { "10", 12.0 }, { "0", -9.0 }, { "7", 12.0 * 0.4 }, { "2", -9.0 * 0.6 }, { "x", 0.0 } };
    const std::vector<device::Tone> tones { bellKnob ("bass", "pre", -9.0, 12.0) };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        device::TextMap settings { { "bass", c.setting } };
        std::vector<BandCoefficients> applied;
        std::uint32_t dropped = 7;
        const auto set = buildBandSet (tones, settings, 0, 48000.0, applied, dropped);
        EXPECT_EQ (dropped, 0u);
        if (std::string (c.setting) == "x")
        {
            EXPECT_EQ (set.count, 0) << "not a number: nothing";
            continue;
        }
        ASSERT_EQ (set.count, 1);
        EXPECT_NEAR (bandDb (set.bands[0], 800.0), c.gainAtHz, 1e-6);
        EXPECT_EQ (applied.size(), 1u);
        EXPECT_TRUE (buildBandSet (tones, settings, 1, 48000.0, applied, dropped).count == 0) << "other placement";
    }

    device::Tone zeroRef = bellKnob ("z", "post", 6.0, 6.0);
    zeroRef.reference = "0";
    EXPECT_EQ (knobDeflection (zeroRef, 0.0), 0.0);
    EXPECT_EQ (knobDeflection (zeroRef, 1.0), 1.0);
    EXPECT_EQ (knobDeflection (zeroRef, 0.25), 0.25);
}

TEST (RigBands, FrequencySelectorAndOverflow)
{
    auto selector = frequencySelector();
    device::TextMap settings { { "freq", "5" } };
    double hz = 0.0, q = 0.0;
    ASSERT_TRUE (lookupFrequency ({ selector }, settings, "freq", hz, q));
    EXPECT_NEAR (hz, std::sqrt (100.0 * 1000.0), 1e-9);
    EXPECT_NEAR (q, 2.0, 1e-12);
    settings["freq"] = "hi";
    ASSERT_TRUE (lookupFrequency ({ selector }, settings, "freq", hz, q));
    EXPECT_EQ (hz, 1000.0);
    EXPECT_FALSE (lookupFrequency ({ selector }, settings, "none", hz, q));

    auto follower = bellKnob ("mid", "post", 12.0, 12.0);
    follower.sections[0].hzBy = "freq";
    settings["mid"] = "10";
    std::vector<BandCoefficients> applied;
    std::uint32_t dropped = 0;
    auto set = buildBandSet ({ selector, follower }, settings, 1, 48000.0, applied, dropped);
    ASSERT_EQ (set.count, 1);
    EXPECT_NEAR (bandDb (set.bands[0], 1000.0), 12.0, 1e-6) << "takes the selector's frequency";

    device::Tone many = bellKnob ("many", "post", 3.0, 3.0);
    many.sections.assign (25, many.sections[0]);
    settings["many"] = "10";
    set = buildBandSet ({ many }, settings, 1, 48000.0, applied, dropped);
    EXPECT_EQ (set.count, 24);
    EXPECT_EQ (dropped, 1u);
    EXPECT_EQ (applied.size(), 24u);
}

TEST (RigBands, SwitchPositionsAndEmptySettings)
{
    device::Tone bright;
    bright.name = "bright";
    device::TonePosition off, on;
    off.value = "off";
    on.value = "on";
    on.bands = { device::Band { device::shapeHighShelf, 2000.0, 0.7, 6.0, 0.5 } };
    bright.positions = { off, on };
    device::TextMap settings;
    std::vector<BandCoefficients> applied;
    std::uint32_t dropped = 0;
    EXPECT_EQ (buildBandSet ({ bright }, settings, 1, 48000.0, applied, dropped).count, 0);
    EXPECT_EQ (settings.count ("bright"), 1u) << "an absent setting is created empty";
    settings["bright"] = "on";
    const auto set = buildBandSet ({ bright }, settings, 1, 48000.0, applied, dropped);
    ASSERT_EQ (set.count, 1);
    EXPECT_NEAR (bandDb (set.bands[0], 22000.0), 6.0, 0.1);
}

TEST (RigBands, FourSlotExchange)
{
    BandExchange exchange;
    BandSet set;
    set.count = 1;
    ASSERT_TRUE (exchange.publish (set));
    EXPECT_EQ (exchange.publishedIndex(), 0);
    ASSERT_TRUE (exchange.publish (set));
    EXPECT_EQ (exchange.publishedIndex(), 1);
    EXPECT_FALSE (exchange.inUse (0)) << "the displaced slot is freed";
    ASSERT_TRUE (exchange.publish (set));
    EXPECT_EQ (exchange.publishedIndex(), 0);
    EXPECT_FALSE (exchange.inUse (1));

    set.count = 3;
    ASSERT_TRUE (exchange.publish (set));
    BandSet out;
    ASSERT_TRUE (exchange.take (out));
    EXPECT_EQ (out.count, 3);
    EXPECT_FALSE (exchange.take (out));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (exchange.inUse (i));
}

TEST (RigBands, NewBandsActAtOnceChangedOnesGlide)
{
    BandCascade cascade;
    BandSet set;
    set.count = 1;
    set.bands[0] = designBand (device::shapeBell, 1000.0, 1.0, 6.0, 0.5, 48000.0);
    cascade.takeOver (set);
    auto x = sineAt (1000.0, 4800);
    float* ch[1] { x.data() };
    cascade.apply (ch, 1, 4800, 48000.0);
    EXPECT_NEAR (20.0 * std::log10 (tailPeak (x, 480) / 0.5f), 6.0, 0.05) << "at once";
    EXPECT_EQ (cascade.rampLength (0), 0);

    set.bands[0] = designBand (device::shapeBell, 1000.0, 1.0, -6.0, 0.5, 48000.0);
    cascade.takeOver (set);
    x = sineAt (1000.0, 64);
    ch[0] = x.data();
    cascade.apply (ch, 1, 64, 48000.0);
    const int glide = cascade.rampLength (0);
    EXPECT_GE (glide, 64);
    EXPECT_LE (glide, 2048);
    EXPECT_EQ (cascade.rampPosition (0), 64);

    BandCoefficients slow;
    slow.a1 = -2.0 * 0.999;
    slow.a2 = 0.999 * 0.999;
    EXPECT_EQ (BandCascade::rampLengthFor (slow, slow, 48000.0), 2048) << "radius 0.999 decays over ~6904";
    BandCoefficients quick;
    EXPECT_EQ (BandCascade::rampLengthFor (quick, quick, 48000.0), 64);
    EXPECT_EQ (BandCascade::rampLengthFor (quick, quick, 96000.0), 128);
}
} // namespace
