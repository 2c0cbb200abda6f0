#pragma once

#include "capture/nam/Dsp.h"

#include <memory>
#include <vector>

namespace quillmark::nam::container
{
/** One model of a container and the size value below which it is chosen. */
struct Submodel
{
    double maxValue = 1.0;
    std::unique_ptr<DSP> model;
};

/** Complete models of different sizes, one running at a time: the first whose maxValue is above
    the selected size, the last by default. process, prewarm and the prewarm length go to the active
    model; Reset resets only it. Levels are the container's own. */
class ContainerModel final : public DSP, public SlimmableModel
{
public:
    /** Throws unless the list is non-empty, sorted by ascending maxValue, ends at 1 or more, every
        model is mono and every rate matches (or either is unknown, -1). */
    ContainerModel (std::vector<Submodel> submodels, double expectedSampleRate);

    /** Resets the newly chosen model (last reset's rate, or the expected rate) when the choice changes. */
    void SetSlimmableSize (double size) override;
    [[nodiscard]] std::vector<double> breakpoints() const;
    [[nodiscard]] int activeIndex() const noexcept { return active; }
    [[nodiscard]] DSP& activeModel() noexcept { return *models[(size_t) active].model; }

    void Reset (double sampleRate, int maxBufferSize) override;
    void prewarm() override;
    [[nodiscard]] int GetPrewarmSamples() const override;
    void SetPrewarmOnReset (bool shouldPrewarm) override;

protected:
    void resizeState (int) override {}
    void processBlock (const float* const* input, float* const* output, int numFrames) noexcept override;

private:
    std::vector<Submodel> models;
    int active = 0;
    bool wasReset = false;
};
} // namespace quillmark::nam::container
