/*
 * Decodes a loop file into memory and plays it over the input, repeating it at a speed that fits
 * the output rate. Loading and decoding work on local buffers, and the finished loop is swapped in
 * under a spin lock that also guards the rates and the position. The audio thread merely tries
 * that lock and skips the loop for a block when it is taken. The playing flag is a separate
 * atomic.
 */
#include "processor/DemoLoopPlayer.h"

#include "cabinets/CheckedAudioReader.h"
#include "resources/BoundedFile.h"

#include <algorithm>
#include <cmath>

namespace meridian
{
// Returns an empty string on success and otherwise the reason. The outputs are cleared first, so a
// failure leaves no samples and a rate of 0.
juce::String DemoLoopPlayer::decode (std::unique_ptr<juce::InputStream> stream, juce::AudioBuffer<float>& samples, double& rate)
{
    samples.setSize (0, 0);
    rate = 0.0;
    if (stream == nullptr)
        return "the file could not be opened";
    std::unique_ptr<juce::AudioFormatReader> reader;
    try
    {
        reader = CheckedAudioReader::openOrThrow (std::move (stream), CheckedAudioReader::recording (static_cast<std::uint32_t> (maxChannels)));
    }
    catch (const AudioFileError& error)
    {
        switch (error.fault)
        {
            case AudioFileError::Fault::notWavOrAiff:
            case AudioFileError::Fault::unsupportedShape: return "not an audio file this program reads (a WAV or AIFF file)";
            case AudioFileError::Fault::tooManyChannels:
                return "the loop has " + juce::String (error.channels) + " channels (at most " + juce::String (maxChannels) + ")";
            case AudioFileError::Fault::noAudio: return "the file holds no audio";
            // Leaves the switch for the general message below, which adds the reader's own text.
            case AudioFileError::Fault::damaged: break;
        }
        return "not an audio file this program reads: " + juce::String (error.what());
    }
    const auto length = reader->lengthInSamples;
    const auto channels = static_cast<int> (reader->numChannels);
    if (length <= 0 || channels <= 0)
        return "the file holds no audio";
    // The limit covers all channels together, so a stereo loop may have half the frames of a mono
    // one. Dividing the limit avoids a product that could overflow.
    if (channels > maxChannels || length > maxSamples / channels)
        return "the loop is too long (at most " + juce::String (maxSamples) + " samples in all)";

    juce::AudioBuffer<float> decoded (channels, static_cast<int> (length));
    if (! reader->read (&decoded, 0, static_cast<int> (length), 0, true, true))
        return "the audio could not be read";
    // A NaN or infinity in a floating-point file would otherwise reach the signal chain, where it
    // can persist in filters and feedback paths.
    for (int c = 0; c < channels; ++c)
    {
        auto* data = decoded.getWritePointer (c);
        for (int i = 0; i < decoded.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
    samples = std::move (decoded);
    // A rate of 0 tells load that the file gave no usable one.
    rate = reader->sampleRate > 0.0 && std::isfinite (reader->sampleRate) ? reader->sampleRate : 0.0;
    return {};
}

// Each failure returns before install, so the previous loop stays in place. Messages start with
// the full path, and success is an empty string.
juce::String DemoLoopPlayer::load (const juce::File& file, double fallbackRate)
{
    using Outcome = BoundedFile::Outcome;
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    {
        const auto read = BoundedFile::read (file, maxFileBytes);
        switch (read.outcome)
        {
            case Outcome::read: break;
            case Outcome::missing: return file.getFullPathName() + ": no such file";
            case Outcome::notRegular:
                return file.getFullPathName() + (file.isDirectory() ? ": no such file" : ": not a regular file");
            case Outcome::tooLarge:
                return file.getFullPathName() + ": the file is too large (at most " + juce::String (maxFileBytes) + " bytes)";
            case Outcome::failed: return file.getFullPathName() + ": the file could not be read";
        }
        // The false makes the stream refer to the bytes without copying them, so read must outlive
        // the decoding.
        auto stream = std::make_unique<juce::MemoryInputStream> (read.bytes.getData(), read.bytes.getSize(), false);
        if (const auto fault = decode (std::move (stream), samples, rate); fault.isNotEmpty())
            return file.getFullPathName() + ": " + fault;
    } // the file's bytes go before the loop is handed over
    install (std::move (samples), rate > 0.0 ? rate : fallbackRate);
    return {};
}

// The lock covers a swap and two assignments, with no allocation or release of memory inside it.
// After the swap, samples holds the old loop.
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
    // The exchange gives the previous flag, so the loop rewinds just on the change from playing to
    // stopped. Repeated stops and a start leave the position alone.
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

// Returns true when the loop was written over the view. On false the view is untouched and the
// live input goes on.
bool DemoLoopPlayer::render (juce::AudioBuffer<float>& view, int inputChannels) noexcept
{
    if (! playing.load (std::memory_order_relaxed))
        return false;
    // The audio thread must not wait for an install, so a taken lock costs the loop one block.
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked())
        return false;
    const int length = loop.getNumSamples();
    const int loopChannels = loop.getNumChannels();
    if (length <= 0 || loopChannels <= 0)
        return false;

    const int channels = std::min (inputChannels, view.getNumChannels());
    // A 44100 Hz loop at a 48000 Hz output advances 0.91875 samples per frame. The position is cut
    // to a whole index, without interpolation. If either rate is unknown, the step is 1.
    const double step = loopRate > 0.0 && outRate > 0.0 ? loopRate / outRate : 1.0;
    for (int i = 0; i < view.getNumSamples(); ++i)
    {
        const int index = static_cast<int> (pos) % length;
        // A loop with fewer channels repeats its last one, so a mono loop feeds both sides of a
        // stereo input.
        for (int c = 0; c < channels; ++c)
            view.setSample (c, i, loop.getSample (std::min (c, loopChannels - 1), index));
        pos += step;
        // Keeps the fraction across the seam: with length 100, a position of 100.5 continues at
        // 0.5. The fmod also covers a step longer than the whole loop.
        if (pos >= length)
            pos = std::fmod (pos, static_cast<double> (length));
    }
    return true;
}
} // namespace meridian
