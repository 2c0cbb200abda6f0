/*
 * Opens WAV data from memory and from disk through CheckedAudioReader and checks which inputs each
 * set of limits accepts or refuses. The helpers build a file in memory, damage it if needed, and
 * turn the outcome of an opening into a plain value, so one table can state the expected fault for
 * both uses. The second test covers paths: a regular file, an absent one, and two that are not
 * regular files.
 */
#include "cabinets/CheckedAudioReader.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamedPipe.h"

#include <gtest/gtest.h>

using meridian::AudioFileError;
using meridian::CheckedAudioReader;

namespace
{
juce::MemoryBlock wavOf (int channels, std::size_t frames, double rate = 48000.0)
{
    vesper::test::IrChannels samples (static_cast<std::size_t> (channels), std::vector<float> (frames, 0.25f));
    vesper::test::IrFileShape shape;
    shape.rate = rate;
    shape.channels = channels;
    return vesper::test::makeWav (samples, shape);
}

// The outcome of one opening: the frames the reader offers, or the fault.
struct Opened
{
    juce::int64 frames = -1;
    std::optional<AudioFileError::Fault> fault;
    std::uint32_t channels = 0;
};

// Turns the thrown error into a value that can be compared. The stream refers to the caller's
// bytes without copying them, which is enough because the reader is gone before this returns.
Opened open (const juce::MemoryBlock& bytes, const CheckedAudioReader::Limits& limits)
{
    try
    {
        const auto reader = CheckedAudioReader::openOrThrow (std::make_unique<juce::MemoryInputStream> (bytes, false), limits);
        return { reader->lengthInSamples, std::nullopt, reader->numChannels };
    }
    catch (const AudioFileError& error)
    {
        return { -1, error.fault, error.channels };
    }
}

// Writes the lowest byte first, as WAV fields are stored: 48000 (0xBB80) becomes 80 BB 00 00. The
// block must reach at least to at + 3, as nothing is checked here.
void setLittle32 (juce::MemoryBlock& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t> (i)] = static_cast<char> ((value >> (8 * i)) & 0xffu);
}
} // namespace

// One checker, two sets of limits: impulse responses (short, with a rate) and recordings
// (demo loops, render inputs: any length, a missing rate allowed, few channels).
TEST (CheckedAudioReader, TheLimitsOfEachUseDecide)
{
    using Fault = AudioFileError::Fault;
    auto zeroRate = wavOf (1, 100);
    // Offset 24 is 12 bytes of RIFF header, 8 of chunk header, then 2 each for format and channel
    // count. It holds as long as the format chunk comes first.
    setLittle32 (zeroRate, 24, 0); // the format chunk's rate
    auto cut = wavOf (1, 100);
    // Only the tail is removed; the sizes written in the headers stay as they were.
    cut.setSize (cut.getSize() - 20); // the data chunk claims more than is there

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::optional<Fault> asResponse;
        std::optional<Fault> asRecording;
    };
    // An empty optional means the file is accepted. The low rate of 8000 Hz makes six seconds out
    // of just 48000 frames, and nine channels is one more than the recording limit of 8 used
    // below.
    const Case cases[] = {
        { "mono, 100 frames", wavOf (1, 100), std::nullopt, std::nullopt },
        { "nine channels", wavOf (9, 10), std::nullopt, Fault::tooManyChannels },
        { "six seconds", wavOf (1, 6 * 8000, 8000.0), Fault::unsupportedShape, std::nullopt },
        { "no rate (the framework's WAV reader refuses it)", zeroRate, Fault::unsupportedShape, Fault::damaged },
        { "data cut short", cut, Fault::damaged, Fault::damaged },
        { "text", juce::MemoryBlock ("just some text here", 19), Fault::notWavOrAiff, Fault::notWavOrAiff },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto response = open (c.bytes, CheckedAudioReader::impulseResponse());
        const auto recording = open (c.bytes, CheckedAudioReader::recording (8));
        EXPECT_EQ (response.fault, c.asResponse);
        EXPECT_EQ (recording.fault, c.asRecording);
        if (! c.asRecording)
        {
            EXPECT_GT (recording.frames, 0);
        }
    }
    EXPECT_EQ (open (wavOf (9, 10), CheckedAudioReader::recording (8)).channels, 9u) << "the refusal names the count";
}

TEST (CheckedAudioReader, AFileIsOpenedThroughItsStream)
{
    juce::TemporaryFile temporary (".wav");
    const auto bytes = wavOf (2, 480);
    ASSERT_TRUE (temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
    const auto reader = CheckedAudioReader::openOrThrow (temporary.getFile(), CheckedAudioReader::recording (8));
    EXPECT_EQ (reader->lengthInSamples, 480);
    EXPECT_EQ (reader->numChannels, 2u);
    // An absent file is reported by the same exception type as bad content, so callers need one
    // handler for both.
    EXPECT_THROW ((void) CheckedAudioReader::openOrThrow (temporary.getFile().getSiblingFile ("absent.wav"), CheckedAudioReader::recording (8)),
                  AudioFileError);

    // A pipe or a device in a response's place is refused without being opened.
    vesper::test::TemporaryFolder folder;
    const auto pipe = folder.get().getChildFile ("pipe.wav");
    const auto zeros = folder.get().getChildFile ("zeros.wav");
    ASSERT_TRUE (vesper::test::NamedPipe::make (pipe));
    ASSERT_TRUE (vesper::test::DamagedFiles::linkTo (zeros, "/dev/zero"));
    for (const auto& file : { pipe, zeros })
    {
        // Opening a pipe that has no writer can block forever, and /dev/zero never reaches an end.
        // The attempt therefore runs inside a helper that reports whether it finished, and the
        // refusal itself is checked within.
        EXPECT_TRUE (vesper::test::NamedPipe::finishesUnblocked (file, [&]
        {
            EXPECT_THROW ((void) CheckedAudioReader::openOrThrow (file, CheckedAudioReader::impulseResponse()), AudioFileError);
        }));
    }
}
