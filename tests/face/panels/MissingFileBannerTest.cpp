/*
 * Checks where the banner about a missing or unreadable file sits and what it says. The first
 * tests use findRoom and bare hosts with plain controls, so that positions can be worked out by
 * hand; the later ones go through an AmpProcessor, whose settings, cabinet store and captured
 * block decide the text. Changes to the state properties are followed by applySettings, and a
 * change to missingDevice by update before the banner is read. Damaged packages and pictures are
 * put in place before the processor or editor that meets them is built.
 */
#include "face/panels/MissingFileBanner.h"

#include "capture/block/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/ParameterIds.h"
#include "resources/UserFolders.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/DevicesTestPackages.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/FaceKit.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace meridian;
using face::findRoom;

namespace
{
using Rect = juce::Rectangle<int>;

/** A control that takes clicks, as the editor's knobs and buttons do. */
struct Control : juce::Component
{
};

/** A host tiled with 100 × 50 controls: every span is blocked. */
struct TiledHost : juce::Component
{
    // Ten rows of eight controls cover the host edge to edge. Each has 5000 of its 400000 square
    // pixels, well under the twelfth above which a control stops counting as an obstacle.
    TiledHost()
    {
        setSize (800, 500);
        for (int y = 0; y < 500; y += 50)
            for (int x = 0; x < 800; x += 100)
            {
                auto& control = *controls.emplace_back (std::make_unique<Control>());
                control.setBounds (x, y, 100, 50);
                addAndMakeVisible (control);
            }
    }
    std::vector<std::unique_ptr<Control>> controls;
};

// Runs a 220 Hz sine through the processor in blocks of 64 samples, as the callers prepared it.
// The phase runs on from block to block but starts at zero again with each call.
void feed (AmpProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 64);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 64; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, 0.3f * (float) std::sin (phase));
        processor.processBlock (buffer, midi);
    }
}

face::MissingFileBanner* bannerOf (juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* banner = dynamic_cast<face::MissingFileBanner*> (child))
            return banner;
    return nullptr;
}
} // namespace

