// Escape closes a sheet as a player presses it: keys sent through a window, wherever the
// editor's keyboard focus is, for a plain host and for each sheet the console shows.
#include "face/console/Console.h"
#include "face/console/ConsoleStage.h"
#include "face/console/StatusSection.h"
#include "face/panel/Sheet.h"
#include "face/panels/CabPanel.h"
#include "face/panels/LoadBreakdown.h"
#include "face/panels/MidiPanel.h"
#include "processor/AmpProcessor.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/ProductWithFileCabinets.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace meridian;

const juce::KeyPress escape (juce::KeyPress::escapeKey);

/** A host that wants the focus, as the console does, and counts the keys it is left. */
struct Host : juce::Component
{
    Host() { setWantsKeyboardFocus (true); }
    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }
    int keys = 0;
};

struct SheetEscape : ::testing::Test
{
    SheetEscape()
    {
        window.addAndMakeVisible (host);
        host.setBounds (window.getLocalBounds());
        host.grabKeyboardFocus();
    }

    /** A sheet on the host around a card holding a key that can take the focus. */
    void open()
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (200, 100);
        key = std::make_unique<juce::TextButton> ("OK");
        key->setWantsKeyboardFocus (true);
        content->addAndMakeVisible (*key);
        key->setBounds (10, 10, 80, 24);
        sheet = std::make_unique<face::Sheet> (std::move (content));
        sheet->onClose = [this] { ++closes; };
        host.addAndMakeVisible (*sheet);
        sheet->setBounds (host.getLocalBounds());
    }
    test::KeyWindow window { 600, 400 };
    Host host;
    std::unique_ptr<face::Sheet> sheet;
    std::unique_ptr<juce::TextButton> key; // a child of the sheet's content
    int closes = 0;
};

TEST_F (SheetEscape, TakesTheFocusWhenShownSoEscapeClosesIt)
{
    ASSERT_TRUE (host.hasKeyboardFocus (false));
    open();
    EXPECT_TRUE (sheet->hasKeyboardFocus (false));
    EXPECT_TRUE (window.press (escape));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (host.keys, 0);
}

TEST_F (SheetEscape, EscapeClosesItWithTheFocusOnItsHostOrInsideIt)
{
    open();
    host.grabKeyboardFocus(); // the editor took the focus back
    EXPECT_TRUE (window.press (escape));
    EXPECT_EQ (closes, 1);

    key->grabKeyboardFocus(); // a key of the card
    ASSERT_TRUE (key->hasKeyboardFocus (false));
    EXPECT_TRUE (window.press (escape));
    EXPECT_EQ (closes, 2);
    EXPECT_EQ (host.keys, 0);
}

TEST_F (SheetEscape, OtherKeysAndEscapeWithAModifierReachTheHost)
{
    open();
    for (const auto& focus : { static_cast<juce::Component*> (&host), static_cast<juce::Component*> (sheet.get()) })
    {
        focus->grabKeyboardFocus();
        EXPECT_TRUE (window.press (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (window.press (juce::KeyPress ('a', {}, 'a')));
    }
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (host.keys, 4);
}

TEST_F (SheetEscape, AGoneSheetLeavesItsHostsKeysAlone)
{
    open();
    sheet.reset();
    host.grabKeyboardFocus();
    EXPECT_TRUE (window.press (escape));
    EXPECT_EQ (host.keys, 1);
    EXPECT_EQ (closes, 0);
}

/** The console in a window, with the player's files in a temporary home. */
struct ConsoleSheetEscape : ::testing::Test
{
    void SetUp() override
    {
        if (! test::hasGeneratedCockpitArt())
            GTEST_SKIP() << "no generated art at " << test::generatedCockpitArtFolder().getFullPathName();
        sky.set ("VESPER_SKY", "off"); // a window without a screen has no OpenGL
        processor = std::make_unique<AmpProcessor> (::vesper::test::productWithFileCabinets());
        console = ::meridian::test::editorAs<face::Console> (*processor);
        ASSERT_NE (console, nullptr);
        console->setSize (face::ConsoleSize::startWidth, face::ConsoleSize::startHeight);
        window.setSize (console->getWidth(), console->getHeight());
        window.addAndMakeVisible (*console);
        ASSERT_TRUE (console->isShowing());
    }
    void TearDown() override
    {
        console.reset();
        ::vesper::test::dispatchPendingMessages();
    }

    ::vesper::test::TemporaryHome home;
    test::GeneratedArtScope art;
    ::vesper::test::EnvironmentScope sky;
    test::KeyWindow window { 100, 100 };
    std::unique_ptr<AmpProcessor> processor;
    std::unique_ptr<face::Console> console;
};

TEST_F (ConsoleSheetEscape, EscapeClosesEverySheetTheConsoleShows)
{
    struct Case
    {
        const char* name;
        std::function<void (face::Console&)> open;
        std::function<bool (juce::Component&)> isContent;
    };
    const Case cases[] = {
        { "DSP load", [] (face::Console& c) { c.status().loadLegend.onClick(); },
          [] (juce::Component& content) { return dynamic_cast<face::LoadBreakdown*> (&content) != nullptr; } },
        { "MIDI", [] (face::Console& c) { c.showSheet (std::make_unique<face::MidiPanel> ("VesperAmp", "MIDI\n")); },
          [] (juce::Component& content) { return dynamic_cast<face::MidiPanel*> (&content) != nullptr; } },
        { "cabinets", [] (face::Console& c) { c.cabSlider->onPopup(); },
          [] (juce::Component& content) { return dynamic_cast<face::CabPanel*> (&content) != nullptr; } },
    };
    for (const auto& sheetCase : cases)
    {
        SCOPED_TRACE (sheetCase.name);
        console->grabKeyboardFocus(); // as after the click on the console that opened it
        sheetCase.open (*console);
        ASSERT_NE (console->currentSheet, nullptr);
        ASSERT_TRUE (sheetCase.isContent (console->currentSheet->getContent()));
        EXPECT_TRUE (window.press (escape));
        ::vesper::test::dispatchPendingMessages();
        EXPECT_EQ (console->currentSheet, nullptr);
        EXPECT_FALSE (console->isFullScreen());
    }
}
} // namespace
