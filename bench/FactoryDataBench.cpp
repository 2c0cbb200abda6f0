// The factory data generator: how long one generation takes, the cabinet responses' levels
// and tonal balance (bands against the 300 Hz - 2 kHz mid band), peak and RMS (dBFS) of real
// DI riffs and open strings through every captured gain position of every factory preamp, with
// the capture's level correction, and per position its DC, distortion, brightness and
// aliasing beside the drive module's; then each capture's cost beside the standard capture's,
// the clean captures' distortion, and the tone measures (ToneMeasures) of every capture and
// channel against the real reference captures with each shape band by band. The DI folder is
// the first argument (default: the shared fixtures' real/di); without its riffs the table uses
// our own reference phrase, and says so. The fixtures folder of the tone measures is the
// second (default: the shared fixtures); without it they are left out, and it says so.
#include "cabinets/CabIrSlot.h"
#include "cabinets/IrReader.h"
#include "capture/devices/DeviceLibrary.h"
#include "capture/devices/PackMemberReader.h"
#include "processor/channels/ChannelDef.h"
#include "tools/factory/AliasingMeter.h"
#include "tools/factory/CaptureCost.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/FactoryAudition.h"
#include "resources/FactoryIrTable.h"
#include "tools/factory/FactoryFolder.h"
#include "tools/factory/ToneFixtures.h"
#include "tools/factory/ToneMeasures.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using vesper::factory::AliasingMeter;
using vesper::factory::BandShape;
using vesper::factory::FactoryAudition;
using vesper::factory::ToneMeasures;
using Pack = meridian::device::DeviceLibrary::Pack;

// One input of the capture tables. The name is a file name and heads the riff's columns, the
// samples are mono, and the rate is handed to FactoryAudition::play along with them.
struct Riff
{
    std::string name;
    std::vector<float> samples;
    double rate = 48000.0;
};

// Loads what it can and skips the rest, but never returns an empty list, because main takes
// inputs.front() without a check. Order matters too: the three named riffs come before the open
// strings, and the first one that loads is the riff the brightness, crest and DC columns are
// measured on.
std::vector<Riff> riffs (const juce::File& folder)
{
    std::vector<Riff> list;
    juce::StringArray names { "riff-clean-chords.wav", "riff-sustain-then-palm-mutes.wav", "riff-lead-after-silence.wav" };
    juce::Array<juce::File> strings;
    folder.findChildFiles (strings, juce::File::findFiles, false, "guitar-open-*.wav");
    // A directory search gives no fixed order, so the sort keeps the table's columns the same from
    // run to run.
    strings.sort();
    for (const auto& file : strings)
        names.add (file.getFileName());
    for (const auto& name : names)
    {
        auto stream = folder.getChildFile (name).createInputStream();
        if (stream == nullptr)
            continue;
        juce::WavAudioFormat wav;
        // The reader takes over the released stream, and the true argument has the stream deleted
        // even when no reader can be made, so neither outcome leaks it.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        // A file with a header but no samples is dropped like an unreadable one, so an empty riff
        // never reaches the level or spectrum code.
        if (reader == nullptr || reader->lengthInSamples <= 0)
            continue;
        juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
        // The last two arguments pick the left channel only, so a stereo file gives its left side
        // and not a mix of both.
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        list.push_back ({ name.toStdString(), std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()),
                          reader->sampleRate });
    }
    // Reached only when none of the named files or open strings could be read. One readable file
    // is enough to keep the reference phrase out.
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
    // The transform works in place and needs room for twice its size: 2 << 14 is 32768 floats for
    // 16384 points. The zeros also pad a response shorter than the transform.
    std::vector<float> data (2u << order, 0.0f);
    // Longer input is cut to its first 16384 samples, about 0.34 s at 48 kHz. For a riff this
    // means that the brightness figure describes its opening, not the whole take.
    std::copy_n (response.begin(), std::min<std::size_t> (response.size(), 1u << order), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    double energy = 0.0;
    // Starts at bin 1 so that a DC offset adds nothing to a band, and stops below the Nyquist bin.
    for (int k = 1; k < (1 << (order - 1)); ++k)
    {
        // Bins lie 48000 / 16384 = 2.93 Hz apart, which takes the samples to be at 48 kHz. A band
        // from 300 Hz then begins at bin 103, at 301.8 Hz.
        const double hz = k * 48000.0 / (1 << order);
        // The upper edge is left out, so neighbouring bands such as 80-300 and 300-2000 never
        // count the same bin twice.
        if (hz >= loHz && hz < hiHz)
            energy += static_cast<double> (data[static_cast<std::size_t> (k)]) * data[static_cast<std::size_t> (k)];
    }
    // Dividing by the width gives energy per hertz, so a 220 Hz band and a 3000 Hz band can be
    // compared. The floor keeps silence from reaching log10 as zero. The spectrum isn't
    // normalised, so a single result has no absolute meaning, and callers use only the difference
    // of two.
    return 10.0 * std::log10 (std::max (energy, 1e-30) / (hiHz - loHz));
}

