#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vesper::test::effects
{
using Signal = std::vector<float>;

Signal sine (double hz, double sampleRate, int numSamples, float amplitude = 1.0f, double phase = 0.0);
Signal square (double hz, double sampleRate, int numSamples, float amplitude = 1.0f);
Signal whiteNoise (int numSamples, float amplitude, std::uint32_t seed = 1234);
Signal impulse (int numSamples, int at = 0, float amplitude = 1.0f);
Signal constant (int numSamples, float value);

/** A plucked-string note (Karplus-Strong) with a fixed seed. */
Signal pluckedString (double hz, double sampleRate, int numSamples, float amplitude = 0.5f, std::uint32_t seed = 7);

[[nodiscard]] double rms (const float* data, int numSamples);
[[nodiscard]] double rms (const Signal& s, int start = 0, int end = -1);
[[nodiscard]] double peak (const Signal& s, int start = 0, int end = -1);
[[nodiscard]] double toDb (double gain);
[[nodiscard]] bool allFinite (const Signal& s);

/** Magnitude of the signal's component at hz (single-bin DFT, Hann window). */
[[nodiscard]] double toneMagnitude (const Signal& s, double hz, double sampleRate, int start = 0, int end = -1);

/** Runs a mono block function over a signal in blocks of blockSize. */
void inBlocks (Signal& s, int blockSize, const std::function<void (float*, int)>& block);

/** Frequency estimate from positive-going zero crossings between start and end. */
[[nodiscard]] double zeroCrossingHz (const Signal& s, double sampleRate, int start, int end);

/** Dominant period (by normalised autocorrelation) between minHz and maxHz. */
[[nodiscard]] double autocorrelationHz (const Signal& s, double sampleRate, int start, int end, double minHz, double maxHz);

struct WavClip
{
    Signal samples;
    double sampleRate = 0.0;
};

/** Reads channel 0 of a WAV file; empty when unreadable. */
WavClip readWav (const juce::File& file);
} // namespace vesper::test::effects
