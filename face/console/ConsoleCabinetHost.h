#pragma once

#include "appkit/TextPrompt.h"
#include "face/console/CabinetImportHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
class Console;

/** The console as the cabinet import's host: asynchronous message boxes and the text prompt,
    and the console's two refreshes. `showBox` is the seam through which every box goes; it is
    the framework's asynchronous alert window unless a test replaces it. `presentPrompt` puts
    the text prompt on screen, the framework's window when empty. Message thread. */
class ConsoleCabinetHost final : public CabinetImportHost
{
public:
    using ShowBox = std::function<void (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)>;

    explicit ConsoleCabinetHost (Console& console);

    void showRefusal (const juce::String& title, const juce::String& message) override;
    void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                       std::function<void()> onConfirmed) override;
    void askForText (const juce::String& title, const juce::String& initialText,
                     std::function<void (const juce::String&)> onAnswer) override;
    void cabinetsChanged() override;
    void refreshChannelFace() override;

    ShowBox showBox;
    quillmark::appkit::TextPrompt::Presenter presentPrompt;

private:
    Console& console;
};
} // namespace meridian::face
