#pragma once

namespace meridian::dsp
{
/** What a stage is prepared for: the rate, the largest block it will be given and the
    channel count. Each stage clamps or rejects values it cannot use, as its prepare says. */
struct StageSpec
{
    double sampleRate = 48000.0;
    int maxBlockSize = 0;
    int numChannels = 0;

    /** A rate from lowestHz to highestHz (a NaN rate fails) and a block of at least one sample. */
    [[nodiscard]] constexpr bool runsAt (double lowestHz, double highestHz) const noexcept
    {
        return maxBlockSize > 0 && sampleRate >= lowestHz && sampleRate <= highestHz;
    }

    /** runsAt, with one to mostChannels channels. */
    [[nodiscard]] constexpr bool isUsable (double lowestHz, double highestHz, int mostChannels) const noexcept
    {
        return numChannels >= 1 && numChannels <= mostChannels && runsAt (lowestHz, highestHz);
    }
};
} // namespace meridian::dsp
