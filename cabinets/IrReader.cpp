#include "cabinets/IrReader.h"

#include <algorithm>
#include <cmath>

namespace meridian
{
namespace
{
    constexpr float largestSample = 1.0e6f; // 120 dB over full scale
} // namespace

std::unique_ptr<juce::AudioFormatReader> openIrReaderOrThrow (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        throw IrFileError ("empty file", AudioFileError::Fault::notWavOrAiff);
    return CheckedAudioReader::openOrThrow (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                            CheckedAudioReader::impulseResponse());
}

std::unique_ptr<juce::AudioFormatReader> openIrReader (const void* data, std::size_t size)
{
    try
    {
        return openIrReaderOrThrow (data, size);
    }
    catch (const IrFileError&)
    {
        return nullptr;
    }
}

bool readFileWithin (const juce::File& file, std::size_t limit, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (limit))
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    const auto read = in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit + 1));
    if (read > limit || in.getStatus().failed())
    {
        bytes.reset();
        return false;
    }
    return true;
}

std::vector<float> readIrFirstChannel (juce::AudioFormatReader& reader)
{
    const auto frames = static_cast<int> (reader.lengthInSamples);
    std::vector<float> samples (static_cast<std::size_t> (std::max (frames, 0)), 0.0f);
    if (frames <= 0)
        return samples;
    float* channels[1] { samples.data() };
    if (! reader.read (channels, 1, 0, frames))
        throw IrFileError ("the audio could not be read");
    for (const float sample : samples)
    {
        if (! std::isfinite (sample))
            throw IrFileError ("a sample that is not finite");
        // Float files can hold any value; one this far past full scale would overflow the
        // filters and the convolution.
        if (std::abs (sample) > largestSample)
            throw IrFileError ("a sample far beyond full scale");
    }
    return samples;
}
} // namespace meridian
