#pragma once

// Signals and a real-time rig for the tuner's tests and bench (header-only, so the bench can
// include it too).

#include "dsp/tuner/NeedleTracker.h"
#include "dsp/tuner/StrobeTracker.h"
#include "dsp/tuner/TunerFeed.h"
#include "dsp/tuner/TunerUpdate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace vesper::test
{
/** Open strings of a guitar in standard tuning: MIDI notes and names. */
struct GuitarString
{
    const char* name;
    int midiNote;
};
inline constexpr GuitarString standardTuning[] { { "E2", 40 }, { "A2", 45 }, { "D3", 50 },
                                                 { "G3", 55 }, { "B3", 59 }, { "E4", 64 } };

inline double noteHz (double midiNote, double referenceHz = 440.0)
{
    return referenceHz * std::pow (2.0, (midiNote - 69.0) / 12.0);
}

inline double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

/** Silence (with a faint noise floor at about -90 dBFS) until attackSeconds, then a sine. */
inline std::vector<float> pureTone (double hz, double rate, double seconds, double amplitude, double attackSeconds,
                                    std::uint32_t seed = 1)
{
    std::vector<float> out (static_cast<std::size_t> (seconds * rate));
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-3.0e-5f, 3.0e-5f);
    const auto attack = static_cast<std::size_t> (attackSeconds * rate);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        out[i] = noise (random);
        if (i >= attack)
            out[i] += static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i - attack) / rate));
    }
    return out;
}

/** A synthesised plucked string: stiff-string (inharmonic) partials f_k = k f0 sqrt (1 + B k^2),
    the second partial stronger than the fundamental, higher partials decaying faster, and a
    short noise burst at the pluck. Peak about -6 dBFS; silence before attackSeconds. */
inline std::vector<float> pluckedString (double f0, double rate, double seconds, double attackSeconds,
                                         std::uint32_t seed = 7, double inharmonicity = 8.0e-5)
{
    std::vector<double> sum (static_cast<std::size_t> (seconds * rate), 0.0);
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> phase (0.0, 2.0 * std::numbers::pi);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    const auto attack = static_cast<std::size_t> (attackSeconds * rate);

    for (int k = 1; k <= 24; ++k)
    {
        const double fk = k * f0 * std::sqrt (1.0 + inharmonicity * k * k);
        if (fk > 0.45 * rate)
            break;
        const double amplitude = k == 1 ? 0.55 : k == 2 ? 1.0 : 0.9 / std::pow (k - 1.0, 1.3);
        const double decaySeconds = 2.5 / (1.0 + 0.5 * (k - 1));
        const double start = phase (random);
        for (std::size_t i = attack; i < sum.size(); ++i)
        {
            const double t = static_cast<double> (i - attack) / rate;
            sum[i] += amplitude * std::exp (-t / decaySeconds) * std::sin (2.0 * std::numbers::pi * fk * t + start);
        }
    }
    const auto burst = static_cast<std::size_t> (0.004 * rate);
    for (std::size_t i = attack; i < std::min (sum.size(), attack + burst); ++i)
        sum[i] += 0.3 * noise (random) * (1.0 - static_cast<double> (i - attack) / static_cast<double> (burst));

    double peak = 1.0e-9;
    for (const double x : sum)
        peak = std::max (peak, std::fabs (x));
    std::vector<float> out (sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        out[i] = static_cast<float> (0.5 * sum[i] / peak + 3.0e-5 * noise (random));
    return out;
}

/** Channel 0 of an audio file, with its rate; empty when it cannot be read. */
struct MonoAudio
{
    std::vector<float> samples;
    double rate = 0.0;
};

inline MonoAudio loadMono (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    MonoAudio audio;
    audio.rate = reader->sampleRate;
    audio.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    return audio;
}

/** Feed, needle and strobe driven as the processor drives them: blocks pushed as the audio
    thread would, and a tuner tick every thirtieth of a second of signal time with an editor
    open and the tuner on. */
class TunerRig
{
public:
    explicit TunerRig (double rate, int blockSize = 64)
        : feed (std::make_unique<meridian::TunerFeed>()),
          needle (std::make_unique<meridian::NeedleTracker>()),
          strobe (std::make_unique<meridian::StrobeTracker>()),
          blockLength (blockSize)
    {
        tick.sampleRate = rate;
        tick.isEditorOpen = true;
    }

    /** Pushes samples without ticking: input the audio thread wrote before the tuner looked. */
    void prefill (const float* samples, std::size_t count)
    {
        feed->push (samples, static_cast<int> (count));
    }

    /** seconds: signal time of the tick, from the start of all signals run so far. */
    using TickCallback = std::function<void (double seconds)>;

    void run (const std::vector<float>& signal, const TickCallback& onTick = {})
    {
        const double rate = tick.sampleRate;
        for (std::size_t start = 0; start < signal.size(); start += static_cast<std::size_t> (blockLength))
        {
            const auto n = std::min<std::size_t> (static_cast<std::size_t> (blockLength), signal.size() - start);
            feed->push (signal.data() + start, static_cast<int> (n));
            pushed += n;
            while (static_cast<double> (pushed) >= std::round (static_cast<double> (ticks) * rate / 30.0))
            {
                const double seconds = static_cast<double> (ticks) / 30.0;
                tick.nowMs = startMs + static_cast<std::uint32_t> (std::lround (seconds * 1000.0));
                meridian::updateTuner (tick, *feed, *needle, *strobe);
                ++ticks;
                if (onTick)
                    onTick (seconds);
            }
        }
    }

    std::unique_ptr<meridian::TunerFeed> feed;
    std::unique_ptr<meridian::NeedleTracker> needle;
    std::unique_ptr<meridian::StrobeTracker> strobe;
    meridian::TunerTick tick;

private:
    int blockLength;
    std::size_t pushed = 0;
    std::uint64_t ticks = 0;
    std::uint32_t startMs = 100000;
};
} // namespace vesper::test
