/*
 * Tests the factory cabinet responses from description to finished WAV file. Files are decoded
 * with the product's IR reader, then checked for format, peak, loudness and acceptance by the IR
 * preparation. Level matching is also tried alone on synthetic bursts. The last test reduces
 * responses to band levels and holds them, along with the drawn cabinets, to two real recordings.
 */
#include "cabinets/CabIrSlot.h"
#include "cabinets/IrReader.h"
#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/synth/CabSynth.h"
#include "resources/FactoryIrTable.h"
#include "tests/support/Fixtures.h"
#include "tools/factory/BandShape.h"
#include "tools/factory/FactoryCabinets.h"
#include "tools/factory/FactoryResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vesper::factory;

TEST (FactoryResponses, EveryRowIsADistinct48kHz24BitResponseOfItsTablePath)
{
    const auto cabinets = FactoryCabinets::descriptions();
    ASSERT_EQ (cabinets.size(), static_cast<std::size_t> (meridian::factoryIrCount));
    // Comparing descriptions as well as the rendered bytes further down tells a duplicated table
    // row from two cabinets that merely render alike.
    for (std::size_t i = 0; i < cabinets.size(); ++i)
        for (std::size_t j = i + 1; j < cabinets.size(); ++j)
            EXPECT_FALSE (cabinets[i] == cabinets[j]) << "rows " << i << " and " << j << " describe one cabinet";

    const auto files = FactoryResponses::files (FactoryResponses::defaultThreads());
    ASSERT_EQ (files.size(), static_cast<std::size_t> (meridian::factoryIrCount));
    float lowestGain = 1e9f;
    float highestGain = 0.0f;
    for (int i = 0; i < meridian::factoryIrCount; ++i)
    {
        const auto& file = files[static_cast<std::size_t> (i)];
        SCOPED_TRACE (file.relativePath);
        EXPECT_EQ (file.relativePath, juce::String (meridian::factoryIrRelativePath (i)));
        const auto reader = meridian::openIrReaderOrThrow (file.bytes.getData(), file.bytes.getSize());
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->numChannels, 1u);
        const auto samples = meridian::readIrFirstChannel (*reader);
        float peak = 0.0f;
        for (const auto sample : samples)
            peak = std::max (peak, std::abs (sample));
        EXPECT_GT (peak, 0.1f);
        // The small margin allows for rounding to 24 bits, where one step is about 1.2e-7.
        EXPECT_LE (peak, FactoryResponses::peakCeiling + 1e-6f);

        // The gain the product would apply to even out loudness serves as the measure: the closer
        // these gains are, the better the files already match.
        const float gain = meridian::cabIrLoudnessGain (samples, 48000.0, false);
        lowestGain = std::min (lowestGain, gain);
        highestGain = std::max (highestGain, gain);

        // The IR preparation takes it whole.
        meridian::CabIrSlot slot;
        meridian::prepareCabIrSlot (slot, 48000.0, 2, 256, false);
        // The source is set and prepared under the slot's mutex, and the lock lasts to the end of
        // the iteration, so the stored response is read under it too.
        const std::lock_guard<std::mutex> lock (slot.mutex);
        slot.source = samples;
        meridian::prepareCabIr (slot);
        EXPECT_FALSE (slot.convolver.storedResponse().empty());
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE (files[static_cast<std::size_t> (j)].bytes == file.bytes);
    }
    // A spread of 3 dB allows the highest gain to be about 1.41 times the lowest.
    EXPECT_LT (20.0 * std::log10 (highestGain / lowestGain), 3.0) << "responses are not level-matched";
}

TEST (FactoryResponses, LevelMatchEqualisesLoudnessAndKeepsThePeaksUnderTheCeiling)
{
    // Two decaying bursts 20 dB apart and an empty response.
    std::vector<std::vector<float>> responses (3);
    for (std::size_t i = 0; i < 4800; ++i)
    {
        const float decay = std::exp (-static_cast<float> (i) / 400.0f);
        // The two bursts repeat every 7 and 5 samples, so they differ in spectrum as well as in
        // level. With a time constant of 400 samples both have decayed by e^-12 at the end.
        responses[0].push_back ((i % 7 < 3 ? 1.0f : -0.8f) * decay);
        responses[1].push_back ((i % 5 < 2 ? 0.1f : -0.07f) * decay);
    }
    FactoryResponses::levelMatch (responses);
    const float a = meridian::cabIrLoudnessGain (responses[0], 48000.0, false);
    const float b = meridian::cabIrLoudnessGain (responses[1], 48000.0, false);
    // Equal loudness gives equal gains, a ratio of 1 and hence 0 dB.
    EXPECT_NEAR (20.0 * std::log10 (a / b), 0.0, 0.1);
    float peak = 0.0f;
    for (const auto& response : responses)
        for (const auto sample : response)
            peak = std::max (peak, std::abs (sample));
    // The largest peak must reach the ceiling and not just stay below it, so matching may not
    // simply turn everything down.
    EXPECT_NEAR (peak, FactoryResponses::peakCeiling, 1e-4f);
    EXPECT_TRUE (responses[2].empty());
}

