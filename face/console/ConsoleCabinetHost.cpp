/*
 * Turns the cabinet import's requests into dialogs and passes its refreshes to the console.
 * Answers come back through callbacks, so a caller carries on there and not after the call.
 */
#include "face/console/ConsoleCabinetHost.h"

#include "face/console/Console.h"

namespace meridian::face
{
// The console is held by reference and must outlive this host.
ConsoleCabinetHost::ConsoleCabinetHost (Console& consoleIn)
    : showBox ([] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
               { juce::AlertWindow::showAsync (options, std::move (onResult)); }),
      console (consoleIn)
{
}

void ConsoleCabinetHost::showRefusal (const juce::String& title, const juce::String& message)
{
    // The null callback means nothing follows once the box is dismissed.
    showBox (juce::MessageBoxOptions()
                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                 .withTitle (title)
                 .withMessage (message)
                 .withButton ("OK"),
             nullptr);
}

void ConsoleCabinetHost::askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                                       std::function<void()> onConfirmed)
{
    showBox (juce::MessageBoxOptions()
                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                 .withTitle (title)
                 .withMessage (message)
                 .withButton (actionButton)
                 .withButton ("Cancel"),
             [done = std::move (onConfirmed)] (int result)
             {
                 // Result 1 is the first button added, the action itself; any other result, such
                 // as Cancel, drops the request without a call.
                 if (result == 1 && done != nullptr)
                     done();
             });
}

void ConsoleCabinetHost::askForText (const juce::String& title, const juce::String& initialText,
                                     std::function<void (const juce::String&)> onAnswer)
{
    // `presentPrompt` goes along on each call, so replacing it affects the next prompt.
    quillmark::appkit::TextPrompt::show (title, initialText, std::move (onAnswer), presentPrompt);
}

void ConsoleCabinetHost::cabinetsChanged() { console.cabinetsChanged(); }

void ConsoleCabinetHost::refreshChannelFace() { console.refreshChannelFace(); }
} // namespace meridian::face
