/*
 * Shows a bar while the holder's input is muted. A click on the button and a change of the shared
 * mute value both end in showWhileMuted, which asks the holder for the state and tells the owner
 * only when the visibility flips.
 */
#include "app/InputMuteNotice.h"

namespace meridian
{
InputMuteNotice::InputMuteNotice (StandaloneHolder& holderToUse)
    : holder (holderToUse)
{
    setOpaque (true);
    message.setColour (juce::Label::textColourId, juce::Colours::black);
    unmute.onClick = [this]
    {
        holder.setInputMuted (false);
        // Value listeners are told later, by message, so this hides the bar at once; the later
        // valueChanged then finds nothing to change.
        showWhileMuted();
    };
    addAndMakeVisible (message);
    addAndMakeVisible (unmute);
    muted.referTo (holder.shouldMuteInput);
    muted.addListener (this);
    setVisible (holder.isInputMuted());
}

InputMuteNotice::~InputMuteNotice() { muted.removeListener (this); }

void InputMuteNotice::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void InputMuteNotice::resized()
{
    auto area = getLocalBounds().reduced (5);
    unmute.setBounds (area.removeFromRight (70));
    message.setBounds (area);
}

void InputMuteNotice::valueChanged (juce::Value&) { showWhileMuted(); }

void InputMuteNotice::showWhileMuted()
{
    const bool shouldShow = holder.isInputMuted();
    if (shouldShow == isVisible())
        return;
    // Must change before the callback, because the owner reads isVisible to decide the bar's
    // height.
    setVisible (shouldShow);
    if (onVisibilityChange)
        onVisibilityChange();
}
} // namespace meridian
