// The settings menu of the stand-alone application: its window and input sections, and the
// MIDI and load sheets it and the load legend open over the console.
#include "face/console/Console.h"
#include "face/console/ConsoleStage.h"
#include "face/console/StatusSection.h"
#include "face/panels/LoadBreakdown.h"
#include "face/panels/MidiPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/MidiControllers.h"
#include "resources/ParameterIds.h"
#include "tests/support/FakeStandaloneHost.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;
using face::Console;

// The pointers refer to items inside the menu, so they are valid only while that menu lives and is
// not changed. Submenus are not entered; callers pass an item's subMenu to look inside it.
std::vector<const juce::PopupMenu::Item*> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.push_back (&it.getItem());
    return items;
}

// Gives the first item whose text matches exactly, or null, so tests check the result before
// following it.
const juce::PopupMenu::Item* itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (const auto* item : itemsOf (menu))
        if (item->text == text)
            return item;
    return nullptr;
}

std::unique_ptr<AmpProcessor> standaloneProcessor()
{
    // JUCE reads this setting while an AudioProcessor is being constructed, so it must be set
    // first. It is put back afterwards, or processors made later would also take themselves for
    // stand-alone ones.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto made = std::make_unique<AmpProcessor> (vesperProduct());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return made;
}

struct StandaloneSettings : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    // The order of these members matters: the processor needs the home, and the console needs both
    // the art and the processor. Destruction runs in reverse, so the console goes before the
    // processor it edits.
    std::unique_ptr<AmpProcessor> processor = standaloneProcessor();
    std::unique_ptr<Console> console = ::meridian::test::editorAs<Console> (*processor);

    // Runs after the members are built and before the test body.
    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }
};

TEST_F (StandaloneSettings, TheMenuOpensWithTheWindowAndInputSectionsAndOffersMidi)
{
    ASSERT_NE (console, nullptr);
    ASSERT_TRUE (processor->isStandalone());
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    auto* mode = processor->parameterState().getParameter (ids::stereoMode);
    // The mode is set explicitly, so the input lines checked below do not depend on its starting
    // value.
    mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f));

    juce::PopupMenu menu;
    console->fillSettingsMenu (menu);
    juce::StringArray headers;
    for (const auto* item : itemsOf (menu))
        if (item->isSectionHeader)
            headers.add (item->text);
    ASSERT_FALSE (headers.isEmpty());
    EXPECT_EQ (headers[0], "WINDOW"); // the editor may add its own window sections after it
    // Drops whatever comes before the input section. If "INPUT" is missing, indexOf() gives -1,
    // nothing is removed and the comparison below fails.
    headers.removeRange (0, headers.indexOf ("INPUT"));
    EXPECT_EQ (headers.joinIntoString (","), "INPUT,OUTPUT,GATE");
    ASSERT_NE (itemNamed (menu, "Full screen"), nullptr);
    EXPECT_FALSE (itemNamed (menu, "Full screen")->isTicked);

    // Without the application's input picker the processor's own routing is offered.
    const auto* inputs = itemNamed (menu, "IN  Left");
    ASSERT_NE (inputs, nullptr);
    ASSERT_NE (inputs->subMenu, nullptr);
    juce::StringArray lines;
    // A star marks the ticked line, so one string checks the texts, their order and the selection
    // together.
    for (const auto* item : itemsOf (*inputs->subMenu))
        lines.add (item->text + (item->isTicked ? " *" : ""));
    EXPECT_EQ (lines.joinIntoString ("|"), "Left *|Right|L+R, combs a DI with a mic");
    // Calls the item's action directly, as choosing it would. Channels count from 0, so the right
    // input is 1.
    itemNamed (*inputs->subMenu, "Right")->action();
    EXPECT_EQ (processor->getInputChannel(), 1);

    const auto* midi = itemNamed (menu, "MIDI...");
    ASSERT_NE (midi, nullptr);
    EXPECT_FALSE (midi->isTicked);
    midi->action();
    ASSERT_NE (console->currentSheet, nullptr);
    auto* panel = dynamic_cast<face::MidiPanel*> (&console->currentSheet->getContent());
    ASSERT_NE (panel, nullptr);
    // The sheet lists the controllers the console polls, in the order it polls them.
    juce::StringArray numbers;
    // Only command rows whose first column is purely digits are controller numbers; headings and
    // other rows are passed over.
    for (const auto& entry : panel->commands().entries())
        if (entry.kind == face::MidiCommandText::commandRow && entry.first.containsOnly ("0123456789"))
            numbers.add (entry.first);
    juce::StringArray polled;
    for (int number : midi::controllerNumbers)
        polled.add (juce::String (number));
    // StringArray compares element by element, so a different order fails as well as a missing
    // number.
    EXPECT_EQ (numbers, polled);
}

