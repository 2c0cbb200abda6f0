#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace meridian
{
/** What the parameter layout and the processor read of one device of the device
    library: its names, id, and the knobs and selectors of its capture stage. */
struct CatalogueDevice
{
    struct Knob
    {
        juce::String label;
        int sweep = 0;              // > 0: a numbered dial 0 … sweep; otherwise named positions
        juce::String reference;     // primary default text
        juce::String defaultValue;  // secondary default text; wins when not empty
        juce::StringArray positions;
        bool hasSections = false;            // the record's own sections are not empty
        bool positionHasSections = false;    // some position has sections
        double firstPositionNumber = 0.0;    // the number of the first position
    };

    struct Control
    {
        enum Role { channel = 0, gain = 1, boost = 2, topology = 3, generic = 4 };
        juce::String name;
        int role = generic;
        int sweep = 0;
        juce::StringArray values;
    };

    juce::String name;
    juce::String alias;
    juce::String id;
    bool hasCaptureStage = false; // knobs and controls are those of the first capture stage
    std::vector<Knob> knobs;
    std::vector<Control> controls;

    /** The display name: `name`, or `alias` when `name` is empty. */
    const juce::String& displayName() const noexcept { return name.isNotEmpty() ? name : alias; }
};

using DeviceCatalogue = std::vector<CatalogueDevice>;

/** The product's devices, in library order (every kind), as the layout reads them.
    Creates the product's "Devices" folder when it is missing. */
DeviceCatalogue scanDeviceCatalogue (const juce::String& productKey);

/** The option a selector starts on (empty when it has none). */
juce::String defaultSelectorOption (const CatalogueDevice::Control& control);
} // namespace meridian
