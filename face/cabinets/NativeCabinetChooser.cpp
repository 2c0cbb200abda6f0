/*
 * Opens the system's dialogs for adding and saving cabinets without blocking: each call stores a
 * new chooser and returns, and the result comes later through the callback. Both calls share one
 * member, so starting either replaces the chooser of the one before.
 */
#include "face/cabinets/NativeCabinetChooser.h"

namespace meridian::face
{
void NativeCabinetChooser::chooseToAdd (const juce::File& folder, std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    // The chooser has to outlive this call for the dialog to stay open, so it is a member and not
    // a local.
    chooser = std::make_unique<juce::FileChooser> ("Add cabinets", folder, addFilter);
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [self = juce::WeakReference<NativeCabinetChooser> (this), onChosen] (const juce::FileChooser& done)
    {
        // A cancelled dialog also arrives here, as an empty array.
        if (self != nullptr && onChosen)
            onChosen (done.getResults());
    });
}

void NativeCabinetChooser::chooseToSave (const juce::File& suggested, const juce::String& filter,
                                         std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> ("Save the cabinet", suggested, filter);
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync (flags, [self = juce::WeakReference<NativeCabinetChooser> (this), onChosen] (const juce::FileChooser& done)
    {
        // Cancelling gives an empty File, which the callback has to expect.
        if (self != nullptr && onChosen)
            onChosen (done.getResult());
    });
}
} // namespace meridian::face
