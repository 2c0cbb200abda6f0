#pragma once

#include "dsp/effects/drive/detail/DiodeVoltages.h"
#include "dsp/effects/plumbing/PolyphaseOversampler.h"
#include "dsp/effects/plumbing/StageSpec.h"

#include <array>

namespace meridian::dsp
{
/** Overdrive pedal modelled as a circuit: a non-inverting op-amp stage with a gain
    resistance, a feedback capacitor and antiparallel silicon diodes (a `DiodePair` solved
    each oversampled sample), then voicing, tone shelf, final low-pass, level with
    loudness compensation and a soft clipper. One channel (the first one given); audio
    thread for process. */
class driveModule
{
public:
    driveModule() noexcept = default;

    void prepare (const StageSpec& spec);
    void setTargets (float gain, float tone, float volumeDb) noexcept;
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    void reset() noexcept;

    [[nodiscard]] bool isReady() const noexcept { return ready; }
    [[nodiscard]] int oversamplingFactor() const noexcept { return factor; }
    [[nodiscard]] double feedbackResistanceOhms() const noexcept { return feedbackResistance; }
    [[nodiscard]] float currentGain() const noexcept { return gain; }

    int requestedFactor = 0; // 0: chosen from the rate

private:
    struct Section
    {
        double g = 0.0, s = 0.0;
        double lowpass (double x) noexcept
        {
            const double v = (x - s) * g;
            const double y = s + v;
            s = y + v;
            return y;
        }
    };

    void design() noexcept;
    [[nodiscard]] double levelFor() const noexcept;
    void clearState() noexcept;
    [[nodiscard]] std::array<Section*, 7> sections() noexcept
    {
        return { &inputSection, &feedbackSection, &dcSection, &voicingSection, &shelfSection, &toneSection, &finalSection };
    }

    double sampleRate = 48000.0;
    int factor = 8;
    bool ready = false, initialised = false, designedOnce = false;
    polyphaseOversampler oversampler;
    float base[2][64] {};
    float high[2][512] {};
    struct SubBlockSolve // per oversampled sample of a sub-block
    {
        double currents[512], resistances[512], voltages[512];
    } solve {};
    detail::DiodeVoltageKernel solveVoltages = &detail::diodeVoltagesPlain;
    float gain = 5.0f, gainTarget = 5.0f, tone = 5.0f, toneTarget = 5.0f, volume = 0.0f, volumeTarget = 0.0f;
    double smoothedVolumeDb = 0.0;
    float knobStep = 32000.0f / 48000.0f;
    double volumeCoefficient = 0.0;
    Section inputSection, feedbackSection, dcSection, voicingSection, shelfSection, toneSection, finalSection;
    double shelfFactor = 0.0, toneGain = 1.0;
    bool toneActive = false, finalActive = true;
    double feedbackResistance = 0.0, previousFeedbackResistance = 0.0;
    double level = 1.0, previousLevel = 1.0;
};
} // namespace meridian::dsp
