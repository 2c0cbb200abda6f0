// Arbitrary bytes as a demo loop file: the decoder, then a hand-over and playback at an
// output rate that differs from the file's.
#include "processor/DemoLoopPlayer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    const auto fault = meridian::DemoLoopPlayer::decode (std::make_unique<juce::MemoryInputStream> (data, size, false), samples, rate);
    if (fault.isNotEmpty())
    {
        if (samples.getNumSamples() != 0)
            std::abort();
        return 0;
    }
    if (samples.getNumSamples() <= 0 || samples.getNumChannels() <= 0 || rate < 0.0)
        std::abort();

    meridian::DemoLoopPlayer player;
    player.prepare (44100.0);
    player.install (std::move (samples), rate);
    player.setPlaying (true);
    juce::AudioBuffer<float> view (2, 256);
    for (int block = 0; block < 4; ++block)
    {
        if (! player.render (view, 2))
            std::abort();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < view.getNumSamples(); ++i)
                if (! std::isfinite (view.getSample (c, i)))
                    std::abort();
    }
    return 0;
}
