/*
 * Builds the one-line notice from the holder's list of kept files and shows it only when that list
 * is not empty. The text is composed once, in the constructor; dismissing clears the holder's
 * list, hides the bar and calls the owner back to lay out again.
 */
#include "app/SettingsKeptNotice.h"

#include <algorithm>

namespace meridian
{
namespace
{
/** "a", "a and b", "a, b and c". */
juce::String listed (const juce::StringArray& items)
{
    // Nothing to link with "and": no items give an empty string, one gives itself.
    if (items.size() < 2)
        return items.joinIntoString ({});
    juce::StringArray first (items);
    first.remove (first.size() - 1);
    return first.joinIntoString (", ") + " and " + items[items.size() - 1];
}
} // namespace

SettingsKeptNotice::SettingsKeptNotice (StandaloneHolder& holderToUse)
    : holder (holderToUse)
{
    setOpaque (true);
    const auto productName = holder.processor != nullptr ? holder.processor->getName() : juce::String ("the program");
    message.setText (textFor (holder.settingsKeptAside, productName), juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, juce::Colours::black);
    message.setMinimumHorizontalScale (0.5f); // a long folder name squeezes rather than drops
    dismiss.onClick = [this] { dismissForThisRun(); };
    addAndMakeVisible (message);
    addAndMakeVisible (dismiss);
    setVisible (! holder.settingsKeptAside.empty());
}

juce::String SettingsKeptNotice::textFor (const std::vector<juce::File>& keptAs, const juce::String& productName)
{
    if (keptAs.empty())
        return {};
    const auto defaults = " " + productName + " starts on its defaults.";
    if (keptAs.size() == 1)
        return "Your settings could not be read; the file was kept as " + keptAs.front().getFullPathName() + " and" + defaults;

    const auto folder = keptAs.front().getParentDirectory();
    // File names alone are enough when the files share a folder. For x.damaged and y.damaged in
    // /cfg the text says "x.damaged and y.damaged in /cfg"; with different folders each full path
    // is listed and no folder follows.
    const bool oneFolder = std::all_of (keptAs.begin(), keptAs.end(), [&] (const juce::File& f) { return f.getParentDirectory() == folder; });
    juce::StringArray names;
    for (const auto& file : keptAs)
        names.add (oneFolder ? file.getFileName() : file.getFullPathName());
    const auto where = oneFolder ? " in " + folder.getFullPathName() : juce::String();
    return "Your settings could not be read; the files were kept as " + listed (names) + where + ", and" + defaults;
}

void SettingsKeptNotice::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colour (0xffb5651d));
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colour (0xfffbe3cf));
    g.fillRect (area);
}

void SettingsKeptNotice::resized()
{
    auto area = getLocalBounds().reduced (5);
    dismiss.setBounds (area.removeFromRight (70));
    message.setBounds (area);
}

void SettingsKeptNotice::dismissForThisRun()
{
    // Cleared in the holder, not just hidden here, so another notice made from the same holder
    // starts hidden too.
    holder.settingsKeptAside.clear();
    if (! isVisible())
        return;
    setVisible (false);
    if (onVisibilityChange)
        onVisibilityChange();
}
} // namespace meridian
