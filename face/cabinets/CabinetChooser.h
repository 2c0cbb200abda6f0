#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace meridian::face
{
/** The file choosers of the cabinet keys Add and Save, as a seam: the console uses
    `NativeCabinetChooser`, tests answer at once. Results arrive later on the message thread;
    an empty result means the chooser was cancelled. */
class CabinetChooser
{
public:
    virtual ~CabinetChooser() = default;

    /** "Add cabinets": audio files, zip archives and folders, several at once, from `folder`. */
    virtual void chooseToAdd (const juce::File& folder, std::function<void (const juce::Array<juce::File>&)> onChosen) = 0;

    /** "Save the cabinet": one file to write, `suggested` first, files matching `filter`,
        asking before an existing file is replaced. */
    virtual void chooseToSave (const juce::File& suggested, const juce::String& filter,
                               std::function<void (const juce::File&)> onChosen) = 0;
};
} // namespace meridian::face
