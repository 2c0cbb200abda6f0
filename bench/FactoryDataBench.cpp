// The factory data generator: how long one generation takes, the cabinet responses' levels
// and tonal balance (bands against the 300 Hz - 2 kHz mid band), peak and RMS (dBFS) of real
// DI riffs and open strings through every captured gain position of every factory preamp, with
// the capture's level correction, and per position its DC, distortion, brightness and
// aliasing beside the drive module's. The DI folder is the first argument (default: the
// shared fixtures' real/di); without its riffs the table uses our own reference phrase, and
// says so.
#include "cabinets/CabIrSlot.h"
#include "cabinets/IrReader.h"
#include "capture/devices/DeviceLibrary.h"
#include "capture/devices/PackMemberReader.h"
#include "tools/factory/AliasingMeter.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/FactoryAudition.h"
#include "resources/FactoryIrTable.h"
#include "tools/factory/FactoryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using vesper::factory::AliasingMeter;
using vesper::factory::FactoryAudition;

struct Riff
{
    std::string name;
    std::vector<float> samples;
    double rate = 48000.0;
};

std::vector<Riff> riffs (const juce::File& folder)
{
    std::vector<Riff> list;
    juce::StringArray names { "riff-clean-chords.wav", "riff-sustain-then-palm-mutes.wav", "riff-lead-after-silence.wav" };
    juce::Array<juce::File> strings;
    folder.findChildFiles (strings, juce::File::findFiles, false, "guitar-open-*.wav");
    strings.sort();
    for (const auto& file : strings)
        names.add (file.getFileName());
    for (const auto& name : names)
    {
        auto stream = folder.getChildFile (name).createInputStream();
        if (stream == nullptr)
            continue;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        if (reader == nullptr || reader->lengthInSamples <= 0)
            continue;
        juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        list.push_back ({ name.toStdString(), std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()),
                          reader->sampleRate });
    }
    if (list.empty())
    {
        std::printf ("(real DI riffs absent: using the generator's reference phrase)\n");
        list.push_back ({ "reference phrase", vesper::factory::DemoLoops::referencePhrase(), 48000.0 });
    }
    return list;
}
/** Energy of a response between two frequencies, from its 16384-point spectrum, in dB. */
double bandDb (const std::vector<float>& response, double loHz, double hiHz)
{
    constexpr int order = 14;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2u << order, 0.0f);
    std::copy_n (response.begin(), std::min<std::size_t> (response.size(), 1u << order), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    double energy = 0.0;
    for (int k = 1; k < (1 << (order - 1)); ++k)
    {
        const double hz = k * 48000.0 / (1 << order);
        if (hz >= loHz && hz < hiHz)
            energy += static_cast<double> (data[static_cast<std::size_t> (k)]) * data[static_cast<std::size_t> (k)];
    }
    return 10.0 * std::log10 (std::max (energy, 1e-30) / (hiHz - loHz));
}

