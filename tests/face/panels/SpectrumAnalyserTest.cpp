#include "face/panels/SpectrumAnalyser.h"

#include "dsp/chain/SpectrumFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using meridian::face::SpectrumAnalyser;
using meridian::face::SpectrumFrame;

constexpr double pi = 3.14159265358979323846;

void fillSine (SpectrumAnalyser& analyser, double hz, double rate, float level)
{
    for (int i = 0; i < SpectrumAnalyser::fftSize; ++i)
        analyser.input()[i] = level * static_cast<float> (std::sin (2.0 * pi * hz * i / rate));
}

/** The points of the analyser's curve in a frame. */
std::vector<juce::Point<float>> pointsOf (const SpectrumAnalyser& analyser, const SpectrumFrame& frame)
{
    meridian::face::ColumnTrace trace;
    analyser.curve (frame, trace);
    return trace.trace();
}

float hzAt (float x, float width)
{
    return static_cast<float> (std::pow (10.0, std::log10 (20.0) + 3.0 * std::clamp (x / width, 0.0f, 1.0f)));
}
} // namespace

TEST (SpectrumAnalyser, AFreshAnalyserLiesOnTheBottomEdgeAtEveryWidth)
{
    const SpectrumAnalyser analyser;
    struct Case { float width; std::size_t points; };
    for (const auto& c : { Case { 100.0f, 257 }, Case { 600.0f, 601 }, Case { 1368.0f, 901 } })
    {
        SCOPED_TRACE (c.width);
        const auto points = pointsOf (analyser, { { 10.0f, 20.0f, c.width, 180.0f }, 48000.0 });
        ASSERT_EQ (points.size(), c.points);
        for (const auto& p : points)
            ASSERT_EQ (p.y, 200.0f);
        EXPECT_EQ (points.front().x, 10.0f);
        EXPECT_FLOAT_EQ (points.back().x, 10.0f + c.width);
    }
}

TEST (SpectrumAnalyser, AFullScaleSineSettlesAtZeroDbInItsBinThenItsPeakFallsAndTheLevelRelaxes)
{
    SpectrumAnalyser analyser;
    const int bin = 43; // 1007.8 Hz at 48 kHz, on a bin centre
    fillSine (analyser, bin * 48000.0 / SpectrumAnalyser::fftSize, 48000.0, 1.0f);
    analyser.analyse();
    EXPECT_NEAR (analyser.levelDb (bin), -150.0f, 0.01f); // a quarter of the way from -200 dB
    for (int frame = 0; frame < 60; ++frame)
        analyser.analyse();
    EXPECT_NEAR (analyser.levelDb (bin), 0.0f, 0.01f);
    EXPECT_NEAR (analyser.levelDb (bin + 1), -6.02f, 0.05f); // the Hann window's neighbour
    EXPECT_LT (analyser.levelDb (bin + 4), -60.0f);

    // A 1 kHz sine between bins reads less by the window's scalloping, at most 1.5 dB.
    SpectrumAnalyser between;
    fillSine (between, 1000.0, 48000.0, 1.0f);
    for (int frame = 0; frame < 60; ++frame)
        between.analyse();
    EXPECT_GT (std::max (between.levelDb (42), between.levelDb (43)), -1.5f);

    // No frames: the peak falls 0.8 dB per update; the level holds for 15 updates, then relaxes.
    meridian::dsp::SpectrumFeed feed;
    for (int update = 1; update <= 15; ++update)
    {
        analyser.update (feed);
        ASSERT_NEAR (analyser.peakDb (bin), -0.8f * update, 0.02f) << update;
        ASSERT_NEAR (analyser.levelDb (bin), 0.0f, 0.01f) << update;
    }
    analyser.update (feed);
    EXPECT_NEAR (analyser.levelDb (bin), -10.0f, 0.01f); // 5 % of the way to -200 dB
    EXPECT_NEAR (analyser.peakDb (bin), -12.8f, 0.02f);
    analyser.update (feed);
    EXPECT_NEAR (analyser.levelDb (bin), -19.5f, 0.01f);
    EXPECT_EQ (analyser.idleUpdates(), 16);
}

