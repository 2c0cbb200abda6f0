#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vesper::test
{
/** How a test response file is encoded. */
struct IrFileShape
{
    double rate = 48000.0;
    int channels = 1;
    int bits = 24;
    bool floating = false;
    bool extensible = false;      // WAV: WAVE_FORMAT_EXTENSIBLE format chunk
    std::string aifcKind;         // AIFF: empty for plain AIFF, else "NONE", "sowt", "fl32" (AIFC)
    std::size_t junkBytes = 0;    // a JUNK (WAV) / APPL (AIFF) chunk of this size before the audio
};

/** Samples per channel, interleaved into the file by channel. */
using IrChannels = std::vector<std::vector<float>>;

/** A complete WAV image of the given channels. */
juce::MemoryBlock makeWav (const IrChannels& channels, const IrFileShape& shape);

/** A complete AIFF or AIFC image of the given channels. */
juce::MemoryBlock makeAiff (const IrChannels& channels, const IrFileShape& shape);

/** A decaying noise burst of `frames` samples (deterministic for a seed), peak below 1. */
std::vector<float> decayingNoise (std::size_t frames, unsigned seed);
} // namespace vesper::test
