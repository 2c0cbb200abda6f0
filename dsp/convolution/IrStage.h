#pragma once

#include "dsp/convolution/PartitionedConvolver.h"

#include <cstdint>
#include <span>
#include <vector>

namespace meridian::dsp
{
/** Binds one PartitionedConvolver to the response it should play. The message thread gives
    a mono response at any rate; the stage resamples it to its own rate, sets its level,
    keeps a copy and installs it as soon as the convolver is idle, which starts the
    crossfade on the audio thread. A response set during a hand-over waits (only the last
    of several is kept) and a later tryInstall installs it. Message thread only. */
class IrStage
{
public:
    static constexpr double cabinetIrSeconds = 5.0;
    static constexpr double rigIrSeconds = 0.1;
    static constexpr double crossfadeSeconds = 0.05;
    static constexpr double maxSampleRate = 3000000.0;

    /** min (ceil (seconds x rate), 16,777,216) samples. */
    [[nodiscard]] static int maxIrLengthFor (double seconds, double sampleRate) noexcept;

    /** The owner's prepare (audio stopped): records rate, channels and block, clears
        normalisation, prepares the convolver for maxIrLength samples with a 50 ms crossfade
        and forgets the stored response; the output is silent until a response is set.
        False (not ready) for a rate outside 0 < rate <= 3 MHz or a refused convolver. */
    bool prepare (double rate, int numChannels, int largestBlock, int maxIrLength);

    /** Stores a mono response of `length` samples recorded at `rate` and tries to install
        it. A null or empty response, or one whose resampling yields nothing, changes
        nothing. */
    void setImpulse (const float* samples, int length, double rate);

    /** Installs the pending response when the convolver is idle. True when nothing is
        pending any more; false while not ready, while a hand-over runs, or when the stored
        response lacks a channel a path needs (it stays pending). */
    bool tryInstall();

    [[nodiscard]] bool ready() const noexcept { return isReady; }
    [[nodiscard]] bool pending() const noexcept { return isPending; }
    [[nodiscard]] double sampleRate() const noexcept { return rate; }
    [[nodiscard]] int channels() const noexcept { return channelCount; }
    [[nodiscard]] int maxBlock() const noexcept { return largestBlock; }
    [[nodiscard]] bool normalises() const noexcept { return normalise; }
    /** The stored response after resampling and gain. */
    [[nodiscard]] std::span<const float> storedResponse() const noexcept;

    /** The convolver the audio thread runs (processBlock only while ready()). */
    [[nodiscard]] PartitionedConvolver& convolver() noexcept { return engine; }
    [[nodiscard]] const PartitionedConvolver& convolver() const noexcept { return engine; }

    /** Gain that brings the low-pass-weighted mean power of a response's first second to 1,
        within +-30 dB; 1 for a near-silent response. */
    [[nodiscard]] static float loudnessGain (const std::vector<std::vector<float>>& channels, double sampleRate);

private:
    double rate = 48000.0;
    std::int32_t channelCount = 2;
    std::int32_t largestBlock = 2;
    bool normalise = true;
    bool isReady = false;
    PartitionedConvolver engine;
    std::vector<std::vector<float>> irChannels;
    std::int32_t irChannelCount = 0;
    std::int32_t irLength = 0;
    bool isPending = false;
};
} // namespace meridian::dsp
