#pragma once

#include "face/cabinets/CabinetChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace meridian::face
{
/** The cabinet choosers through the framework's asynchronous file chooser. It keeps the last
    chooser until the next one replaces it or it is destroyed, so a late result can still
    arrive; a result arriving after it is gone is dropped. Message thread. */
class NativeCabinetChooser final : public CabinetChooser
{
public:
    void chooseToAdd (const juce::File& folder, std::function<void (const juce::Array<juce::File>&)> onChosen) override;
    void chooseToSave (const juce::File& suggested, const juce::String& filter,
                       std::function<void (const juce::File&)> onChosen) override;

    static constexpr const char* addFilter = "*.wav;*.aif;*.aiff;*.zip";

private:
    std::unique_ptr<juce::FileChooser> chooser;
    JUCE_DECLARE_WEAK_REFERENCEABLE (NativeCabinetChooser)
};
} // namespace meridian::face
