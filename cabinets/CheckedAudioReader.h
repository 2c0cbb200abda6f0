#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace meridian
{
/** Why audio file bytes were refused ("the audio data runs past the end of the file"), and of
    which kind the fault is, for callers that word it their own way. */
class AudioFileError : public std::runtime_error
{
public:
    enum class Fault
    {
        notWavOrAiff,     // another kind of file
        unsupportedShape, // a format chunk this program cannot read (encoding, sample size, rate)
        tooManyChannels,
        noAudio,
        damaged,
    };

    AudioFileError (const std::string& what, Fault faultIn = Fault::damaged, std::uint32_t channelsIn = 0)
        : std::runtime_error (what), fault (faultIn), channels (channelsIn)
    {
    }

    Fault fault;
    std::uint32_t channels; // the declared count, for tooManyChannels
};

/** Opens WAV or AIFF/AIFC audio after walking its chunk headers through the stream (bodies
    are skipped, so a long file costs little): one format chunk of 1 … `maxChannels` channels,
    8/16/24/32-bit integer or 32-bit float samples and a rate inside the limits, then one data
    chunk that lies inside the file. A trailing chunk that claims more than the file holds is
    cut off with everything after it, and the framework's reader never sees more frames than
    the data chunk holds. Throws AudioFileError naming the fault. Any thread. */
class CheckedAudioReader
{
public:
    struct Limits
    {
        std::uint32_t maxChannels = 1024; // the framework's readers stall on a larger frame
        double lowestRate = 8000.0;
        double highestRate = 768000.0;
        double longestSeconds = 5.0;
        bool rateMayBeMissing = false; // a rate of 0 (or not finite) is let through
    };

    /** Impulse responses: 1 … 1024 channels, 8,000 … 768,000 Hz, at most 5 s. */
    static Limits impulseResponse() noexcept { return {}; }

    /** Recorded audio of any length at any rate, with at most `channels` channels. */
    static Limits recording (std::uint32_t channels) noexcept
    {
        return { channels, 0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true };
    }

    [[nodiscard]] static std::unique_ptr<juce::AudioFormatReader> openOrThrow (std::unique_ptr<juce::InputStream> stream,
                                                                               const Limits& limits);

    /** The file's stream through openOrThrow; a file that is not a regular one (a pipe, a
        device) is refused unopened. */
    [[nodiscard]] static std::unique_ptr<juce::AudioFormatReader> openOrThrow (const juce::File& file, const Limits& limits);
};
} // namespace meridian
