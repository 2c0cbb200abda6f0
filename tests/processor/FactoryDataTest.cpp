#include "processor/AmpProcessor.h"
#include "capture/block/CapturedBlock.h"
#include "capture/devices/DeviceLibrary.h"
#include "capture/devices/PackMemberReader.h"
#include "processor/parameters/ParameterLayout.h"
#include "resources/FactoryIrTable.h"
#include "resources/ParameterIds.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/Fixtures.h"
#include "tools/factory/AliasingMeter.h"
#include "tools/factory/DevicePackages.h"
#include "tools/factory/FactoryAudition.h"
#include "tools/factory/FactoryFolder.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

using namespace meridian;
using namespace vesper::test;

// The processor reads the Factory folder once per process (the response cache is shared), so
// each of these tests needs a process of its own, as ctest gives it.
namespace
{
constexpr int block = 256;

/** Points the product at another Factory folder for the test's life. */
class FactoryFolderOverride
{
public:
    explicit FactoryFolderOverride (const juce::File& folder)
    {
        if (const char* value = std::getenv ("VESPER_FACTORY_DIR"))
            earlier = value;
        ::setenv ("VESPER_FACTORY_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~FactoryFolderOverride()
    {
        if (earlier.has_value())
            ::setenv ("VESPER_FACTORY_DIR", earlier->c_str(), 1);
        else
            ::unsetenv ("VESPER_FACTORY_DIR");
    }

private:
    std::optional<std::string> earlier;
};

bool anyInstalledFactoryFolder()
{
    for (const auto* path : { "/usr/local/share/vesper-amp/Factory", "/usr/share/vesper-amp/Factory" })
        if (juce::File (path).isDirectory())
            return true;
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile ("share/vesper-amp/Factory")
        .isDirectory();
}

void setParameter (AmpProcessor& p, const juce::String& id, float realValue)
{
    auto* parameter = p.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

std::vector<float> noise (std::size_t count, float level, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    std::vector<float> out (count);
    for (auto& x : out)
        x = uniform (random);
    return out;
}

/** Energy above 6 kHz against 300 Hz - 3 kHz, in dB, from one 16384-point spectrum. */
double highOverMidDb (const std::vector<float>& signal)
{
    constexpr int order = 14;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2u << order, 0.0f);
    std::copy_n (signal.end() - (1 << order), 1 << order, data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    double high = 1e-30, mid = 1e-30;
    for (int k = 1; k < (1 << (order - 1)); ++k)
    {
        const double hz = k * 48000.0 / (1 << order), e = static_cast<double> (data[static_cast<std::size_t> (k)]) * data[static_cast<std::size_t> (k)];
        if (hz >= 6000.0)
            high += e;
        else if (hz >= 300.0 && hz < 3000.0)
            mid += e;
    }
    return 10.0 * std::log10 (high / mid);
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

double rmsOf (const std::vector<float>& x)
{
    double sum = 0.0;
    for (const float v : x)
        sum += static_cast<double> (v) * v;
    return x.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (x.size()));
}

/** A stereo processor at 48 kHz, the test thread acting as message and audio thread. */
struct Player
{
    explicit Player (bool cabinetOn = true)
    {
        setParameter (p, ids::limiterOn, 0.0f);
        if (! cabinetOn)
            setParameter (p, ids::cabOn, 0.0f);
        p.prepareToPlay (48000.0, block);
        p.applySettings();
    }

    /** The first channel's output for `input` fed to both channels, messages served between blocks. */
    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> out (input.size());
        juce::AudioBuffer<float> buffer (2, block);
        for (std::size_t start = 0; start < input.size(); start += block)
        {
            const int n = static_cast<int> (std::min<std::size_t> (block, input.size() - start));
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + start, n);
            p.processBlock (buffer, midi);
            std::copy_n (buffer.getReadPointer (0), n, out.begin() + static_cast<long> (start));
            dispatchPendingMessages();
        }
        return out;
    }

    /** Silence until device `name` is chosen and plays in slot A, then 0.3 s more; false after
        two minutes, a guard against a hang only. */
    bool settleDevice (const juce::String& name)
    {
        auto& c = p.getCapturedBlock();
        const auto end = juce::Time::getMillisecondCounter() + 120000u;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (c.selectedName == name && ! c.slotCapture[0].empty() && c.player.slots().model[0] != 0 && ! c.rig.jobOutstanding)
            {
                (void) run (std::vector<float> (14400, 0.0f));
                return true;
            }
            (void) run (std::vector<float> (block, 0.0f));
            (void) pumpMessagesUntil ([&] { return ! c.rig.jobOutstanding; }, 5000);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        return false;
    }

    /** Silence until the channel's drawn cabinet has landed in the tree; false after two
        minutes, a guard against a hang only. */
    bool settleDrawnCabinet()
    {
        const auto end = juce::Time::getMillisecondCounter() + 120000u;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (p.parameterState().state.getProperty ("cab_ir_user").toString().isNotEmpty())
                return true;
            (void) run (std::vector<float> (block, 0.0f));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return false;
    }

    /** Quiet noise until the cabinet passes sound (its first response is prepared in the
        background, in real time); false when it never does within two minutes, a hang guard. */
    bool settleCabinet()
    {
        const auto end = juce::Time::getMillisecondCounter() + 120000u;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (rmsOf (run (noise (block, 0.01f, 9))) > 0.0)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return false;
    }

    void chooseResponse (int index)
    {
        setParameter (p, ids::cabIr, static_cast<float> (index));
        p.applySettings();
        // A response that came during the last hand-over waits for it: played on, block by
        // block, until the convolver took it (the processor's timer would retry just as well,
        // but only when the clock lets it).
        for (int blocks = 0; p.cabinetResponse().isWaiting && blocks < 4000; ++blocks)
        {
            (void) run (std::vector<float> (block, 0.0f));
            p.applySettings();
        }
        EXPECT_FALSE (p.cabinetResponse().isWaiting) << "response " << index << " never reached the convolver";
        (void) run (std::vector<float> (9600, 0.0f)); // past the convolver's crossfade
    }

    AmpProcessor p { vesperProduct() };
    juce::MidiBuffer midi;
};

/** A generated Factory folder with the product pointed at it. */
struct GeneratedFactory
{
    GeneratedFactory()
    {
        juce::String error;
        written = vesper::factory::FactoryFolder::write (root.get(), error);
        EXPECT_TRUE (written) << error;
    }