TEST (FindRoom, PicksTheLargestUsefulSpanCentredInIt)
{
    struct Case
    {
        const char* name;
        Rect area;
        std::vector<Rect> obstacles;
        Rect expected;
    };
    // The result is at most 420 × 150 and centred: in 600 × 300 it starts at (600 - 420) / 2 = 90
    // and (300 - 150) / 2 = 75. Obstacles are kept 2 px clear on each side, so a gap of 44 leaves
    // 40, which is just wide enough, and a gap of 43 leaves 39, which gives an empty rectangle.
    // The bar from y = 60 to 70 leaves 58 rows above it and 128 below, so the lower span wins.
    const std::vector<Case> cases {
        { "an open room of 600 x 300", { 0, 0, 600, 300 }, {}, { 90, 75, 420, 150 } },
        { "an open room too small", { 0, 0, 39, 300 }, {}, {} },
        { "a gap of 44 leaves a span of 40", { 0, 0, 200, 100 }, { { 0, 0, 78, 100 }, { 122, 0, 78, 100 } }, { 80, 0, 40, 100 } },
        { "a gap of 43 leaves nothing", { 0, 0, 200, 100 }, { { 0, 0, 78, 100 }, { 121, 0, 79, 100 } }, {} },
        { "a span of 150 x 64 beats a lower one", { 0, 0, 600, 200 }, { { 0, 60, 600, 10 } }, { 90, 72, 420, 128 } },
        { "obstacles outside the area are ignored", { 0, 0, 600, 300 }, { { 700, 0, 50, 50 } }, { 90, 75, 420, 150 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (findRoom (c.area, c.obstacles), c.expected);
    }
}

TEST (MissingFileBanner, EveryBlockedSpanPutsItOnABottomStrip)
{
    TiledHost host;
    // The banner adds itself to the host and is deleted with it, so the raw pointer is only
    // borrowed here.
    auto* banner = new face::MissingFileBanner (host, [] { return juce::String ("missing"); });
    EXPECT_TRUE (banner->isVisible());
    // With no free span it falls back to a strip 64 high, 6 px in from the edges: 800 - 12 = 788
    // wide, its top at 500 - 6 - 64 = 430.
    EXPECT_EQ (banner->getBounds(), Rect (6, 430, 788, 64));
    EXPECT_EQ (host.getChildComponent (host.getNumChildComponents() - 1), banner);
    // Both flags start true so that the call has to clear them. The strip lies over live controls,
    // and clicks must pass through to them.
    bool onSelf = true, onChildren = true;
    banner->getInterceptsMouseClicks (onSelf, onChildren);
    EXPECT_FALSE (onSelf || onChildren);
    EXPECT_FALSE (banner->getWantsKeyboardFocus());
}

TEST (MissingFileBanner, SitsInAMarkedRoomAndCountsOnlySmallClickingControls)
{
    juce::Component host;
    host.setSize (1000, 600);
    juce::Component room; // a panel where the banner may sit, full of its own controls
    room.getProperties().set ("missingFileRoom", true);
    room.setBounds (100, 300, 700, 250);
    Control inRoom;
    // 42000 square pixels is under a twelfth of the host's 600000, so by size alone this would be
    // an obstacle. Only its place inside the marked room keeps it out of the list.
    inRoom.setBounds (0, 0, 700, 60);
    room.addAndMakeVisible (inRoom);
    host.addAndMakeVisible (room);

    Control board; // larger than a twelfth of the window: not an obstacle, its children are
    // 280000 square pixels against a limit of 50000: the board itself is passed over and the
    // search goes on into its children, where it finds the knob.
    board.setBounds (0, 0, 1000, 280);
    Control knob;
    knob.setBounds (10, 10, 60, 60);
    board.addAndMakeVisible (knob);
    host.addAndMakeVisible (board);

    auto* banner = new face::MissingFileBanner (host, [] { return juce::String ("missing"); });
    const auto obstacles = banner->collectObstacles();
    ASSERT_EQ (obstacles.size(), 1u);
    EXPECT_EQ (obstacles[0], Rect (10, 10, 60, 60));
    // The room's own controls do not count, so the whole room is free.
    EXPECT_EQ (banner->getBounds(), Rect (240, 350, 420, 150));

    room.setVisible (false); // a hidden room is passed over: the host inset by 6 is searched
    banner->update();
    EXPECT_TRUE (host.getLocalBounds().reduced (6).contains (banner->getBounds()));
    EXPECT_FALSE (banner->getBounds().intersects (Rect (8, 8, 64, 64)));
}

TEST (MissingFileBanner, NamesTheMissingDeviceBeforeTheCabinetAndHidesWhenNothingIsMissing)
{
    VESPER_REQUIRE_GENERATED_ART();
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    processor.prepareToPlay (48000.0, 64);
    processor.parameterState().state.setProperty ("cab_ir_user", "no-such-key", nullptr);
    processor.parameterState().state.setProperty ("cab_ir_name", "Blue Room", nullptr);
    processor.applySettings();
    feed (processor, 20);
    ASSERT_TRUE (processor.isCabinetMissing());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    editor->setSize (900, 600);
    auto* banner = bannerOf (*editor);
    ASSERT_NE (banner, nullptr);
    // The literal is split after the opening quote because a hex escape takes in every hex digit
    // that follows: \x9cBlue would be read as \x9cB. Plexi needs no split, as P is not a hex
    // digit.
    const auto cabinetText = juce::String (juce::CharPointer_UTF8 (
        "This project uses \xe2\x80\x9c" "Blue Room\xe2\x80\x9d, which is not on this computer. Ask whoever sent the project for it, or choose another cabinet."));
    EXPECT_EQ (banner->shownText(), cabinetText);
    EXPECT_TRUE (banner->isVisible());

    // The cabinet is still missing at this point, so the text also shows that a missing device is
    // named first. The field is set directly, and update makes the banner read it.
    processor.getCapturedBlock().missingDevice = "Plexi 59";
    banner->update();
    EXPECT_TRUE (banner->shownText().startsWith (juce::CharPointer_UTF8 ("This project uses \xe2\x80\x9cPlexi 59\xe2\x80\x9d")));
    EXPECT_TRUE (banner->shownText().endsWith ("choose another channel."));

    auto shot = test::paintComponent (*banner);
    test::shotIfAsked (shot, "missing-file-banner");
    EXPECT_GT (test::inkCount (shot, juce::Colours::transparentBlack, 40, banner->getLocalBounds().reduced (12)), 200);

    // Both causes are cleared, and without the two properties the processor goes back to its
    // default cabinet. Where that one is missing as well, the banner rightly stays, so the last
    // checks are skipped.
    processor.getCapturedBlock().missingDevice = {};
    processor.parameterState().state.removeProperty ("cab_ir_user", nullptr);
    processor.parameterState().state.removeProperty ("cab_ir_name", nullptr);
    processor.applySettings();
    if (processor.isCabinetMissing())
        GTEST_SKIP() << "the factory responses are not installed here, so the default cabinet is missing too";
    banner->update();
    EXPECT_FALSE (banner->isVisible());
    EXPECT_TRUE (banner->shownText().isEmpty());
}

TEST (MissingFileBanner, GoesWithItsHostLeavingNoListenerBehind)
{
    // Declared before the host, so it is still alive when the host goes; the host drops it from
    // its children without deleting it.
    Control added;
    auto host = std::make_unique<juce::Component>();
    host->setSize (640, 400);
    juce::Component::SafePointer<face::MissingFileBanner> banner (new face::MissingFileBanner (*host, [] { return juce::String ("x"); }));
    ASSERT_NE (banner.getComponent(), nullptr);
    host->addAndMakeVisible (added); // a child added later does not cover the banner
    EXPECT_EQ (host->getChildComponent (host->getNumChildComponents() - 1), banner.getComponent());
    host->setSize (300, 60); // a low host: the banner takes the inset strip
    EXPECT_EQ (banner->getBounds(), Rect (6, 6, 288, 48));
    host.reset();
    EXPECT_EQ (banner.getComponent(), nullptr);
}

TEST (MissingFileBanner, SaysAFileThatIsHereButRefusedCouldNotBeRead)
{
    const vesper::test::TemporaryHome home;
    const auto devices = userFolder ("VesperAmp").getChildFile ("Devices");
    vesper::test::BlockDevicesFolder folder (devices);
    VESPER_REQUIRE_DEVICES (folder);
    ASSERT_TRUE (devices.getChildFile ("Plexi.meridianrig.zip").replaceWithText ("PK damaged")); // the scan refuses it
    AmpProcessor processor { vesperProduct() };
    processor.prepareToPlay (48000.0, 64);
    const auto quoted = [] (const char* name) { return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d")); };

    // A cabinet response whose bytes the reader refuses (before any load result is taken in).
    const juce::MemoryBlock junk ("not a response at all", 21);
    // The bytes are in the store under the key that add returns, so the cabinet is found but
    // cannot be read. That sets it apart from a key the store does not know, which gives the
    // missing text instead.
    processor.parameterState().state.setProperty ("cab_ir_user", processor.getIrStore().add (junk), nullptr);
    processor.parameterState().state.setProperty ("cab_ir_name", "Blue Room", nullptr);
    processor.applySettings();
    EXPECT_EQ (face::missingFileText (processor), face::refusedFileMessage ("Blue Room", "cabinet"));
    EXPECT_TRUE (face::missingFileText (processor).contains (quoted ("Blue Room") + ", whose file could not be read."));

    // The state's device: its capture refused, a package the scan refused, or not here at all.
    auto& block = processor.getCapturedBlock();
    const int broken = block.findDeviceIndex ("Broken"), other = block.findDeviceIndex ("Mesa");
    ASSERT_GE (broken, 0);
    ASSERT_GE (other, 0);
    auto* device = processor.parameterState().getParameter (ids::preampDevice);
    ASSERT_NE (device, nullptr);
    device->setValueNotifyingHost (device->convertTo0to1 ((float) other)); // somebody chooses: a fresh start no longer moves on
    processor.applySettings();
    device->setValueNotifyingHost (device->convertTo0to1 ((float) broken));
    // The refusal does not arrive at once, so messages are pumped while settings are applied and
    // single blocks run. Both conditions are needed: the device must be the selected one and its
    // refusal must be reported.
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&]
    {
        processor.applySettings();
        feed (processor, 1);
        return block.selectedName == "Broken" && processor.refusedDeviceName().isNotEmpty();
    }));
    EXPECT_EQ (face::missingFileText (processor), face::refusedFileMessage ("Broken", "channel"));

    // Plexi is the package overwritten above, so its file exists and was refused. Plexi 59 only
    // begins with the same name, and that must not be taken for a match.
    block.missingDevice = "Plexi";
    EXPECT_EQ (face::missingFileText (processor), face::refusedFileMessage ("Plexi", "channel"));
    block.missingDevice = "Plexi 59";
    EXPECT_EQ (face::missingFileText (processor), face::missingFileMessage ("Plexi 59", "channel")) << "a device that is not here keeps its sentence";
    block.missingDevice = {};
}

