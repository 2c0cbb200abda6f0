#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace meridian::face
{
/** What the cabinet import and the cabinet file keys need of the console: its message boxes,
    its text prompt, and the two refreshes that follow every change of the cabinet list.
    Message thread. */
class CabinetImportHost
{
public:
    virtual ~CabinetImportHost() = default;

    /** A refusal: a warning box with the title ("Not added", "Not renamed", "Not removed",
        "Not saved"), the message and one "OK" button. */
    virtual void showRefusal (const juce::String& title, const juce::String& message) = 0;

    /** A question box with the acting button first and "Cancel"; `onConfirmed` runs only for
        the acting button, later, and only while the asker is alive (it checks that itself). */
    virtual void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                               std::function<void()> onConfirmed) = 0;

    /** A text prompt; `onAnswer` runs later, only on OK with a text that is not empty when trimmed. */
    virtual void askForText (const juce::String& title, const juce::String& initialText,
                             std::function<void (const juce::String&)> onAnswer) = 0;

    /** The cabinet list changed: re-step the cabinet slider (it ends with the channel face). */
    virtual void cabinetsChanged() = 0;

    /** Brings the channel-dependent face up to date. */
    virtual void refreshChannelFace() = 0;
};
} // namespace meridian::face
