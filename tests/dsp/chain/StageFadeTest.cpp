#include "dsp/chain/StageFade.h"

#include <gtest/gtest.h>

#include <vector>

using namespace meridian::dsp;

TEST (StageFade, ASwitchAt48kHzTakes720SamplesOrThreeBlocksOf256)
{
    StageFade fade;
    fade.prepare ({ 48000.0, 64, 1 }, true);
    EXPECT_FLOAT_EQ (fade.step, 1.0f / 720.0f);

    int blocks = 0, samples = 0;
    FadeSpan span;
    do
    {
        span = fadeSpan (fade, false, 256);
        if (span.moving)
            ++blocks, samples += span.count;
    } while (span.moving);
    EXPECT_EQ (blocks, 3);
    EXPECT_NEAR (samples, 720, 1);
    EXPECT_EQ (fade.value, 0.0f);

    const auto steady = fadeSpan (fade, false, 256);
    EXPECT_FALSE (steady.moving);
    EXPECT_EQ (steady.count, 0);
    EXPECT_FALSE (fadeSpan (fade, true, 0).moving); // no samples: nothing changes
    EXPECT_EQ (fade.value, 0.0f);

    StageFade noRate;
    noRate.prepare ({ 0.0, 64, 1 }, false);
    EXPECT_EQ (noRate.step, 1.0f);
    EXPECT_EQ (fadeSpan (noRate, true, 64).count, 1);
    EXPECT_EQ (noRate.value, 1.0f);
}

TEST (StageFade, CrossfadeIsContinuousAcrossBlocksAndHoldsAfterTheCount)
{
    StageFade fade;
    fade.prepare ({ 48000.0, 64, 1 }, false);
    std::vector<float> gains;
    for (int block = 0; block < 4; ++block)
    {
        std::vector<float> wet (200, 1.0f), dry (200, 0.0f);
        float* w[1] { wet.data() };
        const float* d[1] { dry.data() };
        const auto span = fadeSpan (fade, true, 200);
        crossfade (w, d, 1, span, 200);
        gains.insert (gains.end(), wet.begin(), wet.end());
    }
    for (std::size_t i = 1; i < gains.size(); ++i)
    {
        EXPECT_GE (gains[i], gains[i - 1]);
        EXPECT_LE (gains[i] - gains[i - 1], 1.0f / 720.0f + 1e-6f);
    }
    EXPECT_FLOAT_EQ (gains.front(), 0.0f);
    EXPECT_FLOAT_EQ (gains.back(), 1.0f);
}
