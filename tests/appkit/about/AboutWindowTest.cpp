// The about panel in a real call-out box: runs under a display (tests/scripts/face_window.sh starts Xvfb); skipped without one.
#include "tests/support/AboutRig.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quillmark::appkit;
using vesper::test::AboutRig;

namespace
{
// JUCE treats a non-null createInstance as the mark of a standalone application, so this only has
// to exist; it creates no application object.
juce::JUCEApplicationBase* noApplication() { return nullptr; }

bool hasDisplay()
{
    // Set before the Desktop call below, which may bring up the windowing code. A factory that is
    // already installed is kept.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = &noApplication;
    // The variable is tested first, so without DISPLAY the Desktop is never asked. A set variable
    // alone is not enough, since the primary display can still be null.
    return std::getenv ("DISPLAY") != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::CallOutBox* callOutIn (juce::Component& window)
{
    // Looks at direct children only, so it finds a box parented to the window itself. Null doubles
    // as the "closed" answer the waits below poll for.
    for (auto* child : window.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            return box;
    return nullptr;
}

struct Editor : juce::Component
{
    explicit Editor (AboutRig& rig)
    {
        // The rig owns the badge and the editor merely shows it, so the rig has to outlive the
        // editor.
        addAndMakeVisible (rig.badge);
        rig.badge.setBounds (40, 30, 80, 36);
        setSize (1100, 900);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1a1826)); }
};
} // namespace

TEST (FaceWindow, TheBadgeOpensTheAboutPanelInACallOutBox)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display (run through tests/scripts/face_window.sh)";

    AboutRig rig;
    juce::DocumentWindow window ("About check", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    // The window takes its size from the content, 1100 by 900, but does not own it. The unique_ptr
    // on the next line does, and being declared last it is destroyed before the window and the
    // rig.
    window.setContentNonOwned (new Editor (rig), true);
    std::unique_ptr<juce::Component> editor (window.getContentComponent());
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    auto& badge = rig.badge;

    // Pressed inside, released outside: nothing opens.
    badge.mouseUp (meridian::test::mouseAt (badge, { 300.0f, 300.0f }));
    // The condition never holds, so the wait runs its full 100 ms, giving an unwanted box time to
    // appear.
    vesper::test::pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (callOutIn (window), nullptr);

    badge.mouseUp (meridian::test::mouseAt (badge, { 10.0f, 10.0f }));
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&] { return callOutIn (window) != nullptr; }, 5000));
    auto* box = callOutIn (window);
    AboutPanel* panel = nullptr;
    for (auto* child : box->getChildren())
        if (auto* found = dynamic_cast<AboutPanel*> (child))
            panel = found;
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->isInOverlay());
    EXPECT_FALSE (panel->getCloseButton().isVisible());
    // It points at the badge: its arrow side lies below the badge.
    EXPECT_GE (box->getY(), badge.getBottom() - 4);
    vesper::test::pumpMessagesUntil ([] { return false; }, 200);
    const float scale = (float) juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    meridian::test::shotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, scale), "about-callout");

    // The box goes away through a posted message, so its removal shows only after the loop has
    // been pumped.
    box->dismiss();
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return callOutIn (window) == nullptr; }, 5000));

    // With the badge as its own host the panel falls back to the call-out box.
    badge.showAbout (&badge);
    EXPECT_EQ (badge.getOverlay(), nullptr);
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&] { return callOutIn (window) != nullptr; }, 5000));
    callOutIn (window)->dismiss();
    vesper::test::pumpMessagesUntil ([&] { return callOutIn (window) == nullptr; }, 5000);

    // Over the whole editor instead: the overlay, taking the keyboard focus.
    badge.showAbout (nullptr);
    ASSERT_NE (badge.getOverlay(), nullptr);
    // With a null host the overlay is parented to the window, not to the content component that
    // holds the badge.
    EXPECT_EQ (badge.getOverlay()->getParentComponent(), &window);
    vesper::test::pumpMessagesUntil ([&] { return badge.getOverlay()->hasKeyboardFocus (false); }, 2000);
    meridian::test::shotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, scale), "about-overlay");

    // A right-click on the credits offers the one menu item, which copies the same stamp.
    auto& overlaid = badge.getOverlay()->getPanel();
    // A popup menu is a desktop component of its own. A rise in this count shows that it has
    // opened, and as the newest it sits at the last index.
    const int before = juce::Desktop::getInstance().getNumComponents();
    overlaid.mouseDown (meridian::test::mouseAt (overlaid, overlaid.getCreditsBox().getCentre().toFloat(),
                                                 juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > before; }, 5000));
    // Opening the menu must not copy anything; only choosing the item does.
    EXPECT_TRUE (rig.copied.empty());
    auto* menu = juce::Desktop::getInstance().getComponent (juce::Desktop::getInstance().getNumComponents() - 1);
    // The keys go straight to the menu component, so the test does not depend on the menu having
    // focus. Down highlights the first item and return chooses it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (vesper::test::pumpMessagesUntil ([&] { return ! rig.copied.empty(); }, 5000));
    EXPECT_EQ (rig.copied.front(), overlaid.getBuildStamp());
    EXPECT_TRUE (overlaid.isShowingCopied());
    window.setVisible (false);
}
