#include "dsp/chain/AmpStage.h"

#include "dsp/effects/filters/Equaliser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace meridian::dsp;

namespace
{
struct Amp
{
    Amp()
    {
        equaliser.prepare ({ 48000.0, 480, 1 });
        stage.prepare ({ 48000.0, 480, 1 }, true);
    }
    std::vector<float> run (float value, int n = 480, bool on = true)
    {
        std::vector<float> x (static_cast<std::size_t> (n), value);
        float* ch[1] { x.data() };
        (void) stage.process (ch, 1, n, on, false, equaliser, clock);
        return x;
    }
    Equaliser equaliser;
    AmpStage stage;
    StageClock clock;
};
} // namespace

TEST (AmpStage, InputGainRampsOverOneBlockAndTheLevelGlidesOver20Ms)
{
    Amp amp;
    amp.stage.inputGain = 10.0f; // +20 dB
    auto x = amp.run (0.01f);
    EXPECT_FLOAT_EQ (x.front(), 0.01f);
    EXPECT_NEAR (x.back(), 0.1f, 0.002f);
    x = amp.run (0.01f);
    EXPECT_FLOAT_EQ (x.front(), 0.1f);
    EXPECT_FLOAT_EQ (x.back(), 0.1f);

    amp.stage.inputGain = 1.0f;
    amp.run (0.5f);
    amp.stage.levelTrimDb = -120.0f; // at or below -100 dB: silence, after a 960-sample glide
    x = amp.run (0.5f);
    EXPECT_NEAR (x.back(), 0.25f, 0.01f);
    x = amp.run (0.5f);
    EXPECT_EQ (x.back(), 0.0f);
    EXPECT_EQ (amp.stage.levelGainShown.load(), 0.0f);
}

TEST (AmpStage, MuteRampsAndTheFeedsBehaveAtTheEdges)
{
    Amp amp;
    amp.stage.muted = true;
    auto x = amp.run (0.5f);
    EXPECT_FLOAT_EQ (x.front(), 0.5f);
    EXPECT_LT (x.back(), 0.01f);
    x = amp.run (0.5f);
    EXPECT_EQ (x.back(), 0.0f);
    amp.stage.muted = false;

    const auto sequence = amp.stage.monitorSequence.load();
    amp.run (0.5f, 0); // no samples: the monitor is not written, its counter steps twice
    EXPECT_EQ (amp.stage.monitorSequence.load(), sequence + 2);

    amp.stage.spectrumExponent = 20; // treated as 14
    for (int b = 0; b < 40; ++b)
    {
        amp.run (0.25f);
        if (amp.stage.spectrumAfter.ready.load())
            break;
    }
    EXPECT_TRUE (amp.stage.spectrumAfter.ready.load());
    EXPECT_EQ (amp.stage.spectrumAfter.snapshotSize.load(), 16384);
    EXPECT_EQ (amp.stage.spectrumAfter.snapshotExponent.load(), 14);
}

TEST (AmpStage, SwitchedOffItFadesToItsInputAndReportsNoLevel)
{
    Amp amp;
    amp.stage.levelTrimDb = -6.0f;
    amp.run (1.0f);
    amp.run (1.0f);
    std::vector<float> heard;
    for (int b = 0; b < 3; ++b)
    {
        const auto x = amp.run (1.0f, 480, false);
        heard.insert (heard.end(), x.begin(), x.end());
    }
    EXPECT_NEAR (heard.front(), 0.501f, 0.002f);
    EXPECT_FLOAT_EQ (heard[720], 1.0f);
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_LE (std::abs (heard[i] - heard[i - 1]), 0.5f / 720.0f + 1e-5f);
    EXPECT_EQ (amp.stage.ampLevelDb.load(), -90.0f);
}

TEST (AmpStage, TheOverviewDrawsTheOutputLevelMatchedToTheInput)
{
    Amp amp;
    amp.stage.levelTrimDb = -12.0f;
    EXPECT_EQ (amp.stage.overviewSamplesPerBin(), 225); // 640 bins over 3 s at 48 kHz
    double phase = 0.0;
    for (int b = 0; b < 400; ++b) // 4 s
    {
        std::vector<float> x (480);
        for (auto& v : x)
            v = 0.5f * static_cast<float> (std::sin (phase += 0.05));
        float* ch[1] { x.data() };
        (void) amp.stage.process (ch, 1, 480, true, false, amp.equaliser, amp.clock);
    }
    EXPECT_EQ (amp.stage.overviewBinCount.load(), 400u * 480u / 225u);
    EXPECT_NEAR (amp.stage.overviewRatio(), std::pow (10.0f, 12.0f / 20.0f), 0.05f);
    const int last = static_cast<int> ((amp.stage.overviewBinCount.load() - 1) % AmpStage::overviewBins);
    EXPECT_NEAR (amp.stage.overviewOutMax[static_cast<std::size_t> (last)], amp.stage.overviewInMax[static_cast<std::size_t> (last)], 0.03f);
}
