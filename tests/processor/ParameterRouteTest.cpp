#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "tests/support/CabirIrFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

using namespace meridian;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

/** One parameter set to a value in its own units. */
struct Setting
{
    const char* id;
    float value;
};

/** A unit impulse as a WAV image: a cabinet that passes the signal as it is. */
juce::MemoryBlock impulseWav()
{
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    return vesper::test::makeWav ({ impulse }, {});
}

/** The guitar edition in its default state with a cabinet that passes the signal, the settings
    changed through their parameters as a host would, fed `input` (mono, copied to both
    inputs); returns the left output. */
std::vector<float> render (const std::vector<float>& input, std::initializer_list<Setting> settings)
{
    AmpProcessor p { vesperProduct() };
    p.parameterState().state.setProperty ("cab_ir_user", p.getIrStore().add (impulseWav()), nullptr);
    p.prepareToPlay (rate, block);
    for (const auto& setting : settings)
    {
        auto* parameter = p.parameterState().getParameter (setting.id);
        EXPECT_NE (parameter, nullptr) << setting.id;
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
    p.applySettings(); // the timer's work: the cabinet takes the response
    EXPECT_FALSE (p.isCabinetMissing());

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (std::size_t start = 0; start < input.size(); start += block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, input[start + static_cast<std::size_t> (i)]);
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return out;
}

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return std::sqrt (sum / static_cast<double> (x.size()));
}

double rmsOfDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return rms (d);
}

/** Quiet noise bursts, so the limiter stays out of the way, with silence between. */
std::vector<float> bursts (int blocks)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<float> x (static_cast<std::size_t> (blocks * block), 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i)
        if ((i / 4800) % 2 == 0)
            x[i] = noise (random);
    return x;
}
} // namespace

TEST (ParameterRoute, EffectMixesScaleTheWetPartAsTheirPercentSays)
{
    const auto input = bursts (1500);
    for (const char* id : { ids::reverbMix, ids::delayMix })
    {
        SCOPED_TRACE (id);
        const auto none = render (input, { { id, 0.0f } });
        const auto fifth = render (input, { { id, 20.0f } });
        const auto full = render (input, { { id, 100.0f } });
        const double wetFull = rmsOfDifference (full, none);
        const double wetFifth = rmsOfDifference (fifth, none);
        ASSERT_GT (wetFull, 0.3 * rms (none)); // at full mix the wet part is about as loud as the rest
        EXPECT_NEAR (wetFifth / wetFull, 0.2, 0.01);
    }
}

TEST (ParameterRoute, AnEqBandLiftsItsCentreByItsGain)
{
    constexpr double centreHz = 1000.0; // away from the band's default, so its frequency must arrive too
    std::vector<float> tone (static_cast<std::size_t> (600 * block));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.02f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * centreHz * static_cast<double> (i) / rate));
    const Setting centre { ids::preampEqBandHz[0], static_cast<float> (centreHz) };
    const auto flat = render (tone, { centre });
    const auto lifted = render (tone, { centre, { ids::preampEqBandDb[0], 12.0f } });
    const std::vector<float> flatEnd (flat.end() - 24000, flat.end());
    const std::vector<float> liftedEnd (lifted.end() - 24000, lifted.end());
    const double gainDb = 20.0 * std::log10 (rms (liftedEnd) / rms (flatEnd));
    ASSERT_GT (rms (flatEnd), 0.001);
    EXPECT_NEAR (gainDb, 12.0, 0.5);
}
