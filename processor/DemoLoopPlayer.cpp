#include "processor/DemoLoopPlayer.h"

#include "cabinets/AudioChunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace meridian
{
namespace
{
/** The largest channel count any format chunk of a WAV or AIFF file declares, read before the
    framework's reader sees the file: that reader builds a channel layout from the count (from
    the last such chunk) and misbehaves on absurd ones. 0 for another kind of file. Walks the
    chunk headers through the stream, skipping bodies, so a file of any length costs little. */
std::uint32_t declaredChannels (juce::InputStream& stream)
{
    std::uint8_t header[12] {};
    if (stream.read (header, 12) != 12)
        return 0;
    const auto container = chunkContainerOf (header, 12);
    if (container == ChunkContainer::none)
        return 0;
    const bool wave = container == ChunkContainer::riffWave;
    std::uint32_t most = 0;
    for (int count = 0; count < 100000; ++count)
    {
        std::uint8_t chunk[8] {};
        const auto start = stream.getPosition();
        if (stream.read (chunk, 8) != 8)
            break;
        const std::uint32_t length = wave ? readLittle32 (chunk + 4) : readBig32 (chunk + 4);
        if (std::memcmp (chunk, wave ? "fmt " : "COMM", 4) == 0)
        {
            // WAV: tag, channels, rate, bytes per second, block size, bits; AIFF: channels,
            // frames, bits. A sample size the reader cannot copy makes it assert for every block.
            std::uint8_t format[16] {};
            if (length < 16 || stream.read (format, 16) != 16)
                return 0;
            const std::uint32_t channels = wave ? readLittle16 (format + 2) : readBig16 (format);
            const std::uint32_t bits = wave ? readLittle16 (format + 14) : readBig16 (format + 6);
            if (channels == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return 0;
            most = std::max (most, channels);
        }
        if (! stream.setPosition (start + 8 + static_cast<juce::int64> (length) + (length & 1u)))
            break;
    }
    return most;
}
} // namespace

juce::String DemoLoopPlayer::decode (std::unique_ptr<juce::InputStream> stream, juce::AudioBuffer<float>& samples, double& rate)
{
    samples.setSize (0, 0);
    rate = 0.0;
    if (stream == nullptr)
        return "the file could not be opened";
    const auto channelsDeclared = declaredChannels (*stream);
    if (channelsDeclared == 0)
        return "not an audio file this program reads (a WAV or AIFF file)";
    if (channelsDeclared > static_cast<std::uint32_t> (maxChannels))
        return "the loop has " + juce::String (channelsDeclared) + " channels (at most " + juce::String (maxChannels) + ")";
    if (! stream->setPosition (0))
        return "the file could not be read";
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return "not an audio file this program reads";
    const auto length = reader->lengthInSamples;
    const auto channels = static_cast<int> (reader->numChannels);
    if (length <= 0 || channels <= 0)
        return "the file holds no audio";
    if (channels > maxChannels || length > maxSamples / channels)
        return "the loop is too long (at most " + juce::String (maxSamples) + " samples in all)";

    juce::AudioBuffer<float> decoded (channels, static_cast<int> (length));
    if (! reader->read (&decoded, 0, static_cast<int> (length), 0, true, true))
        return "the audio could not be read";
    for (int c = 0; c < channels; ++c)
    {
        auto* data = decoded.getWritePointer (c);
        for (int i = 0; i < decoded.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
    samples = std::move (decoded);
    rate = reader->sampleRate > 0.0 && std::isfinite (reader->sampleRate) ? reader->sampleRate : 0.0;
    return {};
}

juce::String DemoLoopPlayer::load (const juce::File& file, double fallbackRate)
{
    if (! file.existsAsFile())
        return file.getFullPathName() + ": no such file";
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    if (const auto fault = decode (file.createInputStream(), samples, rate); fault.isNotEmpty())
        return file.getFullPathName() + ": " + fault;
    install (std::move (samples), rate > 0.0 ? rate : fallbackRate);
    return {};
}

void DemoLoopPlayer::install (juce::AudioBuffer<float>&& samples, double rate)
{
    {
        const juce::SpinLock::ScopedLockType hold (lock);
        std::swap (loop, samples);
        loopRate = rate;
        pos = 0.0;
    }
    samples.setSize (0, 0); // the old loop goes here, outside the lock
}

void DemoLoopPlayer::prepare (double outputRate)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    outRate = outputRate;
    pos = 0.0;
}

void DemoLoopPlayer::setPlaying (bool shouldPlay)
{
    if (! playing.exchange (shouldPlay) || shouldPlay)
        return;
    rewind();
}

bool DemoLoopPlayer::hasLoop() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return loop.getNumSamples() > 0;
}

double DemoLoopPlayer::position() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return pos;
}

void DemoLoopPlayer::rewind()
{
    const juce::SpinLock::ScopedLockType hold (lock);
    pos = 0.0;
}

bool DemoLoopPlayer::render (juce::AudioBuffer<float>& view, int inputChannels) noexcept
{
    if (! playing.load (std::memory_order_relaxed))
        return false;
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked())
        return false;
    const int length = loop.getNumSamples();
    const int loopChannels = loop.getNumChannels();
    if (length <= 0 || loopChannels <= 0)
        return false;

    const int channels = std::min (inputChannels, view.getNumChannels());
    const double step = loopRate > 0.0 && outRate > 0.0 ? loopRate / outRate : 1.0;
    for (int i = 0; i < view.getNumSamples(); ++i)
    {
        const int index = static_cast<int> (pos) % length;
        for (int c = 0; c < channels; ++c)
            view.setSample (c, i, loop.getSample (std::min (c, loopChannels - 1), index));
        pos += step;
        if (pos >= length)
            pos = std::fmod (pos, static_cast<double> (length));
    }
    return true;
}
} // namespace meridian
