/*
 * Checks the finished demo loops as WAV data and the string model under them as raw samples. The
 * first test decodes each file again and measures format, length and level, then compares its
 * bytes with those of the earlier files. The second bypasses the files and renders single notes
 * straight into a buffer.
 */
#include "tools/factory/DemoLoops.h"
#include "tools/factory/PluckedString.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vesper::factory;

TEST (DemoLoops, TheNineLoopsAreSecondsOfDiLevelGuitarUnderTheirFolder)
{
    const auto files = DemoLoops::files();
    ASSERT_EQ (files.size(), 9u);
    juce::WavAudioFormat wav;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const auto& file = files[i];
        SCOPED_TRACE (file.relativePath);
        EXPECT_EQ (file.relativePath, juce::String (DemoLoops::folderName) + "/" + DemoLoops::fileNames()[i]);
        // The stream refers to the bytes in `files` without copying them, so `files` has to
        // outlive the reader. The reader owns the stream, and the final `true` deletes it if
        // opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (file.bytes, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        const double seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
        EXPECT_GE (seconds, 2.0);
        EXPECT_LE (seconds, 10.0);

        juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        EXPECT_NEAR (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.5f, 1e-3f);
        EXPECT_GT (buffer.getRMSLevel (0, 0, buffer.getNumSamples()), 0.01f) << "a loop is nearly silent";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE (files[j].bytes == file.bytes);
    }
}

TEST (DemoLoops, PalmMutesDieFasterThanOpenNotes)
{
    // The same low E, open and muted: after 0.3 s the muted one has almost gone.
    const auto tail = [] (bool muted) {
        std::vector<float> out (48000, 0.0f);
        PluckedString string (5);
        string.addTo (out, 0, { 82.41, 1.0, 1.0, muted }, 48000.0);
        double early = 0.0, late = 0.0;
        // Both windows last 4800 samples (0.1 s); the late one starts at sample 14400, which is
        // 0.3 s.
        for (std::size_t i = 0; i < 4800; ++i)
        {
            early += out[i] * out[i];
            late += out[i + 14400] * out[i + 14400];
        }
        // The sums are energies, hence 10 and not 20 times the logarithm: a late sum of a
        // hundredth of the early one gives -20 dB.
        return 10.0 * std::log10 (late / early);
    };
    EXPECT_GT (tail (false), -12.0);
    EXPECT_LT (tail (true), -40.0);
}
