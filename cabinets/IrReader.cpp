/*
 * Brings response bytes from disk to checked samples. readFileWithin loads a file under a size
 * limit, openIrReaderOrThrow or its null-returning twin opens the bytes, and readIrFirstChannel
 * decodes them. The reader works on the caller's memory, so the block must stay alive and
 * unchanged until decoding is done.
 */
#include "cabinets/IrReader.h"

#include "resources/BoundedFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
    // The limit is clamped before the cast, since a value above the signed 64-bit maximum would
    // turn negative.
    const auto cap = static_cast<std::int64_t> (std::min<std::uint64_t> (limit, static_cast<std::uint64_t> (std::numeric_limits<std::int64_t>::max())));
    auto read = BoundedFile::read (file, cap);
    if (! read.isRead())
        return false;
    bytes = std::move (read.bytes);
    return true;
}

std::vector<float> readIrFirstChannel (juce::AudioFormatReader& reader)
{
    const auto frames = static_cast<int> (reader.lengthInSamples);
    // A negative length counts as zero, so it gives an empty vector and not a huge allocation.
    std::vector<float> samples (static_cast<std::size_t> (std::max (frames, 0)), 0.0f);
    if (frames <= 0)
        return samples;
    // One destination pointer is passed, so further channels of a stereo or wider file are left
    // out.
    float* channels[1] { samples.data() };
    if (! reader.read (channels, 1, 0, frames))
        throw IrFileError ("the audio could not be read");
    for (const float sample : samples)
    {
        // This test comes first because NaN compares false with everything and would slip through
        // the size test below.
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
