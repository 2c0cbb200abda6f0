// The text prompt's own window: runs under a display (tests/scripts/face_window.sh starts Xvfb); skipped without one.
#include "appkit/TextPrompt.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using quillmark::appkit::TextPrompt;

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// Must be asked before a test makes a window, since it also sets JUCE up for a program that has no
// application class.
bool hasDisplay()
{
    // JUCE takes a program for a stand-alone one when this pointer is set. It is set before the
    // desktop is asked below, and one that is already there is left alone.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = &noApplication;
    // The variable is tested first, so without it the desktop is not touched. The variable alone
    // is not enough: a primary display must be found too.
    return std::getenv ("DISPLAY") != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Gives the frontmost modal window, or null when nothing is modal or the front one is no
// AlertWindow.
juce::AlertWindow* openPrompt()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
}
} // namespace

TEST (FaceWindow, TheTextPromptAnswersReturnAndEscape)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display (run through tests/scripts/face_window.sh)";

    // This part looks at a window that was only made; the loop further down opens one through
    // show.
    const auto window = TextPrompt::makeWindow ("Name this cabinet", "Greenback 4x12");
    auto* field = window->getTextEditor ("v");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "Greenback 4x12");
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff2b2f36));
    EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId), juce::Colours::grey);
    EXPECT_EQ (field->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff9778ff));
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), juce::Colours::white);
    ASSERT_EQ (window->getNumButtons(), 2);
    // Each button is noted with the keys it answers to, so captions, order and shortcuts are
    // compared at once. Children that are not buttons, such as the field, are passed over.
    juce::StringArray shortcuts;
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            shortcuts.add (button->getButtonText() + (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)) ? " Return" : "")
                           + (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)) ? " Escape" : ""));
    EXPECT_EQ (shortcuts, juce::StringArray ({ "OK Return", "Cancel Escape" }));

    for (const bool accept : { true, false })
    {
        std::optional<juce::String> answer;
        bool ended = false;
        // No presenter is passed here, so show opens its real window.
        TextPrompt::show ("Name this cabinet", "Greenback", [&] (const juce::String& text) { answer = text; });
        auto* prompt = openPrompt();
        ASSERT_NE (prompt, nullptr);
        // Turns null when the window is deleted, which is how the test sees the end. The plain
        // pointer must not be used after that.
        juce::Component::SafePointer<juce::AlertWindow> watch (prompt);
        // Typing replaces the offered name.
        vesper::test::pumpMessagesUntil ([prompt] { return prompt->getTextEditor ("v")->hasKeyboardFocus (false); }, 2000);
        // Focus comes through the message loop, so it is checked only after the pumping above.
        EXPECT_TRUE (prompt->getTextEditor ("v")->hasKeyboardFocus (false));
        EXPECT_EQ (prompt->getTextEditor ("v")->getHighlightedText(), "Greenback");
        // The blanks around the name show that a typed name is trimmed on this path too.
        prompt->getTextEditor ("v")->setText ("  Blackback 2x12 ");
        meridian::test::shotIfAsked (prompt->createComponentSnapshot (prompt->getLocalBounds()), "text-prompt");
        // The key goes where a typed one goes: to the focused field, then up to the window.
        ASSERT_NE (prompt->getPeer(), nullptr);
        EXPECT_TRUE (prompt->getPeer()->handleKeyPress (juce::KeyPress (accept ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey)));
        // The window closes later, on the message loop, not inside the key press. The answer is
        // read only once the window has gone.
        EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { ended = watch == nullptr; return ended; }, 5000));
        // Return gives the trimmed text; Escape must not call back at all.
        EXPECT_EQ (answer, accept ? std::optional<juce::String> ("Blackback 2x12") : std::nullopt);
    }
}
