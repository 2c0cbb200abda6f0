/*
 * Keeps the names of the chosen device and of its knob positions in the state tree beside the
 * numeric parameters, so that a choice can be found again by name when its number no longer fits.
 * Data flows two ways: watchPreampDevice moves parameters to match the saved names, and
 * trackPreampChoices rewrites the names when parameters move. deviceWatchTicks decides between
 * them: resync starts a watch, and until it ends the tracker only refreshes its baselines.
 */
#include "processor/captures/PreampChoices.h"

#include "processor/history/WorkspaceHistory.h"
#include "resources/ParameterIds.h"

#include <utility>

namespace meridian
{
namespace
{
const juce::Identifier deviceNameKey { "preamp_device_dev" };

bool differs (float a, float b) noexcept
{
    return ! juce::approximatelyEqual (a, b);
}
} // namespace

PreampChoices::PreampChoices (juce::AudioProcessorValueTreeState& parametersIn, WorkspaceHistory& historyIn,
                              PreampDeviceView& deviceIn)
    : parameters (parametersIn), history (historyIn), device (deviceIn), deviceValue (parametersIn.getRawParameterValue (ids::preampDevice))
{
    // The cached pointers belong to the parameter tree, which must outlive this object.
    for (int k = 0; k < knobCount; ++k)
        knobValues[static_cast<std::size_t> (k)] = parameters.getRawParameterValue (ids::preampKnobs[static_cast<std::size_t> (k)]);
}

juce::String PreampChoices::positionKey (int knobIndex)
{
    return juce::String (ids::preampKnobs[static_cast<std::size_t> (knobIndex)]) + "_pos";
}

juce::RangedAudioParameter* PreampChoices::knob (int index) const
{
    return parameters.getParameter (ids::preampKnobs[static_cast<std::size_t> (index)]);
}

// Does nothing unless a device is marked missing, so an ordinary selection is not reset. The index
// -1 matches no device, which makes storeDeviceChoice wait until one is selected again.
void PreampChoices::clearMissingDevice()
{
    if (device.missingDeviceName().isEmpty())
        return;
    device.setMissingDeviceName ({});
    device.setSelectedIndex (-1);
}

// A watch calls this again on each pass while the device stays missing; the early return avoids
// selecting anew each time.
void PreampChoices::markMissingDevice (const juce::String& name)
{
    const int index = juce::roundToInt (rawDevice());
    if (device.missingDeviceName() == name && device.selectedIndex() == index)
        return;
    device.setMissingDeviceName (name);
    device.select (index);
}

// One pass of the watch, costing one tick. It ends early once nothing is pending and gives up when
// the ticks run out. A parameter that differs from its watched value counts as the player's move
// and beats the saved name.
void PreampChoices::watchPreampDevice()
{
    if (deviceWatchTicks <= 0)
        return;
    --deviceWatchTicks;

    const auto name = parameters.state.getProperty (deviceNameKey).toString();
    std::vector<std::pair<juce::RangedAudioParameter*, float>> corrections;
    bool keepWatching = false;
    bool checkKnobs = true;

    if (name.isEmpty())
    {
        clearMissingDevice();
    }
    else if (auto* chosen = parameters.getParameter (ids::preampDevice); chosen != nullptr && differs (chosen->getValue(), watchedDeviceValue))
    {
        // Somebody picked a device during the watch: their choice wins.
        if (storeDeviceChoice (true))
        {
            watchedDeviceValue = chosen->getValue();
        }
        else
        {
            // The block still has the old device, whose position names would be wrong for the new
            // choice, so the knobs wait too.
            keepWatching = true;
            checkKnobs = false;
        }
    }
    else if (const int index = device.indexOfDevice (name); index < 0)
    {
        markMissingDevice (name);
        keepWatching = true;
        checkKnobs = false;
    }
    else
    {
        clearMissingDevice();
        if (chosen != nullptr)
        {
            const float value = chosen->convertTo0to1 (static_cast<float> (index));
            if (differs (chosen->getValue(), value))
            {
                corrections.emplace_back (chosen, value);
                // Without this the next pass would take the correction for a player's pick.
                watchedDeviceValue = value;
            }
        }
        const auto pack = device.currentPackName();
        // The saved name may match the device or its pack. Until one does, the knob records may
        // describe another device, so no knob is checked.
        if (name != device.currentDeviceName() && (pack.isEmpty() || name != pack))
        {
            keepWatching = true; // not loaded yet
            checkKnobs = false;
        }
    }

    for (int k = 0; checkKnobs && k < knobCount; ++k)
    {
        const auto key = positionKey (k);
        const auto text = parameters.state.getProperty (key).toString();
        if (text.isEmpty())
            continue;
        auto* measure = knob (k);
        const auto slot = static_cast<std::size_t> (k);
        if (measure != nullptr && differs (measure->getValue(), watchedMeasValues[slot]))
        {
            storeMeasurementPosition (k); // the player moved the knob: keep their choice
            watchedMeasValues[slot] = measure->getValue();
            continue;
        }
        // A knob already standing on its saved position needs nothing, but that only counts once
        // the device is loaded.
        const bool loaded = device.isDeviceLoaded();
        if (measure != nullptr && loaded && measurementPositionName (k, measure->getValue()) == text)
            continue;
        float position = 0.0f;
        if (namedPosition (k, text, position) < 0)
        {
            // An unknown position name is worth waiting for only while the device loads;
            // afterwards the knob is left where it is.
            if (! loaded)
                keepWatching = true;
            continue;
        }
        if (measure != nullptr && differs (measure->getValue(), position))
        {
            corrections.emplace_back (measure, position);
            // Converting there and back gives the value as the parameter will report it after
            // snapping, so the next pass does not see a player's move.
            watchedMeasValues[slot] = measure->convertTo0to1 (measure->convertFrom0to1 (position));
        }
    }

    if (! corrections.empty())
    {
        // One transaction holds the device correction and the knob corrections together.
        history.beginTransaction();
        for (auto& [parameter, value] : corrections)
            parameter->setValueNotifyingHost (value);
        history.endTransaction();
    }
    if (! keepWatching)
        deviceWatchTicks = 0;
}

// Finds a saved name among the knob's positions and returns its index, or -1 with position
// untouched for a numbered dial, an unknown name or a knob without a record.
int PreampChoices::namedPosition (int knobIndex, const juce::String& text, float& position) const
{
    const auto records = device.knobRecords();
    if (knobIndex < 0 || knobIndex >= static_cast<int> (records.size()))
        return -1;
    const auto& record = records[static_cast<std::size_t> (knobIndex)];
    if (record.scaleSize > 0 || record.positions.isEmpty())
        return -1;
    const int found = record.positions.indexOf (text); // exact, case-sensitive
    if (found < 0)
        return -1;
    const int count = record.positions.size();
    // Positions spread evenly over 0 to 1: the second of three gives 1 / 2 = 0.5. A single
    // position is handled apart to avoid dividing by zero.
    position = count == 1 ? 0.0f : static_cast<float> (found) / static_cast<float> (count - 1);
    return found;
}

void PreampChoices::trackPreampChoices()
{
    const float chosen = rawDevice();
    // During a watch the saved names are the target, so they must not be rewritten from the
    // present values. The first call has no earlier values to compare with.
    if (deviceWatchTicks > 0 || ! choicesTracked)
    {
        lastDeviceValue = chosen;
        for (int k = 0; k < knobCount; ++k)
            lastMeasValues[static_cast<std::size_t> (k)] = rawKnob (k);
    }
    else if (! differs (chosen, lastDeviceValue))
    {
        lastDeviceValue = chosen;
        for (int k = 0; k < knobCount; ++k)
        {
            // A difference within rounding only refreshes the baseline; a real move also rewrites
            // the saved position name.
            const float measured = rawKnob (k);
            if (! differs (measured, lastMeasValues[static_cast<std::size_t> (k)]))
                lastMeasValues[static_cast<std::size_t> (k)] = measured;
            else
                storeMeasurementPosition (k);
        }
    }
    else
    {
        storeDeviceChoice (true); // false: the block has not taken it yet, try next tick
    }
    choicesTracked = true;
}

// Names the current device and all knob positions in the tree. The result is false, with nothing
// changed, while the block's index differs from the parameter.
bool PreampChoices::storeDeviceChoice (bool removeFirst)
{
    const float chosen = rawDevice();
    // Leaving before lastDeviceValue is updated lets trackPreampChoices see the same difference on
    // its next call and try again.
    if (device.selectedIndex() != juce::roundToInt (chosen))
        return false;

    lastDeviceValue = chosen;
    if (const auto missing = device.missingDeviceName(); missing.isNotEmpty())
    {
        setDeviceName (missing); // a saved state keeps naming the device this library lacks
        // Saved position names stay as they are, since the missing device has no records to derive
        // new ones from; only the baselines move.
        for (int k = 0; k < knobCount; ++k)
            lastMeasValues[static_cast<std::size_t> (k)] = rawKnob (k);
        return true;
    }

    setDeviceName (device.currentDeviceName());
    for (int k = 0; k < knobCount; ++k)
    {
        const juce::Identifier key { positionKey (k) };
        const float measured = rawKnob (k);
        // Both settings of removeFirst end with the same names stored; this one clears the old
        // name before a new one is looked up.
        if (removeFirst)
            parameters.state.removeProperty (key, nullptr);
        if (const auto name = measurementPositionName (k, measured); name.isNotEmpty())
            parameters.state.setProperty (key, name, nullptr);
        else if (! removeFirst)
            parameters.state.removeProperty (key, nullptr);
        lastMeasValues[static_cast<std::size_t> (k)] = measured;
    }
    return true;
}

// A numbered dial has no position name, so its key is removed rather than left with an outdated
// text.
void PreampChoices::storeMeasurementPosition (int knobIndex)
{
    const juce::Identifier key { positionKey (knobIndex) };
    const float measured = rawKnob (knobIndex);
    if (const auto name = measurementPositionName (knobIndex, measured); name.isNotEmpty())
        parameters.state.setProperty (key, name, nullptr);
    else
        parameters.state.removeProperty (key, nullptr);
    lastMeasValues[static_cast<std::size_t> (knobIndex)] = measured;
}

// The reverse of namedPosition: with three positions, 0.6 * 2 = 1.2 rounds to index 1. Empty for
// numbered dials and for knobs without a record or positions.
juce::String PreampChoices::measurementPositionName (int knobIndex, float value) const
{
    const auto records = device.knobRecords();
    if (knobIndex < 0 || knobIndex >= static_cast<int> (records.size()))
        return {};
    const auto& record = records[static_cast<std::size_t> (knobIndex)];
    if (record.scaleSize > 0 || record.positions.isEmpty())
        return {};
    const int last = record.positions.size() - 1;
    // The limits keep a value outside 0 to 1 on the first or last position.
    const int index = juce::jmin (last, juce::jmax (0, juce::roundToInt (value * static_cast<float> (last))));
    return record.positions[index];
}

void PreampChoices::setDeviceName (const juce::String& name)
{
    if (name.isNotEmpty())
        parameters.state.setProperty (deviceNameKey, name, nullptr);
    else
        parameters.state.removeProperty (deviceNameKey, nullptr);
}

// Starts a fresh watch and takes the present parameter values as its reference, so it belongs
// after a change of the saved names or parameters; a later difference is read as the player's
// move.
void PreampChoices::resync()
{
    deviceWatchTicks = watchTicks;

    const auto name = parameters.state.getProperty (deviceNameKey).toString();
    if (name.isNotEmpty() && device.indexOfDevice (name) < 0)
        markMissingDevice (name);
    else
        clearMissingDevice();

    lastDeviceValue = rawDevice();
    if (const auto* chosen = parameters.getParameter (ids::preampDevice))
        watchedDeviceValue = chosen->getValue();
    for (int k = 0; k < knobCount; ++k)
    {
        const auto slot = static_cast<std::size_t> (k);
        // watchPreampDevice compares these with normalised getValue() results, so rawKnob has to
        // give knob values on the same scale.
        lastMeasValues[slot] = watchedMeasValues[slot] = rawKnob (k);
    }
}
} // namespace meridian
