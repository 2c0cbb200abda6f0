/*
 * Loads the test recordings into one ToneFixtures value, or none of them. The readers throw when a
 * file is unusable, and load turns the first exception into an error text that starts with the
 * file's path. Riffs and the cabinet response are decoded to floats and held to the fixed rate,
 * while the reference captures are kept as raw bytes.
 */
#include "tools/factory/ToneFixtures.h"

#include "cabinets/CheckedAudioReader.h"
#include "cabinets/IrReader.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vesper::factory
{
namespace
{
// The order counts: chainRiffs takes the first chainRiffCount entries, so the lead riff is left
// out of the chain measurements.
constexpr const char* riffPaths[] { "real/di/riff-clean-chords.wav", "real/di/riff-sustain-then-palm-mutes.wav",
                                    "real/di/riff-lead-after-silence.wav" };
constexpr const char* referencePaths[] { "real/nam/jcm.nam", "real/nam/Mesa Mk3 HiGain.nam" };
constexpr const char* cabinetPath = "real/ir/celestion.wav";
constexpr std::size_t largestResponseBytes = 16u << 20;

// There is no resampling, so another rate is refused. A 44.1 kHz file gives "44100 Hz, not 48
// kHz", to which load adds the path.
void requireRate (const juce::AudioFormatReader& reader)
{
    if (reader.sampleRate != ToneFixtures::rate)
        throw std::runtime_error ((juce::String (reader.sampleRate, 0) + " Hz, not 48 kHz").toStdString());
}

std::vector<float> readRiff (const juce::File& file)
{
    const auto reader = meridian::CheckedAudioReader::openOrThrow (file, meridian::CheckedAudioReader::recording (2));
    requireRate (*reader);
    // The reader's length is 64 bits wide and the buffer's is an int, so the range is checked
    // before the cast below.
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw std::runtime_error ("no audio, or too much");
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    // The two flags select the left channel alone, which suits the one-channel buffer.
    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false))
        throw std::runtime_error ("it cannot be read to its end");
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

std::vector<float> readResponse (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! meridian::readFileWithin (file, largestResponseBytes, bytes))
        throw std::runtime_error ("missing or unreadable");
    const auto reader = meridian::openIrReaderOrThrow (bytes.getData(), bytes.getSize());
    requireRate (*reader);
    return meridian::readIrFirstChannel (*reader);
}
} // namespace

std::vector<std::vector<float>> ToneFixtures::chainRiffs() const
{
    // The riffs are a public member and may number fewer than two; the minimum keeps the end
    // iterator inside the vector.
    return { riffs.begin(), riffs.begin() + static_cast<std::ptrdiff_t> (std::min (chainRiffCount, riffs.size())) };
}

std::optional<ToneFixtures> ToneFixtures::load (const juce::File& fixtures, juce::String& error)
{
    ToneFixtures loaded;
    // Declared outside the try block so that the handler can still name the file being read when
    // the exception came.
    juce::File current;
    try
    {
        for (const auto* path : riffPaths)
        {
            current = fixtures.getChildFile (path);
            loaded.riffs.push_back (readRiff (current));
        }
        for (const auto* path : referencePaths)
        {
            current = fixtures.getChildFile (path);
            Reference reference { current.getFileNameWithoutExtension(), {} };
            // The bytes are not parsed here, so a damaged capture passes this step as long as it
            // can be read.
            if (! current.existsAsFile() || ! current.loadFileAsData (reference.capture))
                throw std::runtime_error ("missing or unreadable");
            loaded.references.push_back (std::move (reference));
        }
        current = fixtures.getChildFile (cabinetPath);
        loaded.cabinet = readResponse (current);
    }
    catch (const std::exception& fault)
    {
        error = current.getFullPathName() + ": " + fault.what();
        return std::nullopt;
    }
    return loaded;
}
} // namespace vesper::factory
