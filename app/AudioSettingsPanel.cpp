/*
 * Lays out a dialog panel with a mute tick box above the framework's device selector; the tick box
 * writes straight into the caller's mute value, so there is no apply step.
 */
#include "app/AudioSettingsPanel.h"

namespace meridian
{
AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, int maxInputs, int maxOutputs,
                                        juce::Value& muteValue)
    : deviceSelector (deviceManager, 0, maxInputs, 0, maxOutputs, true, false, true, false)
{
    setOpaque (true);
    muteButton.setClickingTogglesState (true);
    muteButton.getToggleStateValue().referTo (muteValue);
    muteLabel.attachToComponent (&muteButton, true);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (muteLabel);
    addAndMakeVisible (deviceSelector);
    setSize (500, 550);
}

void AudioSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AudioSettingsPanel::resized()
{
    auto area = getLocalBounds();
    const int rowHeight = deviceSelector.getItemHeight();
    // Takes two rows from the top and centres the tick box in them, one row high. The box starts
    // at 35% of the width, x = 175 for a width of 500, which leaves room for the label attached to
    // its left.
    auto muteRow = area.removeFromTop (rowHeight * 2).withSizeKeepingCentre (area.getWidth(), rowHeight);
    muteButton.setBounds (muteRow.withTrimmedLeft (area.proportionOfWidth (0.35f)));
    deviceSelector.setBounds (area);
}
} // namespace meridian
