// Real-time factor of AmpProcessor::processBlock: processing time / audio time, on 10 s of a
// guitar-like signal at 48 kHz, for several block sizes; then the capture stage with one
// standard WaveNet capture at 48 kHz and at 44.1 kHz host rate (resampled both ways).
//   processor_bench [CAPTURE.nam]
// The last line is the processor's 64-sample figure.
#include "capture/stage/NamStage.h"
#include "processor/AmpProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int seconds = 10;

juce::AudioBuffer<float> testSignal()
{
    const int n = static_cast<int> (rate) * seconds;
    juce::AudioBuffer<float> signal (2, n);
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float envelope = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        if (i % 24000 == 0)
            envelope = 0.6f; // a pluck every half second
        envelope *= 0.99993f;
        const double t = i / rate;
        const float s = envelope * static_cast<float> (std::sin (2 * M_PI * 110.0 * t) + 0.5 * std::sin (2 * M_PI * 220.7 * t)
                                                       + 0.25 * std::sin (2 * M_PI * 331.9 * t))
                        + 0.001f * noise (rng);
        signal.setSample (0, i, s);
        signal.setSample (1, i, s);
    }
    return signal;
}

struct Figures
{
    double realTimeFactor;
    double medianBlockUs;
    double worstBlockUs;
};

/** The capture stage alone, mono, on the first channel of the signal resampled by repetition. */
double captureStageFactor (const juce::File& capture, double hostRate, int block)
{
    juce::MemoryBlock data;
    if (! capture.loadFileAsData (data))
        return -1.0;
    const auto* begin = static_cast<const std::byte*> (data.getData());
    const auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + data.getSize());
    quillmark::nam::NamStage stage;
    (void) stage.prepare (hostRate, block, 1);
    if (! stage.install (quillmark::nam::NamStage::prepareModel (bytes, hostRate, block, 0.0f, 1,
                                                                 quillmark::nam::NamStage::Warm::full)))
        return -1.0;

    const auto signal = testSignal();
    std::vector<float> work (static_cast<std::size_t> (block));
    const int total = static_cast<int> (hostRate) * seconds;
    const auto t0 = std::chrono::steady_clock::now();
    for (int start = 0; start + block <= total; start += block)
    {
        for (int i = 0; i < block; ++i)
            work[static_cast<std::size_t> (i)] = signal.getSample (0, (start + i) % signal.getNumSamples());
        float* channel = work.data();
        (void) stage.process (&channel, 1, block, true);
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    std::printf ("capture stage at %.1f kHz host rate, %d-sample blocks: latency %d samples, real-time factor %.4f\n",
                 hostRate / 1000.0, block, stage.latencySamples(), elapsed / seconds);
    return elapsed / seconds;
}

Figures run (const juce::AudioBuffer<float>& signal, int block)
{
    meridian::AmpProcessor processor (meridian::vesperProduct());
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<double> times;
    times.reserve (static_cast<std::size_t> (signal.getNumSamples() / block + 1));

    auto pass = [&] (bool record)
    {
        double total = 0.0;
        for (int start = 0; start + block <= signal.getNumSamples(); start += block)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal, c, start, block);
            const auto t0 = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            const double dt = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            total += dt;
            if (record)
                times.push_back (dt);
        }
        return total;
    };
    pass (false); // warm up
    const double total = pass (true);
    std::sort (times.begin(), times.end());
    return { total / seconds, times[times.size() / 2] * 1e6, times.back() * 1e6 };
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File capture = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                        : juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/capture/wavenet_a1_standard.nam");
    const auto signal = testSignal();
    std::printf ("processor_bench: AmpProcessor::processBlock, %d s at %.0f Hz, stereo, default patch\n", seconds, rate);
    std::printf ("%8s %14s %14s %14s\n", "block", "real-time", "median us", "worst us");
    double at64 = 0.0;
    for (int block : { 16, 32, 64, 128, 256, 512, 1024 })
    {
        const auto f = run (signal, block);
        std::printf ("%8d %14.6f %14.2f %14.2f\n", block, f.realTimeFactor, f.medianBlockUs, f.worstBlockUs);
        if (block == 64)
            at64 = f.realTimeFactor;
    }
    if (capture.existsAsFile())
    {
        std::printf ("capture %s\n", capture.getFullPathName().toRawUTF8());
        for (double hostRate : { 48000.0, 44100.0 })
            (void) captureStageFactor (capture, hostRate, 64);
    }
    else
    {
        std::printf ("capture stage: %s not found, skipped\n", capture.getFullPathName().toRawUTF8());
    }
    std::printf ("real-time factor at 64-sample blocks: %.6f\n", at64);
    return 0;
}
