// The menus of the console's controls opened as a player opens them, on the editor's default
// and smallest sizes: their items at the look's own size, their windows inside the editor.
#include "face/console/Console.h"
#include "face/console/ConsoleHost.h"
#include "face/console/ConsoleStage.h"
#include "face/console/EffectsSection.h"
#include "face/console/HistorySection.h"
#include "face/console/StatusSection.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"
#include "tests/support/GeneratedCockpitArt.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace meridian;
using face::Console;

/** A screen for the framework to measure menus against when the run has no display; the
    displays found before come back afterwards. */
struct ScreenScope
{
    ScreenScope()
    {
        // Saved before anything is added, so the destructor can put back the list as it was, empty
        // or not.
        saved = list().displays;
        if (! saved.isEmpty())
            return;
        juce::Displays::Display screen {};
        screen.isMain = true;
        screen.totalArea = screen.userArea = { 0, 0, 1920, 1080 };
        screen.scale = 1.0;
        screen.dpi = 96.0;
        list().displays.add (screen);
    }
    ~ScreenScope() { list().displays = saved; }

    // The desktop hands out its displays as const; the cast is what allows the list to be edited.
    static juce::Displays& list() { return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()); }
    juce::Array<juce::Displays::Display> saved;
};

// One row of the table below: open runs the control's own callback, and control finds the
// component the menu should stand beside. Both take the console as an argument, because the table
// exists before any console does.
struct NamedMenu
{
    const char* name;
    std::function<void (Console&)> open;
    std::function<juce::Component& (Console&)> control;
};

// The lambdas that return a control spell out the reference type; without it they would try to
// return a Component by value, which can't be copied.
const NamedMenu namedMenus[] = {
    { "PRESET", [] (Console& c) { c.status().presetLegend.onClick(); }, [] (Console& c) -> juce::Component& { return c.status().presetLegend; } },
    { "REVERB", [] (Console& c) { c.effects().reverbLegend.onClick(); }, [] (Console& c) -> juce::Component& { return c.effects().reverbLegend; } },
    { "delay division", [] (Console& c) { c.effects().delayDivision.onClick(); }, [] (Console& c) -> juce::Component& { return c.effects().delayDivision; } },
    { "register A", [] (Console& c) { c.history().keys[2]->onPopup(); }, [] (Console& c) -> juce::Component& { return *c.history().keys[2]; } },
    { "register D", [] (Console& c) { c.history().keys[5]->onPopup(); }, [] (Console& c) -> juce::Component& { return *c.history().keys[5]; } },
};

// Opens menus on a real console and makes sure none is left behind. Members are built in the order
// they are declared, so the screen exists before the processor and editor, and its old list
// returns only after both are gone.
struct MenuSize : ::testing::Test
{
    void SetUp() override
    {
        if (! test::hasGeneratedCockpitArt())
            GTEST_SKIP() << "no generated art at " << test::generatedCockpitArtFolder().getFullPathName();
        ASSERT_NE (console, nullptr);
    }
    // This runs even when SetUp skipped or failed, so it must not touch the console, which may be
    // null. It also closes a menu left open by an ASSERT that ended a test early.
    void TearDown() override
    {
        close();
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "a menu outlived its test";
    }

    /** The menu window the console shows, or null. */
    juce::Component* openMenu() const
    {
        // The framework names its menu windows "menu". Only direct children are searched, so a
        // menu opened as a separate desktop window gives null and fails the tests that want it
        // inside the editor.
        for (auto* child : console->getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;
        return nullptr;
    }

    // Dismissing only starts the closing; the rest arrives through the message queue. Without
    // dispatching it, the old window could still be found when the next menu opens.
    void close()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        ::vesper::test::dispatchPendingMessages();
    }

    /** Screen pixels per unit of the menu window: a desktop window by its own scale, a child by
        the transforms above it. */
    static float screenScale (juce::Component& window)
    {
        return window.isOnDesktop() ? window.getDesktopScaleFactor() : juce::Component::getApproximateScaleFactorForComponent (&window);
    }

    ::vesper::test::TemporaryHome home;
    test::GeneratedArtScope art;
    ScreenScope screen;
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<Console> console = ::meridian::test::editorAs<Console> (processor);
};