    juce::File file (const juce::String& relativePath) const { return root.get().getChildFile (relativePath); }

    TemporaryFolder root;
    bool written = false;
    FactoryFolderOverride use { root.get() };
};

juce::String deviceName (std::size_t index)
{
    return vesper::factory::DevicePackages::fileNames()[index].upToFirstOccurrenceOf (".meridianrig.zip", false, false);
}
} // namespace

TEST (FactoryData, WithoutAFactoryFolderTheProcessorPlaysThroughTheChannelsDrawnCabinet)
{
    if (anyInstalledFactoryFolder())
        GTEST_SKIP() << "a Factory folder is installed on this machine";
    TemporaryFolder root;
    FactoryFolderOverride use (root.get().getChildFile ("no Factory here"));
    Player player;
    auto& p = player.p;
    for (std::size_t i = 0; i < vesper::factory::DevicePackages::fileNames().size(); ++i)
        EXPECT_LT (p.getCapturedBlock().findDeviceIndex (deviceName (i)), 0);

    // The channel's cabinet slot is drawn by the synthesiser, which needs no factory file.
    EXPECT_FALSE (p.isCabinetMissing());
    ASSERT_TRUE (player.settleCabinet());
    const auto out = player.run (noise (48000, 0.3f, 1));
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (rmsOf (std::vector<float> (out.end() - 4800, out.end())), 1e-3);
}

TEST (FactoryData, TheDefaultCabinetIsAFactoryResponseThatIsConvolved)
{
    GeneratedFactory factory;
    ASSERT_TRUE (factory.written);
    Player withCabinet, withoutCabinet (false);
    auto& p = withCabinet.p;
    EXPECT_EQ (juce::roundToInt (p.parameterState().getRawParameterValue (ids::cabIr)->load()), defaultFactoryIr);
    ASSERT_FALSE (p.isCabinetMissing());
    ASSERT_TRUE (withCabinet.settleCabinet());
    // The channel's drawn cabinet lands in the background and then takes the response's place,
    // and each amp's capture loads in the background too: measure once both have, so the
    // result does not depend on how fast the machine ran.
    ASSERT_TRUE (withCabinet.settleDrawnCabinet());
    for (auto* player : { &withCabinet, &withoutCabinet })
        ASSERT_TRUE (player->settleDevice (player->p.getCapturedBlock().selectedName));

    // A guitar cabinet rolls the top off: noise through it loses far more above 6 kHz than
    // without it, through the same amp.
    const auto input = noise (48000, 0.1f, 2);
    const auto convolved = withCabinet.run (input), dry = withoutCabinet.run (input);
    ASSERT_TRUE (allFinite (convolved));
    EXPECT_GT (rmsOf (convolved), 1e-3);
    EXPECT_GT (rmsOf (dry), 1e-3);
    EXPECT_LT (highOverMidDb (convolved), highOverMidDb (dry) - 15.0);
}

TEST (FactoryData, ADamagedResponseIsRefusedAndTheOthersStillPlay)
{
    GeneratedFactory factory;
    ASSERT_TRUE (factory.written);
    const int randomBytes = 3, truncated = 22;
    {
        std::mt19937 random (5);
        juce::MemoryBlock bytes (40000);
        for (std::size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = static_cast<char> (random());
        ASSERT_TRUE (factory.file (factoryIrRelativePath (randomBytes)).replaceWithData (bytes.getData(), bytes.getSize()));
        juce::MemoryBlock whole;
        ASSERT_TRUE (factory.file (factoryIrRelativePath (truncated)).loadFileAsData (whole));
        ASSERT_TRUE (factory.file (factoryIrRelativePath (truncated)).replaceWithData (whole.getData(), 30));
    }

    // Like a user file that cannot be read, a damaged response changes nothing: the one
    // chosen before keeps playing.
    Player player;
    auto& p = player.p;
    ASSERT_TRUE (player.settleCabinet());
    // The channel's drawn cabinet is rendered in the background and, when it lands, takes the
    // place of whatever response is chosen: it must land before the choices are compared.
    ASSERT_TRUE (player.settleDrawnCabinet());
    const auto input = noise (24000, 0.1f, 3);
    std::vector<float> previous;
    for (int index = 0; index < factoryIrCount; ++index)
    {
        player.chooseResponse (index);
        auto out = player.run (input);
        ASSERT_TRUE (allFinite (out)) << index;
        out.erase (out.begin(), out.end() - 4800);
        EXPECT_FALSE (p.isCabinetMissing()) << index;
        if (index == randomBytes || index == truncated)
        {
            std::vector<float> change (out.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                change[i] = out[i] - previous[i];
            EXPECT_LT (rmsOf (change), 0.01 * rmsOf (previous)) << "damaged response " << index << " replaced the one before";
        }
        else
        {
            EXPECT_GT (rmsOf (out), 1e-3) << "response " << index << " is not heard";
        }
        previous = std::move (out);
    }
}

TEST (FactoryData, ADamagedDevicePackageIsLeftOutAndTheOthersLoadAndPlay)
{
    GeneratedFactory factory;
    ASSERT_TRUE (factory.written);
    const auto names = vesper::factory::DevicePackages::fileNames();
    ASSERT_EQ (names.size(), 4u);
    {
        // One package cut in half (its directory is lost), one overwritten with random bytes.
        juce::MemoryBlock whole;
        ASSERT_TRUE (factory.file (names[1]).loadFileAsData (whole));
        ASSERT_TRUE (factory.file (names[1]).replaceWithData (whole.getData(), whole.getSize() / 2));
        std::mt19937 random (6);
        for (std::size_t i = 0; i < whole.getSize(); ++i)
            whole[i] = static_cast<char> (random());
        ASSERT_TRUE (factory.file (names[2]).replaceWithData (whole.getData(), whole.getSize()));
    }

    Player player (false);
    auto& c = player.p.getCapturedBlock();
    EXPECT_LT (c.findDeviceIndex (deviceName (1)), 0);
    EXPECT_LT (c.findDeviceIndex (deviceName (2)), 0);
    const auto input = noise (24000, 0.1f, 4);
    for (const std::size_t kept : { std::size_t { 0 }, std::size_t { 3 } })
    {
        const int index = c.findDeviceIndex (deviceName (kept));
        ASSERT_GE (index, 0) << deviceName (kept);
        setParameter (player.p, ids::preampDevice, static_cast<float> (index));
        ASSERT_TRUE (player.settleDevice (deviceName (kept))) << deviceName (kept);
        const auto out = player.run (input);
        ASSERT_TRUE (allFinite (out)) << deviceName (kept);
        EXPECT_GT (rmsOf (out), 1e-3) << deviceName (kept);
    }
}

TEST (FactoryData, NoCaptureAliasesMoreThanTheDriveModule)
{
    // Loud sines at -6 dBFS through every captured gain position of the scanned factory devices,
    // against our drive module's 5 kHz figure at gain 5, the least folding of its settings. The
    // tones lie half an octave apart around it, so a dip at one frequency cannot pass for the rest.
    using vesper::factory::AliasingMeter;
    using vesper::factory::FactoryAudition;
    const GeneratedFactory factory;
    ASSERT_TRUE (factory.written);
    juce::StringArray setList;
    for (const auto& line : juce::StringArray::fromLines (vesper::factory::FactoryFolder::manifest()))
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            setList.add (line.fromLastOccurrenceOf ("/", false, false));
    const auto devices = device::DeviceLibrary::scanRoots (2, factory.root.get(), factory.file ("no-user-devices"), setList);
    ASSERT_EQ (devices.size(), 4);

    const auto drive = AliasingMeter::aliasingDb (FactoryAudition::playDrive (AliasingMeter::sine (AliasingMeter::aliasingBin, AliasingMeter::aliasingLevel, 48000), 5.0f),
                                                  AliasingMeter::aliasingBin);
    ASSERT_LT (drive, -30.0);
    int captures = 0;
    for (const auto& pack : devices)
        for (const auto& capture : pack.rig.stages.front().captures.files)
        {
            const auto bytes = device::readPackMember (pack, capture.file);
            for (const int bin : { 1201, AliasingMeter::aliasingBin, 2391 }) // about 3.5, 5 and 7 kHz
            {
                const auto out = FactoryAudition::play (bytes, AliasingMeter::sine (bin, AliasingMeter::aliasingLevel, 48000), 48000.0);
                ASSERT_EQ (out.size(), 48000u);
                EXPECT_LE (AliasingMeter::aliasingDb (out, bin), drive)
                    << capture.file << " at " << juce::roundToInt (bin * AliasingMeter::rate / (1 << AliasingMeter::order)) << " Hz";
            }
            ++captures;
        }
    EXPECT_EQ (captures, 17);
}

TEST (FactoryData, NoFactoryDeviceIsTheReferenceSoKnobDefaultsFollowTheRuleForNone)
{
    // The reference entry carries another maker's amplifier name, so the factory set ships none:
    // knobs start at the middle, selectors at their first option, resets go to the first device.
    GeneratedFactory factory;
    ASSERT_TRUE (factory.written);
    AmpProcessor p (vesperProduct());
    ASSERT_EQ (p.getCapturedBlock().devices.size(), 4);
    for (const auto& device : p.getCapturedBlock().devices)
        EXPECT_NE (device.displayName(), juce::String (referenceDeviceName));
    EXPECT_EQ (p.referenceDevicePosition(), 0);
    for (const auto* id : ids::preampKnobs)
        EXPECT_FLOAT_EQ (p.parameterState().getParameter (id)->getDefaultValue(), 0.5f) << id;
    for (const auto* id : ids::preampSelectors)
        EXPECT_FLOAT_EQ (p.parameterState().getParameter (id)->getDefaultValue(), 0.0f) << id;
    const auto* device = dynamic_cast<juce::RangedAudioParameter*> (p.parameterState().getParameter (ids::preampDevice));
    ASSERT_NE (device, nullptr);
    EXPECT_FLOAT_EQ (editionDefault (*device, p.referenceDevicePosition()), 0.0f);
}
