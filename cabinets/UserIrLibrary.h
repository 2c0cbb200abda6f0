#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace meridian
{
/** The response files an edition with file cabinets offers: the factory files its set
    manifest names (grouped by folder), then the user's own files (by name). Positions count
    from 0; the first `factoryCount` are factory files. Nothing here is saved: the list is
    rebuilt from disk by `rescan`. Message thread. */
class UserIrLibrary
{
public:
    /** Rebuilds the list for a product: its Factory folder and set manifest, then its user
        response folder. An edition whose channels carry cabinet slots gets an empty list.
        The files left out for their size go to the product's problem log (once per run). */
    void rescan (const juce::String& productKey, bool usesCabinetSlots);

    /** The same from given folders: manifest `setName` of `factory`, then every listable file
        below `userFolder` (links followed only inside it). */
    void rescan (const juce::File& factory, const juce::String& setName, const juce::File& userFolder);

    /** The response files the last rescan left out because they are over 8 MiB. */
    const juce::Array<juce::File>& tooLarge() const noexcept { return oversized; }

    void clear();

    const juce::Array<juce::File>& files() const noexcept { return irFiles; }
    int factoryCount() const noexcept { return factoryIrCount; }

    /** The folder of a factory entry relative to the factory "IRs" folder, "/" separated, as
        `currentFactoryIrGroup` names it; empty for a file directly in "IRs", a user entry or a
        position outside the list. */
    [[nodiscard]] juce::String group (int position) const;

    /** The content key (`userIrKey` of the bytes) of the entry at `position`, read once per
        rescan; empty when the file is over 8 MiB or cannot be read (and not tried again). */
    [[nodiscard]] juce::String contentKey (int position);

    /** Replaces a remembered key, for an entry whose file was changed and reloaded. */
    void setContentKey (int position, const juce::String& key);

private:
    void resizeKeys();

    juce::Array<juce::File> irFiles;
    juce::Array<juce::File> oversized;
    int factoryIrCount = 0;
    juce::File factoryIrs;
    std::vector<std::optional<juce::String>> contentKeys;
};
} // namespace meridian