namespace
{
// The reader works on the caller's memory, which has to stay valid during the call; the returned
// samples are independent of it.
std::vector<float> samplesOf (const void* data, std::size_t size)
{
    const auto reader = meridian::openIrReaderOrThrow (data, size);
    return meridian::readIrFirstChannel (*reader);
}

BandShape::Levels shapeOf (const std::vector<float>& response, double rate)
{
    return BandShape::shapeOf (BandShape::responseOf (response, rate));
}
} // namespace

TEST (FactoryResponses, DrawnCabinetsAndResponsesEndInTheTopOctavesOfRealCabinetsAndStayNearThem)
{
    VESPER_REQUIRE_FIXTURE (celestion, "real/ir/celestion.wav");
    VESPER_REQUIRE_FIXTURE (ampeg, "real/ir/ampeg.wav");
    std::vector<BandShape::Levels> real;
    for (const auto& file : { celestion, ampeg })
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto reader = meridian::openIrReaderOrThrow (bytes.getData(), bytes.getSize());
        // Uses the rate stored in the recording, so that band frequencies come out right whatever
        // the file was sampled at.
        real.push_back (shapeOf (meridian::readIrFirstChannel (*reader), reader->sampleRate));
    }
    // The top band (10.24 kHz) and the one below it (8.13 kHz), each against the real pair's range.
    const auto check = [&real] (const std::string& name, const BandShape::Levels& shape)
    {
        for (const auto band : { BandShape::bandCount - 1, BandShape::bandCount - 2 })
        {
            const auto b = static_cast<std::size_t> (band);
            // The order of the two recordings can differ from band to band, so the range is sorted
            // for each. With real levels of -20 and -28 dB, -24 passes and -18 fails.
            const double low = std::min (real[0][b], real[1][b]), high = std::max (real[0][b], real[1][b]);
            EXPECT_TRUE (shape[b] >= low && shape[b] <= high)
                << name << ": the " << juce::roundToInt (BandShape::centreHz (band)) << " Hz band at " << juce::String (shape[b], 1)
                << " dB, the real ones " << juce::String (low, 1) << " … " << juce::String (high, 1);
        }
    };

    // Lifting the top must not take a set away from the real pair: its mean distance to each of
    // them stays within their distance from each other.
    const double spread = BandShape::distance (real[0], real[1]);
    // Tests the mean over a set, so a single response may lie further away. An empty set would
    // divide zero by zero, and the NaN fails the comparison.
    const auto near = [&real, spread] (const std::string& name, const std::vector<BandShape::Levels>& shapes)
    {
        for (std::size_t r = 0; r < real.size(); ++r)
        {
            double sum = 0.0;
            for (const auto& shape : shapes)
                sum += BandShape::distance (shape, real[r]);
            EXPECT_LE (sum / static_cast<double> (shapes.size()), spread) << name << " against real response " << r;
        }
    };

    std::vector<BandShape::Levels> drawnShapes, responseShapes;
    for (const auto& cab : cabir::builtinCabs (cabir::guitarCatalogue))
    {
        // A fresh cache for each cabinet keeps one rendering from depending on the one before.
        std::unique_ptr<cabir::synth::RenderCache> cache;
        const auto drawn = cabir::synth::synthesizeCabWav (cache, cab.state, false);
        ASSERT_NE (drawn.wav, nullptr);
        drawnShapes.push_back (shapeOf (samplesOf (drawn.wav->getData(), drawn.wav->getSize()), 48000.0));
        check (cab.label, drawnShapes.back());
    }
    // Both sets go through the same band check one by one, while their distances are judged after
    // the loops, once each set is complete.
    const auto files = FactoryResponses::files (FactoryResponses::defaultThreads());
    for (const auto& file : files)
    {
        responseShapes.push_back (shapeOf (samplesOf (file.bytes.getData(), file.bytes.getSize()), 48000.0));
        check (file.relativePath.toStdString(), responseShapes.back());
    }
    near ("the drawn cabinets", drawnShapes);
    near ("the factory responses", responseShapes);
}