// Beside the application's holder the console installs its input picker, keeps the first run in
// its settings file and lists the picker's inputs in place of the processor's own routing.
TEST_F (StandaloneSettings, TheHolderInstallsThePickerKeepsTheFirstRunAndListsItsInputs)
{
    ::vesper::test::FakeStandaloneHost host;
    // The host is filled in before the new console is made, since the console looks for it while
    // being built.
    host.label = "IN 3 + IN 4";
    host.inputs = { "the picker's list" };
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    auto* mode = processor->parameterState().getParameter (ids::stereoMode);
    mode->setValueNotifyingHost (mode->convertTo0to1 (0.0f));
    // The fixture's console was built before this host existed, so a second one takes its place.
    console = ::meridian::test::editorAs<Console> (*processor);
    ASSERT_NE (console, nullptr);
    EXPECT_EQ (host.installs, 1);
    EXPECT_TRUE (host.settings.getBoolValue ("stereoSpaceSet"));
    // The mode was set to 0 above, so the 2 comes from the first-run setup, which also leaves its
    // mark in the host's settings.
    EXPECT_EQ (juce::roundToInt (processor->parameterState().getRawParameterValue (ids::stereoMode)->load()), 2);

    juce::PopupMenu menu;
    console->fillSettingsMenu (menu);
    const auto* inputs = itemNamed (menu, "IN  IN 3 + IN 4");
    ASSERT_NE (inputs, nullptr);
    ASSERT_NE (inputs->subMenu, nullptr);
    EXPECT_NE (itemNamed (*inputs->subMenu, "the picker's list"), nullptr);

    // With an empty label the menu falls back to the processor's own routing, still on the left
    // input.
    host.label = {}; // a device without inputs
    juce::PopupMenu without;
    console->fillSettingsMenu (without);
    EXPECT_EQ (itemNamed (without, "IN  IN 3 + IN 4"), nullptr);
    EXPECT_NE (itemNamed (without, "IN  Left"), nullptr);
    // The host is a local and dies at the end of this body, while the console belongs to the
    // fixture and would outlive it.
    console.reset(); // before the host goes
}

TEST_F (StandaloneSettings, TheLoadLegendOpensTheLoadSheetInPlaceOfTheMidiSheet)
{
    console->setSize (meridian::face::ConsoleSize::startWidth, meridian::face::ConsoleSize::startHeight);
    // A sheet is already open when the legend is clicked, so the cast below proves that its
    // content was replaced.
    console->showSheet (std::make_unique<face::MidiPanel> ("VesperAmp", "MIDI\n"));
    ASSERT_TRUE (console->status().loadLegend.onClick != nullptr);
    console->status().loadLegend.onClick();
    ASSERT_NE (console->currentSheet, nullptr);
    auto* load = dynamic_cast<face::LoadBreakdown*> (&console->currentSheet->getContent());
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (load->getWidth(), 360);
    // The height is a fixed 164 plus whole rows of 22; three rows would give 230. The number of
    // rows is left open.
    EXPECT_EQ ((load->getHeight() - 164) % 22, 0) << load->getHeight();
    EXPECT_EQ (console->currentSheet->getBounds(), console->getLocalBounds());
}
} // namespace
