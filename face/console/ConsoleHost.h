#pragma once

#include "appkit/TextPrompt.h"
#include "face/cabinets/CabinetImportHost.h"
#include "face/console/ConsoleAfter.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
class Console;

/** The console as the host of its sections and of the cabinet import: the caption bubble, menus,
    sheets, asynchronous message boxes over the editor and the text prompt, and the console's
    refreshes. `showBox` is the seam through which every box goes; it is the framework's
    asynchronous alert window unless a test replaces it. `presentPrompt` puts the text prompt on
    screen, the framework's window when empty. Message thread. */
class ConsoleHost final : public CabinetImportHost, public SectionHost
{
public:
    using ShowBox = std::function<void (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)>;

    explicit ConsoleHost (Console& console);

    juce::Component& editor() override;
    void say (const juce::String& text, juce::Point<float> at) override;
    void sayForAMoment (juce::Point<float> at, const juce::String& text) override;
    void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options) override;
    void showSheet (std::unique_ptr<juce::Component> content) override;
    void closeSheet() override;
    void showNotice (const juce::String& title, const juce::String& message) override;
    void showRefusal (const juce::String& title, const juce::String& message) override;
    void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                       std::function<void()> onConfirmed) override;
    void askForText (const juce::String& title, const juce::String& initialText,
                     std::function<void (const juce::String&)> onAnswer) override;
    void endTapRun() override;
    bool keepSetting (const juce::Identifier& key, const juce::var& value) override;
    void cabinetsChanged() override;
    void refreshChannelFace() override;
    void statusTick() override;

    ShowBox showBox;
    quillmark::appkit::TextPrompt::Presenter presentPrompt;
    ConsoleAfter bubbleTimeout; // hides the bubble of sayForAMoment
    MenuLook menuLook;          // every menu the console shows

private:
    Console& console;
};
} // namespace meridian::face
