// The console's cabinet glue: the drawn-cabinet menu, the slider's steps, drops and the sheet.
#include "cabinets/UserIrFolder.h"
#include "face/cabinets/CabinetSection.h"
#include "face/console/Console.h"
#include "face/console/ConsoleHost.h"
#include "face/console/ConsoleStage.h"
#include "face/panels/CabPanel.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/CabirIrFiles.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;
using face::Console;

// The pointers refer to items inside the menu, so the menu has to outlive the list and stay
// unchanged. Submenus are not entered.
std::vector<const juce::PopupMenu::Item*> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());
    return items;
}

// Turns the slider's 0 to 1 value back into a step number: with 7 steps, a value of 2/6 gives 6 x
// 2/6 = 2. Rounding absorbs the float error.
int stepOf (const face::PlateSlider& slider) { return juce::roundToInt ((float) (slider.steps - 1) * slider.getValue()); }

// A console on an edition with drawn cabinets. The console is declared after its processor, so it
// is destroyed first, and it is already built when SetUp runs.
struct DrawnCabinets : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<Console> console = ::meridian::test::editorAs<Console> (processor);
    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }
    channels::Channels& model() { return console->engine->channels; }
};

TEST_F (DrawnCabinets, MenuListsTheChannelsDrawnCabinetsAndTheOffItem)
{
    ASSERT_NE (console, nullptr);
    const int count = (int) model().def.cabinetSlots.size();
    ASSERT_GE (count, 2);
    model().setCabinetOn (true);
    juce::PopupMenu menu;
    console->cabinets().fillDrawnCabs (menu);
    const auto items = itemsOf (menu);
    ASSERT_EQ ((int) items.size(), count + 3); // header, cabinets, separator, off
    EXPECT_TRUE (items.front()->isSectionHeader);
    EXPECT_EQ (items.front()->text, "CABINET");
    EXPECT_TRUE (items[(size_t) count + 1]->isSeparator);
    EXPECT_EQ (items.back()->text, "CABINET OFF");
    EXPECT_FALSE (items.back()->isTicked);
    // The header takes index 0, so cabinet i is item i + 1.
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (items[(size_t) i + 1]->text, model().cabinetSlotLabel (i));
        EXPECT_EQ (items[(size_t) i + 1]->isTicked, i == model().activeCabinetSlot());
    }

    // Picks a slot that is not active, wrapping at the end: with two slots and slot 1 active, (1 +
    // 1) % 2 = 0. This needs the two slots asserted above.
    const int other = (model().activeCabinetSlot() + 1) % count;
    // Running the item's action directly does what a click in the open menu would do, and the
    // slider has to follow without further calls.
    items[(size_t) other + 1]->action();
    EXPECT_EQ (model().activeCabinetSlot(), other);
    EXPECT_TRUE (model().cabinetOn());
    EXPECT_EQ (stepOf (*console->cabSlider), other);

    items.back()->action();
    EXPECT_FALSE (model().cabinetOn());
    // A second menu is filled because the first one's ticks show the state at the time it was
    // filled. With the cabinet off, the active slot loses its tick and only the off item has one.
    juce::PopupMenu off;
    console->cabinets().fillDrawnCabs (off);
    const auto offItems = itemsOf (off);
    EXPECT_TRUE (offItems.back()->isTicked);
    for (int i = 0; i < count; ++i)
        EXPECT_FALSE (offItems[(size_t) i + 1]->isTicked);
}

TEST_F (DrawnCabinets, SliderStepsFollowTheCabinetCountAndKeepTheStep)
{
    const int count = (int) model().def.cabinetSlots.size();
    // The slider keeps at least two steps, however short the list.
    EXPECT_EQ (console->cabSlider->steps, std::max (2, count));
    EXPECT_TRUE (console->cabSlider->isEnabled());

    console->cabSlider->steps = 7; // as if the list had changed under it
    // Step 2 of 7, a position that need not match the model. The refresh must take both the step
    // count and the position from the model again.
    console->cabSlider->setValue (2.0f / 6.0f);
    console->cabinetsChanged();
    EXPECT_EQ (console->cabSlider->steps, std::max (2, count));
    EXPECT_EQ (stepOf (*console->cabSlider), std::min (model().activeCabinetSlot(), count - 1));
    ASSERT_TRUE (console->cabSlider->onStep != nullptr);
    // The callback receives a step number, which for drawn cabinets is the slot itself.
    console->cabSlider->onStep (1);
    EXPECT_EQ (model().activeCabinetSlot(), 1);
}

