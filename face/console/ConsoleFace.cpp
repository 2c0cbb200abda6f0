// The console's channel face: tone knob bindings, device switches, the picture's layout, the
// cabinet legend and the hover captions.
#include "face/console/ChannelFace.h"
#include "face/console/Console.h"
#include "face/console/ConsoleStage.h"

#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"

namespace meridian::face
{
// Copies the part of the console's places that the face layout needs. A field added to
// ChannelFacePlaces has to be copied here too, or the layout works with its default.
ChannelFacePlaces facePlacesOf (const ConsolePlaces& p)
{
    ChannelFacePlaces f;
    f.knobRow = p.knobRow;
    f.knobSize = p.knobSize;
    f.knobLabelY = p.knobLabelY;
    f.knobLabelDrop = p.knobLabelDrop;
    f.knobLabelSize = p.knobLabelSize;
    f.switchRow = p.switchRow;
    f.keySize = p.keySize;
    f.keys = p.keys;
    f.cabFilterWidth = p.cabFilterWidth;
    f.cabFilterHeight = p.cabFilterHeight;
    f.panelPadLeft = p.panelPadLeft;
    f.panelPadRight = p.panelPadRight;
    f.panelHeight = p.panelHeight;
    f.upperTextY = p.upperTextY;
    f.lowerTextY = p.lowerTextY;
    f.switchLabelWidth = p.switchLabelWidth;
    f.staggerLabels = p.staggerLabels;
    f.labelsOnButtons = p.labelsOnButtons;
    f.switchNames = p.switchNames;
    f.hasCabFilters = p.hasCabFilters;
    return f;
}

// Collects what the layout must know about channel c. Names and parameter ids are added in pairs,
// so the same index serves both lists. At most six knobs are taken, as many as refreshKnobs binds:
// eight labels give six, four give four.
FaceDevice faceDeviceOf (channels::Channels& channels, int c)
{
    FaceDevice device;
    const auto labels = channels.knobLabels (c);
    for (int k = 0; k < std::min (6, labels.size()); ++k)
    {
        device.knobNames.add (labels[k].trim());
        device.knobParamIds.add (channels.knobParamId (c, k));
    }
    device.switches = deviceSwitchesOf (channels.selectors (c));
    return device;
}

// Brings everything that depends on the active channel up to date. The cabinet legend comes after
// placeCabSlider because it reads the slider's steps and value.
void Console::refreshChannelFace()
{
    refreshKnobs();
    refreshFace();
    placeCabSlider();
    refreshCabLegend();
    if (engine != nullptr)
        channelShown (engine->channels.activeChannel());
}

// Ties the six tone knobs to the parameters of the active channel. A knob whose id has not changed
// keeps its attachment; one without a parameter is unbound.
void Console::refreshKnobs()
{
    for (int i = 0; i < 6; ++i)
    {
        const auto index = static_cast<size_t> (i);
        auto& knob = *toneKnobs[index];
        const juce::String id = engine != nullptr ? engine->channels.knobParamId (engine->channels.activeChannel(), i) : juce::String();
        if (id.isNotEmpty() && id == knobIds[index])
            continue;
        auto binding = id.isNotEmpty() ? bindings.attach (knob, id) : nullptr;
        if (binding == nullptr)
        {
            // The knob's callbacks are emptied before the attachment goes, so the knob cannot call
            // into one that no longer exists. Storing an empty id means the next refresh tries
            // again.
            knob.onGestureStart = knob.onGestureEnd = nullptr;
            knob.onChange = nullptr;
            knobAttachments[index].reset();
            knobIds[index] = {};
            continue;
        }
        knobAttachments[index] = std::move (binding); // the old one goes after the new one exists
        knobIds[index] = id;
    }
}

// Works in three steps: assign the device's switches to keys and set their state, compute the
// layout from that assignment, then place and show the controls. The later steps read what the
// earlier ones stored.
void Console::refreshFace()
{
    FaceDevice device;
    if (engine != nullptr)
        device = faceDeviceOf (engine->channels, engine->channels.activeChannel());
    const int deviceIndex = engine != nullptr ? engine->channels.activeChannel() : 0;
    switchAssignment = faceSwitches (device.switches, places.switchNames, deviceIndex);

    for (const auto& entry : switchAssignment)
    {
        auto& key = *keys[(size_t) entry.slot];
        auto& label = switchLabels[(size_t) entry.slot];
        // A key with nothing to control is dark and disabled but keeps its label, which
        // showKeyCaption needs for the hover text.
        if (entry.placeholder || entry.param < 0)
        {
            key.setLit (false);
            key.setEnabled (false);
            label = entry.label;
            continue;
        }
        key.setEnabled (true);
        const int value = juce::roundToInt (bindings.plainValue (ids::preampSelectors[(size_t) entry.param]));
        // A key is lit when the rounded parameter equals its own onValue, so several keys can
        // share one parameter as a radio group: at value 2, the key with onValue 2 is lit and the
        // one with onValue 1 is not.
        key.setLit (value == entry.onValue);
        label = entry.caption.isNotEmpty() ? entry.caption + " " + entry.label : entry.label;
    }

    faceLayout = face::faceLayout (facePlacesOf (places), device, switchAssignment);
    for (size_t j = 0; j < 6; ++j)
    {
        const bool shown = j < faceLayout.knobPlaces.size();
        toneKnobs[j]->setVisible (shown);
        hoverSpots[j]->setVisible (shown);
        if (shown)
        {
            toneKnobs[j]->setBounds (stageBounds (faceLayout.knobPlaces[j].knob));
            hoverSpots[j]->setBounds (stageBounds (faceLayout.knobPlaces[j].label));
        }
    }
    // Remembers which slots received a place in this pass.
    std::array<bool, 8> shownSlots {};
    // The device's switches start at firstDeviceSwitch within switchPlaces: with 2 there, the
    // second assignment (j = 1) takes place 3. The loop ends with the shorter of the two lists.
    for (size_t j = 0; j < switchAssignment.size() && (size_t) faceLayout.firstDeviceSwitch + j < faceLayout.switchPlaces.size(); ++j)
    {
        const auto slot = (size_t) switchAssignment[j].slot;
        keys[slot]->setBounds (stageBounds (faceLayout.switchPlaces[(size_t) faceLayout.firstDeviceSwitch + j].bounds));
        shownSlots[slot] = true;
    }
    // Slots 0 and 1 are left alone here; from 2 on, a key without a place is hidden, so none
    // remains from the previous channel.
    for (size_t slot = 2; slot < 8; ++slot)
        keys[slot]->setVisible (shownSlots[slot]);

    // The picture's cache is dropped just when the layout differs, so a mere change of switch
    // state does not force the picture to be built again.
    if (! (faceLayout == picture->layout))
    {
        picture->layout = faceLayout;
        picture->dropCache();
    }
    faceRefreshed (faceLayout);
}

// Turns a key press into a parameter value. Slots without an assignment or parameter are ignored.
// A negative offValue marks a radio member: with onValue 2 and offValue -1, switching on writes 2,
// while switching off writes nothing and lights the key again.
void Console::switchToggled (int slot, bool on)
{
    const auto entry = std::find_if (switchAssignment.begin(), switchAssignment.end(), [slot] (const FaceSwitch& s) { return s.slot == slot; });
    if (entry == switchAssignment.end() || entry->param < 0)
        return;
    const int value = on ? entry->onValue : entry->offValue;
    if (value < 0)
    {
        keys[(size_t) slot]->setLit (true); // a lit radio member stays lit
        return;
    }
    bindings.write (ids::preampSelectors[(size_t) entry->param], (float) value);
}

// Chooses the text under CAB: "OFF", the slot's label for drawn cabinets, or the file name for
// loaded ones. Without an engine an active cabinet has an empty text.
void Console::refreshCabLegend()
{
    juce::String subtitle;
    const bool on = bindings.plainValue (ids::cabOn) > 0.5f;
    if (! on)
        subtitle = "OFF";
    else if (engine != nullptr && isDrawnCabinetMode())
        subtitle = engine->channels.cabinetSlotLabel (engine->channels.activeCabinetSlot());
    else if (engine != nullptr)
    {
        const auto& files = engine->channels.irLibrary.files();
        // Maps the slider's 0 to 1 onto a file index: with 5 steps and value 0.5, 4 * 0.5 gives
        // index 2, the third file. With fewer than two steps there is nothing to divide, so index
        // 0 is used.
        const int index = cabSlider->steps < 2 ? 0 : juce::roundToInt ((float) (cabSlider->steps - 1) * cabSlider->getValue());
        // The library can hold fewer files than the slider has steps, even none, and then the text
        // stays empty. Dashes and underscores become spaces: "Big-Box_01.wav" shows as "Big Box
        // 01".
        if (index >= 0 && index < files.size())
            subtitle = files[index].getFileNameWithoutExtension().replaceCharacters ("-_", "  ").trim();
    }
    if (cabTitle == "CAB" && subtitle == cabSubtitle)
        return;
    cabTitle = "CAB";
    cabSubtitle = subtitle;
    cabLegend.label = cabTitle;
    cabLegend.value = cabSubtitle;
    cabLegend.repaint();
}

void Console::showKnobCaption (int index, bool entering)
{
    // The cast turns a negative index into a very large one, so this single test covers both ends.
    if (! entering || (size_t) index >= faceLayout.knobPlaces.size())
    {
        nameTag.say ({}, {});
        return;
    }
    const auto& label = faceLayout.knobPlaces[(size_t) index].label;
    nameTag.say (faceLayout.knobPlaces[(size_t) index].name, { label.getCentreX(), label.getCentreY() - 26.0f });
}

// Shows a key's name with its state 40 units above its centre. A disabled key has no state to
// tell: a placeholder gets the note from places instead, and other disabled keys get no caption.
void Console::showKeyCaption (int index, bool entering)
{
    auto& key = *keys[(size_t) index];
    const auto centre = key.getBounds().toFloat().getCentre().translated (0.0f, -40.0f);
    if (! entering)
    {
        nameTag.say ({}, {});
        return;
    }
    const auto& label = switchLabels[(size_t) index];
    if (key.isEnabled())
    {
        nameTag.say (label + "  " + (key.lit ? "ON" : "OFF"), centre);
        return;
    }
    const auto entry = std::find_if (switchAssignment.begin(), switchAssignment.end(), [index] (const FaceSwitch& s) { return s.slot == index; });
    if (entry != switchAssignment.end() && entry->placeholder)
        nameTag.say (label + "  " + places.missingSwitchNote, centre);
    else
        nameTag.say ({}, {});
}
} // namespace meridian::face