TEST (SpectrumAnalyser, TakesOnlyReadySnapshotsOfItsOwnOrderAndHandsTheFlagBack)
{
    meridian::dsp::SpectrumFeed feed;
    feed.prepare ({ 48000.0, 512, 1 });
    std::vector<float> tone (512);
    double phase = 0.0;
    SpectrumAnalyser analyser;
    for (int exponent : { 14, 11 })
    {
        SCOPED_TRACE (exponent);
        while (! feed.ready.load())
        {
            for (auto& x : tone)
                x = static_cast<float> (std::sin (phase += 2.0 * pi * 43.0 / 2048.0));
            feed.push (tone.data(), 512, exponent);
        }
        analyser.update (feed);
        EXPECT_FALSE (feed.ready.load());
        EXPECT_EQ (analyser.idleUpdates(), exponent == 11 ? 0 : 1);
        EXPECT_NEAR (analyser.levelDb (43), exponent == 11 ? -150.0f : -200.0f, 0.01f);
    }
}

TEST (SpectrumAnalyser, AFlatSpectrumDrawsAsALineRising4Point5DbPerOctave)
{
    // An impulse has the same magnitude in every bin: 1/512, -54.2 dB.
    SpectrumAnalyser analyser;
    analyser.input()[1024] = 1.0f / static_cast<float> (0.5 - 0.5 * std::cos (2.0 * pi * 1024.0 / 2047.0));
    for (int frame = 0; frame < 80; ++frame)
        analyser.analyse();
    const float flatDb = 20.0f * std::log10 (1.0f / 512.0f);
    ASSERT_NEAR (analyser.peakDb (300), flatDb, 0.01f);

    const float width = 1368.0f, height = 210.0f;
    const auto points = pointsOf (analyser, { { 0.0f, 0.0f, width, height }, 48000.0 });
    ASSERT_EQ (points.size(), 901u);
    for (const auto& p : points)
    {
        const float hz = hzAt (p.x, width);
        const float expected = height * std::clamp (-(flatDb + 4.5f * std::log2 (hz / 1000.0f)) / 90.0f, 0.0f, 1.0f);
        ASSERT_NEAR (p.y, expected, 0.05f) << hz << " Hz";
    }

    // At 32 kHz everything past 16 kHz lies on the bottom edge once the last bin is passed.
    const auto low = pointsOf (analyser, { { 0.0f, 0.0f, width, height }, 32000.0 });
    int onTheEdge = 0;
    for (const auto& p : low)
        if (hzAt (p.x, width) > 16100.0f)
        {
            ++onTheEdge;
            EXPECT_EQ (p.y, height);
        }
    EXPECT_GT (onTheEdge, 10);
}

TEST (SpectrumAnalyser, WhiteNoiseFramesRiseAboutFourAndAHalfDbPerOctave)
{
    SpectrumAnalyser analyser;
    std::mt19937 random (7);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int frame = 0; frame < 200; ++frame)
    {
        for (int i = 0; i < SpectrumAnalyser::fftSize; ++i)
            analyser.input()[i] = noise (random);
        analyser.analyse();
    }
    // Mean level over an octave band in bins, then the tilt the curve adds: rising 4.5 dB per octave.
    const auto bandDb = [&] (int from)
    {
        float sum = 0.0f;
        for (int k = from; k < 2 * from; ++k)
            sum += analyser.levelDb (k);
        return sum / static_cast<float> (from);
    };
    EXPECT_NEAR (bandDb (16) - bandDb (256), 0.0f, 1.0f);
    const auto points = pointsOf (analyser, { { 0.0f, 0.0f, 900.0f, 90.0f }, 48000.0 });
    // 90 px for 90 dB: the curve over 250 Hz … 4 kHz (four octaves) climbs about 18 px.
    const auto yNear = [&] (float hz)
    {
        float total = 0.0f;
        int count = 0;
        for (const auto& p : points)
            if (std::abs (std::log2 (hzAt (p.x, 900.0f) / hz)) < 0.25f)
                total += p.y, ++count;
        return total / static_cast<float> (count);
    };
    EXPECT_NEAR (yNear (250.0f) - yNear (4000.0f), 18.0f, 4.0f);
}