// The same console on a product whose cabinets are files, with the IR folder inside the temporary
// home.
struct FileCabinets : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    meridian::test::GeneratedArtScope art;
    AmpProcessor processor { ::vesper::test::productWithFileCabinets() };
    std::unique_ptr<Console> console = ::meridian::test::editorAs<Console> (processor);
    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }
    channels::Channels& model() { return console->engine->channels; }
    juce::File irs() const { return userIrFolder (processor.getProduct().keyText()); }
};

TEST_F (FileCabinets, DropsReachTheImportAndTheSliderGainsAStep)
{
    ASSERT_NE (console, nullptr);
    // Counted first because factory cabinets may be installed; the later checks use the
    // difference.
    const int before = model().irLibrary.files().size();
    const auto source = home.get().getChildFile ("drops/Cab.wav");
    (void) source.getParentDirectory().createDirectory();
    const auto wav = ::vesper::test::makeWav ({ ::vesper::test::decayingNoise (600, 3) }, { 48000.0, 1, 24, false, false, {}, 0 });
    ASSERT_TRUE (source.replaceWithData (wav.getData(), wav.getSize()));

    juce::StringArray refusals;
    console->cabinets().cabinetImport(); // the host exists once the import does
    // Replaces the message box with a list of its texts, so a refusal neither opens a window nor
    // waits for an answer.
    console->host().showBox = [&refusals] (const juce::MessageBoxOptions& options, std::function<void (int)>)
    { refusals.add (options.getTitle() + ": " + options.getMessage()); };
    ASSERT_TRUE (console->isInterestedInFileDrag ({ source.getFullPathName() }));
    console->filesDropped ({ source.getFullPathName() }, 10, 10);

    EXPECT_TRUE (irs().getChildFile ("Cab.wav").existsAsFile());
    EXPECT_EQ (model().irLibrary.files().size(), before + 1);
    // With no factory cabinets the list now holds one file, and the slider still has max(2, 1) = 2
    // steps.
    EXPECT_EQ (console->cabSlider->steps, std::max (2, before + 1));
    EXPECT_TRUE (refusals.isEmpty()) << refusals.joinIntoString ("\n");

    const auto damaged = home.get().getChildFile ("drops/Broken.wav");
    // The name passes as a WAV but the content does not, so the file is refused when it is read.
    // The list must keep the length the good file gave it.
    ASSERT_TRUE (damaged.replaceWithText ("not a wave"));
    console->filesDropped ({ damaged.getFullPathName() }, 10, 10);
    ASSERT_EQ (refusals.size(), 1);
    EXPECT_TRUE (refusals[0].startsWith ("Not added: ")) << refusals[0];
    EXPECT_TRUE (refusals[0].contains ("Broken.wav")) << refusals[0];
    EXPECT_EQ (model().irLibrary.files().size(), before + 1);
}

TEST_F (FileCabinets, TheCabinetSheetOpensOverTheConsoleAndItsOkKeyClosesIt)
{
    console->setSize (meridian::face::ConsoleSize::startWidth, meridian::face::ConsoleSize::startHeight);
    console->cabSlider->onPopup(); // the slider's menu click opens the sheet in file mode
    ASSERT_NE (console->currentSheet, nullptr);
    // Confirms that the sheet's content is the cabinet panel; the cast gives null for any other.
    auto* panel = dynamic_cast<face::CabPanel*> (&console->currentSheet->getContent());
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->onDone != nullptr);
    panel->onDone();
    // The sheet may still be there when the key's callback returns, so messages are pumped until
    // the console has let go of it.
    EXPECT_TRUE (::vesper::test::pumpMessagesUntil ([this] { return console->currentSheet == nullptr; }, 2000));
}
} // namespace