// Opens each menu in turn and measures its rows. The expected height comes from the look's font,
// so a menu shrunk by the scale of its control shows up either in the scale or in the row height.
TEST_F (MenuSize, EveryControlsMenuDrawsItsItemsAtTheLooksSize)
{
    console->setSize (meridian::face::ConsoleSize::startWidth, meridian::face::ConsoleSize::startHeight);
    auto& look = console->host().menuLook;
    const float fontHeight = look.getPopupMenuFont().getHeight();
    // The framework's usual row height for a font: a font 20 high gives rows of 26, and then
    // anything under 13 counts as a separator below.
    const int itemHeight = juce::roundToInt (fontHeight * 1.3f);
    // Menus at the mouse draw at the screen's scale; one given a control would take the control's
    // scale (the board's, about 0.6 here) unless the look says no.
    EXPECT_FALSE (look.shouldPopupMenuScaleWithTargetComponent (juce::PopupMenu::Options().withTargetComponent (console->effects().reverbLegend)));

    for (const auto& named : namedMenus)
    {
        SCOPED_TRACE (named.name);
        named.open (*console);
        auto* window = openMenu();
        ASSERT_NE (window, nullptr) << "the menu opens inside the editor";
        EXPECT_FLOAT_EQ (screenScale (*window), 1.0f);
        EXPECT_EQ (&window->getLookAndFeel(), &look);
        int items = 0;
        for (auto* item : window->getChildren())
        {
            if (item->getHeight() < itemHeight / 2) // a separator
                continue;
            if (item->getNumChildComponents() > 0) // a section header, drawn larger on purpose
                continue;
            EXPECT_EQ (item->getHeight(), itemHeight);
            ++items;
        }
        // The loop skips separators and headers, so a window with nothing else would pass
        // unmeasured; this makes sure that at least one row was checked.
        EXPECT_GT (items, 0);
        close();
        EXPECT_EQ (openMenu(), nullptr);
    }
}

// Runs every menu at both sizes, closing each before the next so that the window found belongs to
// the control just used.
TEST_F (MenuSize, EveryControlsMenuOpensBesideItsControlInsideTheEditorAtTheDefaultAndSmallestSizes)
{
    for (const auto size : { juce::Point<int> (meridian::face::ConsoleSize::startWidth, meridian::face::ConsoleSize::startHeight),
                             juce::Point<int> (meridian::face::ConsoleSize::minWidth, meridian::face::ConsoleSize::minHeight) })
    {
        console->setSize (size.x, size.y);
        for (const auto& named : namedMenus)
        {
            SCOPED_TRACE (juce::String (named.name) + " at " + juce::String (size.x) + "x" + juce::String (size.y));
            named.open (*console);
            auto* window = openMenu();
            ASSERT_NE (window, nullptr);
            // The window is a direct child of the console, so its bounds are already in the
            // console's coordinates.
            EXPECT_TRUE (console->getLocalBounds().contains (window->getBounds())) << window->getBounds().toString();
            auto& control = named.control (*console);
            // The control sits deeper and may be scaled, so its area is converted to the console's
            // coordinates before the two are compared. Rectangles that merely touch don't
            // intersect, so a menu flush with its control passes.
            EXPECT_FALSE (window->getBounds().intersects (console->getLocalArea (&control, control.getLocalBounds())))
                << "below or above its control, not over it";
            close();
        }
    }
}

// Covers both directions: the menu goes above a control near the bottom edge and below one near
// the top.
TEST_F (MenuSize, DelayDivisionMenuOpensAboveItsLegendWhenTheRoomBelowIsShort)
{
    console->setSize (meridian::face::ConsoleSize::startWidth, meridian::face::ConsoleSize::startHeight);
    console->effects().delayDivision.onClick();
    auto* window = openMenu();
    ASSERT_NE (window, nullptr);
    const auto legend = console->getLocalArea (&console->effects().delayDivision, console->effects().delayDivision.getLocalBounds());
    // Guards the premise: with 100 units left under the legend, a menu 150 high has to go above,
    // but one 80 high would fit below and the checks that follow would prove nothing.
    ASSERT_LT (console->getHeight() - legend.getBottom(), window->getHeight()) << "the case needs a menu taller than the room below";
    EXPECT_GE (window->getY(), 0);
    EXPECT_LE (window->getBottom(), legend.getY()) << "above the legend, not over it";

    // Painted while the menu is still open; as a child of the console it appears in the same
    // picture.
    auto shot = test::paintComponent (*console);
    test::shotIfAsked (shot, "delay-division-menu");

    // A register key at the top has the room below it.
    close();
    // The first menu was closed just before, otherwise openMenu could return that window again
    // instead of the key's.
    console->history().keys[2]->onPopup();
    window = openMenu();
    ASSERT_NE (window, nullptr);
    const auto key = console->getLocalArea (console->history().keys[2].get(), console->history().keys[2]->getLocalBounds());
    EXPECT_GE (window->getY(), key.getBottom());
}
} // namespace