// Reads the responses back from the generated folder, so it must run before main deletes that. A
// response that is absent or can't be opened leaves a gap in the row numbers instead of ending the
// table.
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
        // The band columns are relative to this value: a band at -52 dB with the mid band at -46
        // dB prints as -6.0. The overall level of a response therefore cancels out, and only its
        // balance shows.
        const double mid = bandDb (response, 300.0, 2000.0);
        std::printf ("%-3d %-22s %8.1f %9.1f %8.1f %8.1f %8.1f%s\n", i, std::string (meridian::factoryIrRow (i)->title).c_str(),
                     levels.peakDb(), 20.0 * std::log10 (meridian::cabIrLoudnessGain (response, 48000.0, false)),
                     bandDb (response, 80.0, 300.0) - mid, bandDb (response, 2000.0, 5000.0) - mid, bandDb (response, 5000.0, 10000.0) - mid,
                     i == meridian::defaultFactoryIr ? "  (default)" : "");
    }
}

/** One column of the tone table: what it measured, per measure (several values for several
    gain positions), and the shapes of its middle position. */
struct ToneColumn
{
    juce::String title;
    // Indexed by measure in the order of toneRows: small signal, playing, whole chain. The inner
    // list has one distance per capture that played, and an empty list prints as a dash.
    std::array<std::vector<double>, 3> distances;
    std::array<BandShape::Levels, 3> shapes {};
    // Labels the column's rows in the band tables. For a channel it names the device and gain of
    // the middle capture, since that is the capture whose shape is shown, and it stays empty when
    // the channel has no device.
    juce::String shapeName;
};

// The position of a text is the measure's index. It has to match the order of the measured arrays
// in printTone, of ToneColumn's arrays and of shapeTitles, or figures appear under the wrong
// heading.
const char* const toneRows[] { "small-signal shape, to the nearer reference", "playing response, to the nearer reference",
                               "whole chain, to the nearer reference chain" };

// Shortens a list of distances to one table cell: nothing gives "-", one value gives that value,
// and 1.24, 3.06 and 2.0 give "1.2–3.1".
juce::String rangeText (const std::vector<double>& values)
{
    if (values.empty())
        return "-";
    const auto [low, high] = std::minmax_element (values.begin(), values.end());
    if (values.size() == 1)
        return juce::String (*low, 1);
    // The dash is written as its UTF-8 bytes and must go through fromUTF8, because a plain
    // juce::String constructor expects ASCII text.
    return juce::String (*low, 1) + juce::String::fromUTF8 ("\xe2\x80\x93") + juce::String (*high, 1);
}

void printShape (const juce::String& name, const BandShape::Levels& shape)
{
    std::printf ("%-24s", name.toRawUTF8());
    for (const double level : shape)
        std::printf (" %6.1f", level);
    std::printf ("\n");
}

// Uses the same widths as printShape, 24 for the name and 7 for a band, so the headings stand over
// their values. Change both together.
void printBandHeader (const char* title)
{
    std::printf ("\n%-24s", title);
    for (int band = 0; band < BandShape::bandCount; ++band)
    {
        const double hz = BandShape::centreHz (band);
        // Below 1000 Hz the label is in whole hertz, from there on in kilohertz with one decimal:
        // 2500 Hz becomes "2.5k".
        std::printf (" %6s", (hz < 1000.0 ? juce::String (juce::roundToInt (hz)) : juce::String (hz / 1000.0, 1) + "k").toRawUTF8());
    }
    std::printf ("\n");
}

/** The channel's device in the scanned list, by the rig id the channel names. */
const Pack* deviceOfChannel (const juce::Array<Pack>& devices, const meridian::channels::ChannelSpec& spec)
{
    // The result points into the caller's array, so it is valid only while that array lives
    // unchanged. A null result means that no scanned device has the channel's id, and callers must
    // check for it.
    for (const auto& device : devices)
        if (device.rigId == spec.deviceId)
            return &device;
    return nullptr;
}

