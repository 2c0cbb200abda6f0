#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quillmark::appkit
{
/** A modal one-line prompt with "OK" (Return) and "Cancel" (Escape), for naming things. It
    returns at once; the callback runs later on the message thread with the trimmed text, and
    only for OK with a text left after cleaning. The window deletes itself when dismissed. */
class TextPrompt
{
public:
    using Callback = std::function<void (const juce::String&)>;
    /** The modal window's end: its result code (1 OK, 0 Cancel) and the field's text. */
    using Finish = std::function<void (int result, const juce::String& fieldText)>;
    /** Puts a prompt on screen and calls `finish` when it is dismissed. */
    using Presenter = std::function<void (const juce::String& title, const juce::String& initialText, Finish finish)>;

    static constexpr int maxCharacters = 128;
    static constexpr const char* fieldName = "v";

    /** Shows the prompt through `presenter`, the framework's alert window when empty. */
    static void show (const juce::String& title, const juce::String& initialText, Callback callback,
                      Presenter presenter = {});

    /** The name a field's text gives: control characters and invisible or direction marks
        removed, white space trimmed, at most `maxCharacters`; empty means refused. */
    [[nodiscard]] static juce::String acceptedText (const juce::String& fieldText);

    /** The alert window with its field "v" and the two buttons, not yet shown. */
    [[nodiscard]] static std::unique_ptr<juce::AlertWindow> makeWindow (const juce::String& title,
                                                                        const juce::String& initialText);

    /** The default presenter: the window from `makeWindow`, modal with keyboard focus. */
    static void presentWindow (const juce::String& title, const juce::String& initialText, Finish finish);
};

/** Shows the framework's prompt window; see TextPrompt. */
void textPrompt (const juce::String& title, const juce::String& initialText, TextPrompt::Callback callback);
} // namespace quillmark::appkit