void printTonalBalance (const juce::File& folder)
{
    std::printf ("\n%-3s %-22s %8s %9s %8s %8s %8s\n", "row", "title", "peak dB", "gain dB", "80-300", "2k-5k", "5k-10k");
    for (int i = 0; i < meridian::factoryIrCount; ++i)
    {
        juce::MemoryBlock bytes;
        if (! folder.getChildFile (meridian::factoryIrRelativePath (i)).loadFileAsData (bytes))
            continue;
        auto reader = meridian::openIrReader (bytes.getData(), bytes.getSize());
        if (reader == nullptr)
            continue;
        const auto response = meridian::readIrFirstChannel (*reader);
        const auto levels = FactoryAudition::levelsOf (response);
        const double mid = bandDb (response, 300.0, 2000.0);
        std::printf ("%-3d %-22s %8.1f %9.1f %8.1f %8.1f %8.1f%s\n", i, std::string (meridian::factoryIrRow (i)->title).c_str(),
                     levels.peakDb(), 20.0 * std::log10 (meridian::cabIrLoudnessGain (response, 48000.0, false)),
                     bandDb (response, 80.0, 300.0) - mid, bandDb (response, 2000.0, 5000.0) - mid, bandDb (response, 5000.0, 10000.0) - mid,
                     i == meridian::defaultFactoryIr ? "  (default)" : "");
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto diFolder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                   : juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/real/di");
    const auto start = std::chrono::steady_clock::now();
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    juce::String error;
    if (! vesper::factory::FactoryFolder::write (folder, error))
    {
        std::printf ("generation failed: %s\n", error.toRawUTF8());
        return 1;
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("generation (responses, packages, loops, manifest, written to disk): %.2f s\n\n", seconds);

    juce::StringArray setList;
    for (const auto& line : juce::StringArray::fromLines (vesper::factory::FactoryFolder::manifest()))
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            setList.add (line.fromLastOccurrenceOf ("/", false, false));
    const auto devices = meridian::device::DeviceLibrary::scanRoots (2, folder, folder.getChildFile ("no-user-devices"), setList);

    const auto inputs = riffs (diFolder);
    std::printf ("%-14s %-5s", "device", "gain");
    for (const auto& riff : inputs)
        std::printf (" | %-32s", riff.name.c_str());
    std::printf ("\n%-20s", "");
    for (std::size_t i = 0; i < inputs.size(); ++i)
        std::printf (" | %-32s", "peak dB  rms dB  crest dB");
    std::printf ("\n%-20s", "DI input");
    for (const auto& riff : inputs)
    {
        const auto levels = FactoryAudition::levelsOf (riff.samples);
        std::printf (" | %7.1f %7.1f %8.1f         ", levels.peakDb(), levels.rmsDb(), levels.peakDb() - levels.rmsDb());
    }
    std::printf ("\n");
    for (const auto& device : devices)
    {
        const auto& set = device.rig.stages.front().captures;
        for (const auto& file : set.files)
        {
            const auto bytes = meridian::device::readPackMember (device, file.file);
            std::printf ("%-14s %-5s", device.displayName().toRawUTF8(), file.settings.at ("gain").c_str());
            for (const auto& riff : inputs)
            {
                const auto out = FactoryAudition::play (bytes, riff.samples, riff.rate);
                const auto levels = FactoryAudition::levelsOf (out);
                std::printf (" | %7.1f %7.1f %8.1f         ", levels.peakDb(), levels.rmsDb(), levels.peakDb() - levels.rmsDb());
            }
            std::printf ("\n");
        }
    }
    // Clean must stay clean, high gain compressed (low crest) and bright, none with DC, and no
    // capture aliasing more than the drive module at a like drive. A 220 Hz sine at -12 dBFS
    // gives the distortion, a 5 kHz sine at -6 dBFS the aliasing; brightness is the 2-5 kHz
    // band against 300 Hz - 2 kHz of the first riff, output minus input.
    constexpr int lowBin = 75, highBin = AliasingMeter::aliasingBin; // 219.7 Hz and 5001 Hz
    const auto low = AliasingMeter::sine (lowBin, 0.25, 48000), high = AliasingMeter::sine (highBin, AliasingMeter::aliasingLevel, 48000);
    const auto& first = inputs.front();
    const double inputBright = bandDb (first.samples, 2000.0, 5000.0) - bandDb (first.samples, 300.0, 2000.0);
    std::printf ("\n%-14s %-5s %10s %11s %9s %10s %11s\n", "device", "gain", "DC dBFS", "crest dB", "THD+N dB", "bright dB", "alias dB");
    for (const auto& device : devices)
    {
        for (const auto& file : device.rig.stages.front().captures.files)
        {
            const auto bytes = meridian::device::readPackMember (device, file.file);
            const auto riff = FactoryAudition::play (bytes, first.samples, first.rate);
            const auto levels = FactoryAudition::levelsOf (riff);
            const double bright = bandDb (riff, 2000.0, 5000.0) - bandDb (riff, 300.0, 2000.0) - inputBright;
            std::printf ("%-14s %-5s %10.1f %11.1f %9.1f %10.1f %11.1f\n", device.displayName().toRawUTF8(), file.settings.at ("gain").c_str(),
                         20.0 * std::log10 (std::max (std::abs (levels.mean), 1e-12)), levels.peakDb() - levels.rmsDb(),
                         AliasingMeter::distortionDb (FactoryAudition::play (bytes, low, AliasingMeter::rate), lowBin), bright,
                         AliasingMeter::aliasingDb (FactoryAudition::play (bytes, high, AliasingMeter::rate), highBin));
        }
    }
    for (const float gain : { 5.0f, 8.0f, 10.0f })
    {
        const auto riff = FactoryAudition::playDrive (first.samples, gain);
        const auto levels = FactoryAudition::levelsOf (riff);
        std::printf ("%-14s %-5.0f %10.1f %11.1f %9.1f %10.1f %11.1f\n", "drive module", static_cast<double> (gain),
                     20.0 * std::log10 (std::max (std::abs (levels.mean), 1e-12)), levels.peakDb() - levels.rmsDb(),
                     AliasingMeter::distortionDb (FactoryAudition::playDrive (low, gain), lowBin),
                     bandDb (riff, 2000.0, 5000.0) - bandDb (riff, 300.0, 2000.0) - inputBright,
                     AliasingMeter::aliasingDb (FactoryAudition::playDrive (high, gain), highBin));
    }
    printTonalBalance (folder);
    folder.deleteRecursively();
    return 0;
}
