/*
 * Asks for a name in a modal window and passes on the cleaned text. TextPrompt::show wraps the
 * caller's callback in a finish function and hands it to a presenter, which reports a result code
 * and the raw field text. Cleaning sits in that wrapper, so a replacement presenter gets the same
 * filtering as the default window.
 */
#include "appkit/TextPrompt.h"

#include "appkit/NoteCleaner.h"
#include "resources/Palette.h"

namespace quillmark::appkit
{
namespace
{
constexpr juce::uint32 fieldBackground = 0xff2b2f36;
} // namespace

void TextPrompt::show (const juce::String& title, const juce::String& initialText, Callback callback, Presenter presenter)
{
    if (! presenter)
        presenter = presentWindow;
    presenter (title, initialText, [callback = std::move (callback)] (int result, const juce::String& fieldText)
    {
        const auto text = acceptedText (fieldText);
        if (result == 1 && text.isNotEmpty() && callback)
            callback (text);
    });
}

juce::String TextPrompt::acceptedText (const juce::String& fieldText)
{
    juce::String kept;
    for (auto c : fieldText)
        if (c >= 0x20 && ! NoteCleaner::isDropped (c))
            kept << juce::String::charToString (c);
    // The first trim keeps leading spaces from using up the limit, and the second removes a space
    // the cut left at the end: 127 letters, a space and more text give just the 127 letters.
    return kept.trim().substring (0, maxCharacters).trim();
}

std::unique_ptr<juce::AlertWindow> TextPrompt::makeWindow (const juce::String& title, const juce::String& initialText)
{
    auto window = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);
    window->addTextEditor (fieldName, initialText);
    if (auto* field = window->getTextEditor (fieldName))
    {
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldBackground));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colours::grey);
        field->setColour (juce::TextEditor::focusedOutlineColourId, meridian::violet);
        field->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        field->setSelectAllWhenFocused (true);
        // This limits only what the field takes in; acceptedText applies the limit again because
        // text can also come from another presenter.
        field->setInputRestrictions (maxCharacters);
    }
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

void TextPrompt::presentWindow (const juce::String& title, const juce::String& initialText, Finish finish)
{
    // Ownership is given up here, since the last argument of enterModalState makes the framework
    // delete the window.
    auto* window = makeWindow (title, initialText).release();
    // The framework deletes the window after this callback has run.
    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, finish = std::move (finish)] (int result)
    {
        // If the window is already gone, finish still runs, with empty text, which the wrapper
        // made in show drops.
        const auto text = safe != nullptr ? safe->getTextEditorContents (fieldName) : juce::String();
        finish (result, text);
    }), true);
    window->toFront (true);
    // The framework hands the focus to a button; the field takes it so typing replaces the name.
    if (auto* field = window->getTextEditor (fieldName))
        field->grabKeyboardFocus();
}

void textPrompt (const juce::String& title, const juce::String& initialText, TextPrompt::Callback callback)
{
    TextPrompt::show (title, initialText, std::move (callback));
}
} // namespace quillmark::appkit
