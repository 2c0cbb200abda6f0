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
};
} // namespace meridian::dsp
