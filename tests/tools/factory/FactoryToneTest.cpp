/*
 * Compares the generated devices with real reference captures by the shape of their frequency
 * bands. The fixture loads the recordings and makes sure the shared folder has been generated. One
 * test plays single captures, with quiet noise and with riffs. The other plays whole channels
 * through the processor and compares them with reference captures followed by a real cabinet. In
 * both, the references are measured first, with the same input as the candidates.
 */
#include "capture/devices/DeviceLibrary.h"
#include "capture/devices/PackMemberReader.h"
#include "processor/channels/ChannelDef.h"
#include "resources/UserFolders.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tools/factory/FactoryFolder.h"
#include "tools/factory/ToneFixtures.h"
#include "tools/factory/ToneMeasures.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using vesper::factory::BandShape;
using vesper::factory::ToneFixtures;
using vesper::factory::ToneMeasures;

// The factory devices are held to two real captures and a real cabinet by band shape: every
// capture, and every channel's whole chain, comes within a few dB of the nearer reference.
namespace
{
// The limits, in dB of band-shape distance, widen from a single capture in small signal to the
// complete chain, where more stages add their own differences.
constexpr double smallSignalLimitDb = 3.0;
constexpr double playingLimitDb = 4.0;
constexpr double wholeChainLimitDb = 6.0;

/** A generated Factory folder, written once per test process, and its devices as the product scans them. */
struct GeneratedFolder
{
    vesper::test::TemporaryFolder root;
    juce::String error;
    bool written = false;
    juce::Array<meridian::device::DeviceLibrary::Pack> devices;

    // A constructor cannot use the fatal assertions, so the outcome is kept in `written` and
    // `error` for `SetUp` to report.
    GeneratedFolder()
    {
        written = vesper::factory::FactoryFolder::write (root.get(), error);
        juce::StringArray setList;
        for (const auto& line : meridian::irSetEntries (root.get(), vesper::factory::FactoryFolder::productKey))
            setList.add (line.fromLastOccurrenceOf ("/", false, false));
        // The second root names a folder that is not created here, so the list holds just the
        // generated devices.
        devices = meridian::device::DeviceLibrary::scanRoots (2, root.get(), root.get().getChildFile ("no-user-devices"), setList);
    }
};

// Generated on first use and kept for the process, so both tests measure the same files.
const GeneratedFolder& generated()
{
    static const GeneratedFolder folder;
    return folder;
}
} // namespace

class FactoryTone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VESPER_REQUIRE_FIXTURE (riffs, "real/di");
        VESPER_REQUIRE_FIXTURE (captures, "real/nam");
        VESPER_REQUIRE_FIXTURE (cabinet, "real/ir/celestion.wav");
        juce::String error;
        // A failed assertion here keeps the test body from running, which is why the tests use
        // `fixtures` without checking it again.
        fixtures = ToneFixtures::load (vesper::test::fixturesFolder(), error);
        ASSERT_TRUE (fixtures.has_value()) << error;
        ASSERT_TRUE (generated().written) << generated().error;
    }

    std::optional<ToneFixtures> fixtures;
};

TEST_F (FactoryTone, EveryCaptureIsNearAReferenceInSmallSignalShapeAndPlayingResponse)
{
    const auto& folder = generated();
    ASSERT_EQ (folder.devices.size(), 4);

    // One noise signal is used for references and devices alike, so a difference in shape comes
    // from the captures and not from the input.
    const auto noise = ToneMeasures::smallSignalNoise();
    std::vector<BandShape::Levels> smallSignal, playing;
    for (const auto& reference : fixtures->references)
    {
        const auto small = ToneMeasures::smallSignalShape (reference.capture, noise);
        const auto played = ToneMeasures::playingShape (reference.capture, fixtures->riffs);
        // Must stop the test before the values are dereferenced below; a reference that does not
        // play would leave nothing to compare with.
        ASSERT_TRUE (small.has_value() && played.has_value()) << reference.name << " does not play";
        smallSignal.push_back (*small);
        playing.push_back (*played);
    }

    for (const auto& device : folder.devices)
        for (const auto& capture : device.rig.stages.front().captures.files)
        {
            const auto name = device.displayName() + " at gain " + juce::String (capture.settings.at ("gain"));
            const auto bytes = meridian::device::readPackMember (device, capture.file);
            const auto small = ToneMeasures::smallSignalShape (bytes, noise);
            const auto played = ToneMeasures::playingShape (bytes, fixtures->riffs);
            ASSERT_TRUE (small.has_value() && played.has_value()) << name << " does not play";
            // Being close to one reference is enough: distances of 2.5 and 5 dB pass the 3 dB
            // limit through the first.
            EXPECT_LE (ToneMeasures::nearerDistance (*small, smallSignal), smallSignalLimitDb) << name << ": small-signal shape";
            EXPECT_LE (ToneMeasures::nearerDistance (*played, playing), playingLimitDb) << name << ": playing response";
        }
}

TEST_F (FactoryTone, EveryChannelsWholeChainIsNearAReferenceChain)
{
    const auto& folder = generated();

    const auto riffs = fixtures->chainRiffs();
    std::vector<BandShape::Levels> references;
    for (const auto& reference : fixtures->references)
    {
        // The references get the recorded cabinet here, whereas the channels below are measured
        // through the processor itself.
        const auto chain = ToneMeasures::chainShape (reference.capture, riffs, fixtures->cabinet);
        ASSERT_TRUE (chain.has_value()) << reference.name << " does not play";
        references.push_back (*chain);
    }

    // The product plays the generated folder's devices, for a user whose folders are empty.
    const vesper::test::TemporaryHome home;
    vesper::test::EnvironmentScope environment;
    // Has to be set before the first processor chain is measured, so that the devices come from
    // the generated folder. Both `home` and `environment` stay in scope until the loop has
    // finished.
    environment.set ("VESPER_FACTORY_DIR", folder.root.get().getFullPathName());
    const auto& specs = meridian::channels::vesperChannelDef().specs;
    for (int channel = 0; channel < static_cast<int> (specs.size()); ++channel)
    {
        const auto& name = specs[static_cast<std::size_t> (channel)].name;
        juce::String error;
        const auto chain = ToneMeasures::processorChainShape (channel, riffs, error);
        // Stops at the first channel that gives no shape, with the reason from `error`; a channel
        // that plays but lies too far away lets the others still be measured.
        ASSERT_TRUE (chain.has_value()) << name << ": " << error;
        EXPECT_LE (ToneMeasures::nearerDistance (*chain, references), wholeChainLimitDb) << name << " channel: whole chain";
    }
}
