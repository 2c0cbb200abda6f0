/*
 * Flattens the packs of the device library into plain entries for the parameter layout, and picks
 * the option a selector starts on. A scan runs each pack through catalogueEntry, which converts
 * the stage's UTF-8 strings to juce::String and copies its knobs and controls. Defaults are worked
 * out separately, from a finished control alone.
 */
#include "processor/captures/DeviceCatalogue.h"
#include "processor/captures/CatalogueEntry.h"

#include "capture/devices/DeviceLibrary.h"

#include <cstdlib>
#include <optional>

namespace meridian
{
namespace
{
juce::String text (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }
} // namespace

CatalogueDevice catalogueEntry (const device::DeviceLibrary::Pack& pack)
{
    CatalogueDevice entry;
    entry.name = pack.name;
    entry.alias = pack.alias;
    entry.id = pack.rigId;
    // A device without a capture stage still gets an entry, with hasCaptureStage false and no
    // knobs or controls.
    for (const auto& stage : pack.rig.stages)
    {
        if (stage.kind != device::stageNam)
            continue;
        entry.hasCaptureStage = true;
        for (const auto& tone : stage.tones)
        {
            CatalogueDevice::Knob knob;
            knob.label = text (tone.name);
            knob.sweep = tone.sweep;
            knob.reference = text (tone.reference);
            knob.defaultValue = text (tone.defaultValue);
            for (const auto& position : tone.positions)
            {
                knob.positions.add (text (position.value));
                knob.positionHasSections = knob.positionHasSections || ! position.bands.empty();
            }
            knob.hasSections = ! tone.sections.empty();
            knob.firstPositionNumber = tone.positions.empty() ? 0.0 : tone.positions.front().norm;
            entry.knobs.push_back (knob);
        }
        for (const auto& control : stage.captures.controls)
        {
            CatalogueDevice::Control c;
            c.name = text (control.name);
            c.role = control.role;
            c.sweep = control.sweep;
            for (const auto& value : control.values)
                c.values.add (text (value));
            entry.controls.push_back (c);
        }
        break; // only the first capture stage counts
    }
    return entry;
}

DeviceCatalogue scanDeviceCatalogue (const juce::String& productKey)
{
    DeviceCatalogue catalogue;
    for (const auto& pack : device::DeviceLibrary::scan (productKey, 2))
        catalogue.push_back (catalogueEntry (pack));
    return catalogue;
}

namespace
{
std::optional<long> wholeNumber (const juce::String& text)
{
    // Digits only, so "4.5" and "-3" do not count as numbers here; six characters keep the value
    // at 999999 or less, which fits a long.
    if (text.isEmpty() || text.length() > 6 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getLargeIntValue();
}
} // namespace

// A boost selector starts on its first blank or off-like option, a gain selector on the whole
// number nearest the middle, and other roles on their first option. The first option also serves
// when a boost or gain selector finds no match.
juce::String defaultSelectorOption (const CatalogueDevice::Control& control)
{
    const auto& options = control.values;
    if (options.isEmpty())
        return {};

    if (control.role == CatalogueDevice::Control::boost)
    {
        for (const auto& option : options)
        {
            const auto word = option.trim().toLowerCase();
            if (word.isEmpty() || word == "0" || word == "no" || word == "off" || word == "false")
                return option;
        }
        return options[0];
    }

    if (control.role == CatalogueDevice::Control::gain)
    {
        std::optional<long> smallest, largest;
        for (const auto& option : options)
            if (const auto n = wholeNumber (option.trim()))
            {
                smallest = smallest ? std::min (*smallest, *n) : *n;
                largest = largest ? std::max (*largest, *n) : *n;
            }
        if (! smallest)
            return options[0];

        // Integer division: options 2, 4 and 9 without a sweep give (2 + 9) / 2 = 5, so "4" wins
        // at distance 1. A sweep sets the middle whatever the options are.
        const long middle = control.sweep > 0 ? control.sweep / 2 : (*smallest + *largest) / 2;
        const juce::String* best = nullptr;
        long bestDistance = 0;
        for (const auto& option : options)
            if (const auto n = wholeNumber (option.trim()))
            {
                const long distance = std::labs (*n - middle);
                // The strict comparison keeps the earlier option on a tie, such as 4 listed before
                // 6 around 5.
                if (best == nullptr || distance < bestDistance)
                {
                    best = &option;
                    bestDistance = distance;
                }
            }
        // best is set here: smallest has a value, so at least one option passed the same
        // wholeNumber test.
        return *best;
    }

    return options[0];
}
} // namespace meridian
