/*
 * Wraps several complete mono models with rising size limits and runs one of them at a time. The
 * constructor checks the list and leaves the last model active; choosing a size then moves the
 * active index, through which processing, reset and prewarm reach a model. Inactive models are not
 * reset along with the container, so a switch resets the new one before it runs.
 */
#include "capture/nam/ContainerModel.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quillmark::nam::container
{
ContainerModel::ContainerModel (std::vector<Submodel> submodels, double expectedSampleRate)
    : DSP (1, 1, expectedSampleRate), models (std::move (submodels))
{
    if (models.empty())
        throw std::runtime_error ("SlimmableContainer: 'submodels' must be a non-empty array");
    for (size_t i = 0; i < models.size(); ++i)
    {
        const auto& m = models[i];
        if (m.model == nullptr)
            throw std::runtime_error ("ContainerModel: submodel " + std::to_string (i) + " is missing");
        if (! std::isfinite (m.maxValue))
            throw std::runtime_error ("ContainerModel: max_value must be finite");
        // Equal limits are refused too: with two submodels at 0.5 before a last one at 1.0, the
        // second could never be chosen.
        if (i > 0 && ! (m.maxValue > models[i - 1].maxValue))
            throw std::runtime_error ("ContainerModel: submodels must be sorted by ascending max_value");
        if (m.model->NumInputChannels() != 1 || m.model->NumOutputChannels() != 1)
            throw std::runtime_error ("ContainerModel: submodels must have one input and one output channel");
        const double rate = m.model->GetExpectedSampleRate();
        if (rate != expectedSampleRate && rate != -1.0 && expectedSampleRate != -1.0)
            throw std::runtime_error ("ContainerModel: submodel sample rate mismatch (expected " + std::to_string (expectedSampleRate)
                                      + ", got " + std::to_string (rate) + ")");
    }
    if (models.back().maxValue < 1.0)
        throw std::runtime_error ("ContainerModel: last submodel max_value must be >= 1.0");
    active = (int) models.size() - 1;
}

void ContainerModel::SetSlimmableSize (double size)
{
    int chosen = (int) models.size() - 1;
    // A limit itself is excluded: with limits 0.3, 0.6 and 1.0, size 0.29 picks index 0 and size
    // 0.3 picks index 1. Size 1.0 is below no limit and keeps the last index.
    for (size_t i = 0; i < models.size(); ++i)
        if (size < models[i].maxValue)
        {
            chosen = (int) i;
            break;
        }
    if (chosen == active)
        return;
    models[(size_t) chosen].model->Reset (wasReset ? resetRate : GetExpectedSampleRate(), GetMaxBufferSize());
    active = chosen;
}

std::vector<double> ContainerModel::breakpoints() const
{
    std::vector<double> points;
    for (size_t i = 0; i + 1 < models.size(); ++i)
        points.push_back (models[i].maxValue);
    return points;
}

void ContainerModel::Reset (double sampleRate, int maxBufferSize)
{
    resetRate = sampleRate;
    // Sets just the container's own block limit, by which process cuts long blocks, since
    // resizeState is empty here. DSP::Reset is not called, so prewarming happens once, inside the
    // active model's Reset.
    SetMaxBufferSize (maxBufferSize);
    activeModel().Reset (sampleRate, maxBufferSize);
    wasReset = true;
}

void ContainerModel::prewarm() { activeModel().prewarm(); }

int ContainerModel::GetPrewarmSamples() const { return models[(size_t) active].model->GetPrewarmSamples(); }

void ContainerModel::SetPrewarmOnReset (bool shouldPrewarm)
{
    DSP::SetPrewarmOnReset (shouldPrewarm);
    // Inactive models get the flag as well, because SetSlimmableSize may reset them later.
    for (auto& m : models)
        m.model->SetPrewarmOnReset (shouldPrewarm);
}

void ContainerModel::processBlock (const float* const* input, float* const* output, int n) noexcept
{
    activeModel().process (input, output, n);
}
} // namespace quillmark::nam::container