TEST (MissingFileBanner, AChannelWhoseFactoryDeviceWasRefusedNamesThatPackage)
{
    const vesper::test::TemporaryHome home;
    vesper::test::EnvironmentScope environment;
    const auto factory = home.get().getChildFile ("Factory");
    environment.set ("VESPER_FACTORY_DIR", factory.getFullPathName());
    ASSERT_TRUE (factory.getChildFile ("sets").createDirectory());
    ASSERT_TRUE (factory.getChildFile ("sets/VesperAmp.txt").replaceWithText ("Nova Edge.meridianrig.zip\n"));
    ASSERT_TRUE (factory.getChildFile ("Nova Edge.meridianrig.zip").replaceWithText ("PK cut short"));
    AmpProcessor processor { vesperProduct() };

    // The channel asks for its device by rig id, which the damaged package can no longer tell.
    processor.getCapturedBlock().missingDevice = "x88-ir-altered-c14c";
    // The id cannot be matched to a package that does not open, so the name shown has to come from
    // the file name, here without its extension.
    EXPECT_EQ (face::missingFileText (processor), face::refusedFileMessage ("Nova Edge", "channel"));
    processor.getCapturedBlock().missingDevice = {};
}

// A cockpit picture that is there but damaged is drawn plain; while no channel or cabinet is
// missing, the banner says so and names it.
TEST (MissingFileBanner, NamesCockpitPicturesThatCouldNotBeReadWhileNothingIsMissing)
{
    VESPER_REQUIRE_GENERATED_ART();
    const ::vesper::test::TemporaryHome home;
    ::vesper::test::TemporaryFolder art;
    // The pictures are copied first, so that damaging one leaves the shared generated set as it
    // was.
    ASSERT_TRUE (meridian::test::generatedCockpitArtFolder().copyDirectoryTo (art.get()));
    ASSERT_TRUE (art.get().getChildFile ("socket.webp").replaceWithText ("not a picture"));
    ::vesper::test::EnvironmentScope environment;
    environment.set ("VESPER_ART_DIR", art.get().getFullPathName());

    AmpProcessor processor { vesperProduct() };
    processor.prepareToPlay (48000.0, 64);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    editor->setSize (900, 600);
    auto* banner = bannerOf (*editor);
    ASSERT_NE (banner, nullptr);
    banner->update();
    EXPECT_TRUE (banner->shownText().startsWith ("Some of the cockpit's pictures could not be read (socket.webp)")) << banner->shownText();
    EXPECT_TRUE (banner->isVisible());
    editor.reset();
}
