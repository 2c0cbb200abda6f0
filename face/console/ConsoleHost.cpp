/*
 * Lets other parts of the program use a Console through a small set of calls without knowing the
 * Console itself. Most calls pass straight on to the console, while notices and questions are
 * built here and go out through showBox. The host keeps a plain reference, so the console has to
 * outlive it.
 */
#include "face/console/ConsoleHost.h"

#include "face/console/Console.h"

namespace meridian::face
{
// showBox starts as JUCE's own asynchronous alert. Since it is a stored function, another
// presenter can be put in its place, and notices and confirmations both follow it.
ConsoleHost::ConsoleHost (Console& consoleIn)
    : showBox ([] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
               { juce::AlertWindow::showAsync (options, std::move (onResult)); }),
      console (consoleIn)
{
}

juce::Component& ConsoleHost::editor() { return console; }

void ConsoleHost::say (const juce::String& text, juce::Point<float> at) { console.nameTag.say (text, at); }

// The point comes first here and the text second, the other way round from say.
void ConsoleHost::sayForAMoment (juce::Point<float> at, const juce::String& text) { console.sayForAMoment (at, text); }

void ConsoleHost::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options) { console.showMenu (std::move (menu), options); }

void ConsoleHost::showSheet (std::unique_ptr<juce::Component> content) { console.showSheet (std::move (content)); }

// Asks the sheet to close through its own onClose and removes nothing itself. With no sheet open,
// or no callback set, nothing happens.
void ConsoleHost::closeSheet()
{
    if (console.currentSheet != nullptr && console.currentSheet->onClose != nullptr)
        console.currentSheet->onClose();
}

// The box has a single button, so no result is wanted and a null callback is passed. A replacement
// for showBox has to accept that.
void ConsoleHost::showNotice (const juce::String& title, const juce::String& message)
{
    showBox (juce::MessageBoxOptions()
                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                 .withTitle (title)
                 .withMessage (message)
                 .withButton ("OK")
                 .withAssociatedComponent (&console),
             nullptr);
}

void ConsoleHost::showRefusal (const juce::String& title, const juce::String& message) { showNotice (title, message); }

// Returns at once; onConfirmed runs later, when the box is answered. It is moved into the
// callback, so it lives as long as the box needs it.
void ConsoleHost::askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                                std::function<void()> onConfirmed)
{
    showBox (juce::MessageBoxOptions()
                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                 .withTitle (title)
                 .withMessage (message)
                 .withButton (actionButton)
                 .withButton ("Cancel")
                 .withAssociatedComponent (&console),
             [done = std::move (onConfirmed)] (int result)
             {
                 // With two buttons JUCE reports 1 for the first and 0 for the second, so Cancel
                 // falls through without a call.
                 if (result == 1 && done != nullptr)
                     done();
             });
}

void ConsoleHost::askForText (const juce::String& title, const juce::String& initialText,
                              std::function<void (const juce::String&)> onAnswer)
{
    quillmark::appkit::TextPrompt::show (title, initialText, std::move (onAnswer), presentPrompt);
}

void ConsoleHost::endTapRun() { console.endTapRun(); }

bool ConsoleHost::keepSetting (const juce::Identifier& key, const juce::var& value) { return console.keepSetting (key, value); }

void ConsoleHost::cabinetsChanged() { console.cabinetsChanged(); }

void ConsoleHost::refreshChannelFace() { console.refreshChannelFace(); }

// Runs the console's whole timer step, so the effects are ticked along with the status.
void ConsoleHost::statusTick() { console.timerCallback(); }
} // namespace meridian::face
