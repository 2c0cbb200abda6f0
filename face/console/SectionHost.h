#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace meridian::face
{
/** What a section of the console needs of the console: the caption bubble, its menus, sheets
    and boxes, the end of a tap run, the settings store and the status tick. Message thread. */
class SectionHost
{
public:
    virtual ~SectionHost() = default;

    /** The component that owns the sections: menus open in it, boxes and panels stand over it,
        and a menu item or a late answer acts only while it exists. */
    virtual juce::Component& editor() = 0;

    /** The caption bubble at a stage point; an empty text hides it. */
    virtual void say (const juce::String& text, juce::Point<float> at) = 0;
    /** The bubble at a stage point for 1500 ms. */
    virtual void sayForAMoment (juce::Point<float> at, const juce::String& text) = 0;

    /** A menu in the console's look. */
    virtual void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options) = 0;
    /** One sheet over the console in place of any earlier one. */
    virtual void showSheet (std::unique_ptr<juce::Component> content) = 0;

    /** Closes the sheet shown, as its own close does. */
    virtual void closeSheet() = 0;

    /** A warning box with one "OK" button. */
    virtual void showNotice (const juce::String& title, const juce::String& message) = 0;
    /** A question box; `onConfirmed` runs only for the acting button. */
    virtual void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                               std::function<void()> onConfirmed) = 0;
    /** A text prompt; `onAnswer` runs only on OK with a text that is not empty when trimmed. */
    virtual void askForText (const juce::String& title, const juce::String& initialText,
                             std::function<void (const juce::String&)> onAnswer) = 0;

    /** Ends an open tap-tempo run, making its tempo changes one undo step. */
    virtual void endTapRun() = 0;
    /** Writes a setting at once; false (and a bubble saying so) when the store could not keep it. */
    virtual bool keepSetting (const juce::Identifier& key, const juce::var& value) = 0;
    /** Brings the channel-dependent face up to date: knobs, switches and the cabinet legend. */
    virtual void refreshChannelFace() = 0;
    /** Runs the 4 Hz status tick now. */
    virtual void statusTick() = 0;
};
} // namespace meridian::face