/** The whole chain of each channel plays from the generated folder, for a user with an empty home. */
std::vector<std::optional<BandShape::Levels>> channelChains (const juce::File& folder, const ToneMeasures::Signals& riffs)
{
    const juce::TemporaryFile home;
    (void) home.getFile().createDirectory();
    ::setenv ("VESPER_FACTORY_DIR", folder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getFile().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    std::vector<std::optional<BandShape::Levels>> chains;
    const auto& specs = meridian::channels::vesperChannelDef().specs;
    for (int channel = 0; channel < static_cast<int> (specs.size()); ++channel)
    {
        juce::String error;
        // Adds an entry even when the chain fails, so that index c here stays the same channel as
        // index c in specs. printTone relies on that pairing.
        chains.push_back (ToneMeasures::processorChainShape (channel, riffs, error));
        if (! chains.back().has_value())
            std::printf ("(whole chain of %s: %s)\n", specs[static_cast<std::size_t> (channel)].name.toRawUTF8(), error.toRawUTF8());
    }
    (void) home.getFile().deleteRecursively();
    return chains;
}

// Works in three steps: measure the references, measure the channels against them, then print. The
// references come first because a channel's distances need them, and because a failure there
// leaves the section out before any of its table has been printed.
void printTone (const juce::File& folder, const juce::Array<Pack>& devices, const juce::File& fixturesFolder)
{
    juce::String error;
    const auto fixtures = vesper::factory::ToneFixtures::load (fixturesFolder, error);
    if (! fixtures.has_value())
    {
        std::printf ("\n(tone measures left out: %s)\n", error.toRawUTF8());
        return;
    }
    // The same noise and riffs go through references and channels alike, so a difference between
    // two shapes comes from the captures and not from the input.
    const auto noise = ToneMeasures::smallSignalNoise();
    const auto chainRiffs = fixtures->chainRiffs();
    // One list per measure, holding one shape per reference. nearerDistance later gets the whole
    // list of its measure.
    std::array<std::vector<BandShape::Levels>, 3> references;
    std::vector<ToneColumn> columns;
    for (const auto& reference : fixtures->references)
    {
        const std::array measured { ToneMeasures::smallSignalShape (reference.capture, noise),
                                    ToneMeasures::playingShape (reference.capture, fixtures->riffs),
                                    ToneMeasures::chainShape (reference.capture, chainRiffs, fixtures->cabinet) };
        ToneColumn column { reference.name, {}, {}, reference.name };
        for (std::size_t m = 0; m < measured.size(); ++m)
        {
            // A reference that fails even one measure ends the section, since the distances for
            // that measure would lack one of their reference points.
            if (! measured[m].has_value())
            {
                std::printf ("\n(tone measures left out: the reference %s does not play)\n", reference.name.toRawUTF8());
                return;
            }
            references[m].push_back (*measured[m]);
            column.shapes[m] = *measured[m];
        }
        columns.push_back (column);
    }
    ToneColumn apart { "references apart", {}, {}, {} };
    // The distance between the two references is the yardstick for the other columns: if they lie
    // 3 dB apart, a channel 2 dB from the nearer one is closer to it than the references are to
    // each other. It takes the first two references, so two must be loaded.
    for (std::size_t m = 0; m < references.size(); ++m)
        apart.distances[m].push_back (BandShape::distance (references[m][0], references[m][1]));

    const auto chains = channelChains (folder, chainRiffs);
    const auto& specs = meridian::channels::vesperChannelDef().specs;
    std::vector<ToneColumn> channels;
    for (std::size_t c = 0; c < specs.size(); ++c)
    {
        ToneColumn column { specs[c].name, {}, {}, {} };
        // A channel without a scanned device skips the capture measures and shows dashes for them,
        // but it can still have a whole-chain value below.
        if (const auto* device = deviceOfChannel (devices, specs[c]))
        {
            const auto& files = device->rig.stages.front().captures.files;
            for (std::size_t i = 0; i < files.size(); ++i)
            {
                const auto bytes = meridian::device::readPackMember (*device, files[i].file);
                // Only two measures here: a single capture has no chain of its own, so the third
                // comes from the channel's processor run further down.
                const std::array measured { ToneMeasures::smallSignalShape (bytes, noise), ToneMeasures::playingShape (bytes, fixtures->riffs) };
                for (std::size_t m = 0; m < measured.size(); ++m)
                {
                    // A capture that can't be measured is passed over, so the printed range covers
                    // just the gain positions that played.
                    if (! measured[m].has_value())
                        continue;
                    column.distances[m].push_back (ToneMeasures::nearerDistance (*measured[m], references[m]));
                    // Distances are kept for each gain position, but the shape only for the middle
                    // one: index 2 of five files, and also index 2 of four.
                    if (i == files.size() / 2)
                        column.shapes[m] = *measured[m];
                }
                if (i == files.size() / 2)
                    column.shapeName = device->displayName() + " " + juce::String (files[i].settings.at ("gain"));
            }
        }
        if (c < chains.size() && chains[c].has_value())
        {
            // One value per channel, so this row shows single numbers where the two above it can
            // show ranges.
            column.distances[2].push_back (ToneMeasures::nearerDistance (*chains[c], references[2]));
            column.shapes[2] = *chains[c];
        }
        channels.push_back (column);
    }

    std::printf ("\ntone against the real captures %s and %s (cabinet celestion.wav), dB\n", fixtures->references[0].name.toRawUTF8(),
                 fixtures->references[1].name.toRawUTF8());
    // Padded by characters: the dash of a range is three bytes.
    auto cell = [] (const juce::String& text, int width) { return text.paddedRight (' ', width); };
    // The widths 45, 19 and 13 are repeated in the rows below and have to stay equal there.
    // Padding doesn't cut, so a title of 13 characters or more runs into the next column.
    juce::String header = cell ("measure", 45) + cell (apart.title, 19);
    for (const auto& column : channels)
        header += cell (column.title, 13);
    std::printf ("%s\n", header.trimEnd().toRawUTF8());
    for (std::size_t m = 0; m < 3; ++m)
    {
        juce::String line = cell (toneRows[m], 45) + cell (rangeText (apart.distances[m]), 19);
        for (const auto& column : channels)
            line += cell (rangeText (column.distances[m]), 13);
        std::printf ("%s\n", line.trimEnd().toRawUTF8());
    }
    const char* const shapeTitles[] { "small-signal shape", "playing response", "whole chain" };
    for (std::size_t m = 0; m < 3; ++m)
    {
        printBandHeader (shapeTitles[m]);
        for (const auto& column : columns)
            printShape (column.shapeName + (m == 2 ? " + cabinet" : ""), column.shapes[m]);
        // The last table is named after the channel, because its shape belongs to the whole chain
        // and not to one capture.
        for (const auto& column : channels)
            printShape (m == 2 ? column.title + " channel" : column.shapeName, column.shapes[m]);
    }
}

/** Multiply-adds per sample of every capture's dense model, beside the standard capture's. */
void printCost (const juce::Array<Pack>& devices, const juce::File& fixturesFolder)
{
    juce::MemoryBlock standardBytes;
    const auto standard = fixturesFolder.getChildFile ("capture/wavenet_a1_standard.nam");
    // Zero stands for both a file that didn't load and a model whose cost couldn't be worked out.
    // Either way the percentages are dropped and the captures' own counts are still printed, which
    // also avoids a division by zero.
    const long standardMacs = standard.loadFileAsData (standardBytes) ? vesper::factory::CaptureCost::macsPerSample (standardBytes).value_or (0) : 0;
    std::printf ("\ncost: multiply-adds per sample of the dense model\n");
    if (standardMacs > 0)
        std::printf ("%-24s %8ld   (the standard capture, %s)\n", "standard A1", standardMacs, standard.getFullPathName().toRawUTF8());
    else
        std::printf ("(no standard capture at %s)\n", standard.getFullPathName().toRawUTF8());
    for (const auto& device : devices)
        for (const auto& file : device.rig.stages.front().captures.files)
        {
            const auto macs = vesper::factory::CaptureCost::macsPerSample (meridian::device::readPackMember (device, file.file));
            const auto name = device.displayName() + " " + juce::String (file.settings.at ("gain"));
            // An unreadable capture keeps its row, marked "unread", so the list still shows every
            // capture of the set.
            if (! macs.has_value())
                std::printf ("%-24s %8s\n", name.toRawUTF8(), "unread");
            else if (standardMacs > 0)
                std::printf ("%-24s %8ld   %5.1f %% of the standard\n", name.toRawUTF8(), *macs,
                             100.0 * static_cast<double> (*macs) / static_cast<double> (standardMacs));
            else
                std::printf ("%-24s %8ld\n", name.toRawUTF8(), *macs);
        }
}

/** THD+N of the clean channel's captures: a 220 Hz sine at -12 dBFS, as a share of the output. */
void printCleanDistortion (const juce::Array<Pack>& devices)
{
    constexpr int lowBin = 75; // 219.7 Hz
    // An amplitude of 0.25 is 20 * log10(0.25) = -12.0 dBFS, the level the heading states. Change
    // the two together.
    const auto tone = AliasingMeter::sine (lowBin, 0.25, 48000);
    // The clean channel is taken to be the first one in the channel definition, so reordering the
    // channels there changes which device this table measures.
    const auto* clean = deviceOfChannel (devices, meridian::channels::vesperChannelDef().specs.front());
    if (clean == nullptr)
        return;
    std::printf ("\nharmonic distortion (THD+N) of a 220 Hz sine at -12 dBFS through each clean capture\n");
    for (const auto& file : clean->rig.stages.front().captures.files)
    {
        const auto out = FactoryAudition::play (meridian::device::readPackMember (*clean, file.file), tone, AliasingMeter::rate);
        // Turns the decibel figure into an amplitude ratio: -40 dB becomes 0.01 and prints as
        // 1.000 %.
        const double share = std::pow (10.0, AliasingMeter::distortionDb (out, lowBin) / 20.0);
        std::printf ("%-24s %7.3f %%\n", (clean->displayName() + " " + juce::String (file.settings.at ("gain"))).toRawUTF8(), 100.0 * share);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce; // the whole chains run the processor's message loop
    // Relative arguments are resolved against the working directory, and an absolute path is taken
    // as it stands.
    const auto diFolder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                   : juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/real/di");
    const auto fixturesFolder = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                         : juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures");
    const auto start = std::chrono::steady_clock::now();
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    juce::String error;
    // Everything after this reads the generated folder, so a failed generation ends the run with
    // exit code 1.
    if (! vesper::factory::FactoryFolder::write (folder, error))
    {
        std::printf ("generation failed: %s\n", error.toRawUTF8());
        return 1;
    }
    // Taken right after the write, so the figure holds generation and disk output but no scanning
    // or playing.
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("generation (responses, packages, loops, manifest, written to disk): %.2f s\n\n", seconds);

    // Reduces the manifest to bare file names for the scan: blank lines and # lines are dropped,
    // and "a/b" becomes "b". A line without a slash is kept whole.
    juce::StringArray setList;
    for (const auto& line : juce::StringArray::fromLines (vesper::factory::FactoryFolder::manifest()))
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            setList.add (line.fromLastOccurrenceOf ("/", false, false));
    // The second root is a folder name given only to fill the argument, which keeps devices
    // installed by the user of this machine out of the tables.
    const auto devices = meridian::device::DeviceLibrary::scanRoots (2, folder, folder.getChildFile ("no-user-devices"), setList);

    const auto inputs = riffs (diFolder);
    std::printf ("%-14s %-5s", "device", "gain");
    for (const auto& riff : inputs)
        std::printf (" | %-32s", riff.name.c_str());
    // Twenty blanks match the device and gain columns of the rows below: 14 + 1 + 5.
    std::printf ("\n%-20s", "");
    for (std::size_t i = 0; i < inputs.size(); ++i)
        std::printf (" | %-32s", "peak dB  rms dB  crest dB");
    // The untouched input comes first as the baseline: a capture's compression shows as a crest
    // lower than the one in this row.
    std::printf ("\n%-20s", "DI input");
    for (const auto& riff : inputs)
    {
        const auto levels = FactoryAudition::levelsOf (riff.samples);
        // Crest is peak minus RMS in decibels, so a peak of -1 dB over an RMS of -13 dB gives 12
        // dB.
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
    // Safe to take without a check, since riffs always returns at least one entry.
    const auto& first = inputs.front();
    // The riff's own balance is subtracted from the outputs below. With -12 dB at the input and -7
    // dB after a capture, the bright column shows +5.0: what the capture added, whatever the riff
    // was like.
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
            // The mean of the output is its DC offset. The floor of 1e-12 prints a mean of zero as
            // -240 dB instead of minus infinity.
            std::printf ("%-14s %-5s %10.1f %11.1f %9.1f %10.1f %11.1f\n", device.displayName().toRawUTF8(), file.settings.at ("gain").c_str(),
                         20.0 * std::log10 (std::max (std::abs (levels.mean), 1e-12)), levels.peakDb() - levels.rmsDb(),
                         AliasingMeter::distortionDb (FactoryAudition::play (bytes, low, AliasingMeter::rate), lowBin), bright,
                         AliasingMeter::aliasingDb (FactoryAudition::play (bytes, high, AliasingMeter::rate), highBin));
        }
    }
    // Three settings of the drive module in the same columns and with the same signals, so that a
    // capture's aliasing can be read against a drive row with similar distortion.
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
    printCost (devices, fixturesFolder);
    printCleanDistortion (devices);
    // Its whole chains repoint HOME and the factory folder for the entire process, and the
    // variables stay changed afterwards, so code added after this call runs with them.
    printTone (folder, devices, fixturesFolder);
    // The temporary file object only removes a plain file or an empty folder, so the generated
    // tree has to be deleted here, after the last table that reads it.
    folder.deleteRecursively();
    return 0;
}
