#pragma once

#include "dsp/convolution/IrStage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>
#include <span>
#include <vector>

namespace meridian
{
/** The nine values that shape a cabinet response before it is convolved. */
struct CabIrShaping
{
    bool trimOn = false;
    float trimFraction = 1.0f; // share of the length kept, 0.001 … 1
    bool hpfOn = false;
    float hpfHz = 80.0f;
    int hpfSlope = 12; // dB per octave: 6, 12, 18, 24 or 48
    bool lpfOn = false;
    float lpfHz = 7000.0f;
    int lpfSlope = 12;
    bool invertPolarity = false;

    /** Equal when every float matches within a relative 2^-23 or an absolute 2^-126. */
    [[nodiscard]] bool sameAs (const CabIrShaping& other) const noexcept;
};

/** The processor's cabinet response: the raw source as installed, its cached conversion to
    the device rate, the shaping settings and the convolver the audio thread runs. Every
    field except the convolver's audio side and `newResponse` is guarded by `mutex`, which
    the audio thread never takes. */
struct CabIrSlot
{
    std::vector<float> source; // mono, at sourceRate; never changed by preparation
    double sourceRate = 48000.0;
    double deviceRate = 48000.0;
    std::vector<float> resampled; // source at deviceRate, scaled; empty = not built
    CabIrShaping shaping;
    bool bassWeighting = false;
    float durationSeconds = 0.0f;
    dsp::IrStage convolver;
    bool convolverFed = false; // a response went to the convolver since it was prepared
    std::atomic<bool> newResponse { false }; // raised when the convolver took a new response
    std::mutex mutex;
};

/** Shapes, normalises, converts and strips the slot's source and hands it to the
    convolver; raises `newResponse` when the convolver installed it at once. A silent
    response is not handed to a convolver that was never fed: it plays silence already, and
    a hand-over would hold back the next response until audio has run. The caller holds
    slot.mutex and source is not empty. Allocates; never on the audio thread. */
void prepareCabIr (CabIrSlot& slot);

/** Trim with a 4 ms fade, high-pass, low-pass and polarity of the slot's shaping, at `rate`.
    The vector may shrink. */
void shapeCabIr (const CabIrSlot& slot, std::vector<float>& samples, double rate);

/** Butterworth high-pass (highPass true) or low-pass of slope 6/12/18/24/48 dB per octave at
    `cutoffHz` (10 Hz … 0.49 x rate), run in place from zero state. */
void applyButterworth (std::span<float> samples, double rate, bool highPass, int slopeDbPerOctave, float cutoffHz);

/** Gain that brings the weighted mean power of the first second's spectrum to 1, within
    ±30 dB (0.031622775 … 31.62); 1 for an empty or near-silent response. The bass
    weighting is a 40 … 120 Hz band, the other a first-order 2 kHz low-pass. */
[[nodiscard]] float cabIrLoudnessGain (std::span<const float> samples, double rate, bool bassWeighting);

/** The source converted to the device rate and scaled by sourceRate/deviceRate, padded so
    the resampler's edges are cut off exactly; L zeros when the resampler refuses. */
[[nodiscard]] std::vector<float> resampleCabIrSource (std::span<const float> source, double sourceRate, double deviceRate);

/** What the processor's prepareToPlay does to the slot, taking its mutex: prepares the
    convolver for 5 s at `rate`, sets the bass weighting, forgets the source and its
    cache (the owner then asks for a reload) and clears `newResponse`. */
void prepareCabIrSlot (CabIrSlot& slot, double rate, int channels, int largestBlock, bool bassWeighting);

/** The shaping the parameters ask for ("cab_trim_on", "cab_trim", "cab_hpf_*", "cab_lpf_*",
    "cab_phase"); a bass edition never trims or filters. */
[[nodiscard]] CabIrShaping cabIrShapingFrom (juce::AudioProcessorValueTreeState& parameters, bool bassEdition);

/** The timer's shaping step, taking the slot's mutex: stores the shaping when it differs
    and prepares again when a source is there. True when it differed. */
bool applyCabIrShaping (CabIrSlot& slot, const CabIrShaping& shaping);

/** The timer's retry of a response the convolver could not take yet, taking the slot's
    mutex; raises `newResponse` when it went in. True when nothing waits any more. */
bool retryCabIrInstall (CabIrSlot& slot);
} // namespace meridian
