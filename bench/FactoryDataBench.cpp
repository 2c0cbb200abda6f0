// The factory data generator: how long one generation takes, and peak and RMS (dBFS) of
// real DI riffs through every captured gain position of every factory preamp, with the
// capture's level correction. The DI folder is the first argument (default: the shared
// fixtures' real/di); without its riffs the table uses our own reference phrase, and says so.
#include "capture/devices/DeviceLibrary.h"
#include "capture/devices/PackMemberReader.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/FactoryAudition.h"
#include "tools/factory/FactoryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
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
    for (const auto* name : { "riff-clean-chords.wav", "riff-sustain-then-palm-mutes.wav", "riff-lead-after-silence.wav" })
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (folder.getChildFile (name).createInputStream().release(), true));
        if (reader == nullptr || reader->lengthInSamples <= 0)
            continue;
        juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        list.push_back ({ name, std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()),
                          reader->sampleRate });
    }
    if (list.empty())
    {
        std::printf ("(real DI riffs absent: using the generator's reference phrase)\n");
        list.push_back ({ "reference phrase", vesper::factory::DemoLoops::referencePhrase(), 48000.0 });
    }
    return list;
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
    folder.deleteRecursively();
    return 0;
}
