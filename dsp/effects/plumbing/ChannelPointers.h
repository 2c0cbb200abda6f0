#pragma once

namespace meridian::dsp
{
/** True when the first numChannels channel pointers are all set; no channels need no array. */
[[nodiscard]] inline bool hasChannelPointers (float* const* channelData, int numChannels) noexcept
{
    if (numChannels > 0 && channelData == nullptr)
        return false;
    for (int c = 0; c < numChannels; ++c)
        if (channelData[c] == nullptr)
            return false;
    return true;
}
} // namespace meridian::dsp
