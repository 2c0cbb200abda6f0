/*
 * Keeps the tone knobs and switch keys in step with the active channel's device. addControls must
 * run first, since the other methods dereference the widgets it creates; bind then connects the
 * keys, and the refreshes fill in the channel. refreshFace stores the switch assignment and the
 * layout, which the toggle and hover handlers read later. A toggle writes a selector parameter,
 * and the watch on that parameter runs refreshFace to light the keys again.
 */
#include "face/console/ChannelSection.h"

#include "face/console/ConsoleBindings.h"
#include "face/console/ConsoleStage.h"
#include "face/console/SectionHost.h"
#include "face/console/SectionTools.h"
#include "face/panel/Picture.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"

namespace meridian::face
{
// The picture is held by reference and must outlive this section.
ChannelSection::ChannelSection (const SectionContext& contextIn, Picture& pictureIn) : context (contextIn), picture (pictureIn)
{
}

// The null test covers a section destroyed before addControls has run.
ChannelSection::~ChannelSection()
{
    // The tone knobs' slots call their attachments: clear them before the attachments go.
    for (auto& k : toneKnobs)
        if (k != nullptr)
            k->onGestureStart = k->onGestureEnd = nullptr, k->onChange = nullptr;
    for (auto& a : knobAttachments)
        a.reset();
}

void ChannelSection::addControls (juce::Component& board)
{
    for (int i = 0; i < 6; ++i)
    {
        toneKnobs[(size_t) i] = std::make_unique<ArtKnob> (artOrNull (context.look.toneKnob.image), context.look.toneKnob.pointerInner,
                                                           context.look.toneKnob.pointerOuter, context.look.toneKnob.pointerWidth);
        hoverSpots[(size_t) i] = std::make_unique<ConsoleHoverSpot>();
        board.addChildComponent (*toneKnobs[(size_t) i]);
        board.addChildComponent (*hoverSpots[(size_t) i]);
        // The knob and the spot over its name share one handler, so hovering over either shows the
        // same caption.
        toneKnobs[(size_t) i]->onHover = hoverSpots[(size_t) i]->onHover = [this, i] (bool in) { showKnobCaption (i, in); };
    }
    for (int i = 0; i < 8; ++i)
    {
        keys[(size_t) i] = std::make_unique<PushButton> (i == 0 ? "HIGHPASS" : (i == 1 ? "LOWPASS" : ""));
        board.addChildComponent (*keys[(size_t) i]);
        keys[(size_t) i]->onHover = [this, i] (bool in) { showKeyCaption (i, in); };
    }
    // Without cab filters, keys 0 and 1 stay hidden for good, since refreshFace shows and hides
    // slots 2 to 7 alone.
    if (! context.places.hasCabFilters)
        return;
    // The same fallback to keySize as in faceLayout. The two must agree, or the clickable key and
    // the drawn one differ in size.
    const float w = context.places.cabFilterWidth > 0.0f ? context.places.cabFilterWidth : context.places.keySize;
    const float h = context.places.cabFilterHeight > 0.0f ? context.places.cabFilterHeight : context.places.keySize;
    for (int i = 0; i < 2; ++i)
    {
        const auto centre = context.places.keys[(size_t) i];
        keys[(size_t) i]->setBounds (stageBounds ({ centre.x - w / 2.0f, centre.y - h / 2.0f, w, h }));
        keys[(size_t) i]->setVisible (true);
        // Set once here for showKeyCaption; refreshFace writes the labels of the device slots
        // only.
        switchLabels[(size_t) i] = keys[(size_t) i]->name;
    }
}

void ChannelSection::bind()
{
    if (context.places.hasCabFilters)
    {
        context.bindings.bindButton (*keys[0], ids::cabHpfOn);
        context.bindings.bindButton (*keys[1], ids::cabLpfOn);
    }
    // The handler captures the slot, not the assignment entry, so it stays valid when a channel
    // change replaces the assignment.
    for (int slot = 2; slot < 8; ++slot)
        keys[(size_t) slot]->onToggle = [this, slot] (bool on) { switchToggled (slot, on); };
    // The new value is ignored because refreshFace reads both selectors afresh. The callbacks hold
    // this, so the watchers must be cleared before the section is destroyed, as Console's
    // destructor does.
    for (const char* id : ids::preampSelectors)
        context.bindings.watchParameter (id, [this] (float) { refreshFace(); });
}

// A field added to ChannelFacePlaces must be copied here too, or the face lays out with its
// default.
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

FaceDevice faceDeviceOf (channels::Channels& channels, int c)
{
    FaceDevice device;
    const auto labels = channels.knobLabels (c);
    // Names and parameter ids are added in pairs, because faceLayout reads both with one index.
    // Six is the size of toneKnobs.
    for (int k = 0; k < std::min (6, labels.size()); ++k)
    {
        device.knobNames.add (labels[k].trim());
        device.knobParamIds.add (channels.knobParamId (c, k));
    }
    device.switches = deviceSwitchesOf (channels.selectors (c));
    return device;
}

void ChannelSection::refreshKnobs()
{
    for (int i = 0; i < 6; ++i)
    {
        const auto index = static_cast<size_t> (i);
        auto& knob = *toneKnobs[index];
        const juce::String id = context.engine != nullptr ? context.engine->channels.knobParamId (context.engine->channels.activeChannel(), i) : juce::String();
        // An unchanged id keeps its attachment. An empty id does not pass this test, so an unbound
        // knob goes through the clearing branch at each refresh.
        if (id.isNotEmpty() && id == knobIds[index])
            continue;
        auto binding = id.isNotEmpty() ? context.bindings.attach (knob, id) : nullptr;
        if (binding == nullptr)
        {
            // The callbacks go before the attachment they call.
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

void ChannelSection::refreshFace()
{
    FaceDevice device;
    if (context.engine != nullptr)
        device = faceDeviceOf (context.engine->channels, context.engine->channels.activeChannel());
    const int deviceIndex = context.engine != nullptr ? context.engine->channels.activeChannel() : 0;
    switchAssignment = faceSwitches (device.switches, context.places.switchNames, deviceIndex);

    for (const auto& entry : switchAssignment)
    {
        auto& key = *keys[(size_t) entry.slot];
        auto& label = switchLabels[(size_t) entry.slot];
        // A key with no parameter behind it is shown dark and disabled; skipping the rest also
        // keeps a negative param from being used as an index.
        if (entry.placeholder || entry.param < 0)
        {
            key.setLit (false);
            key.setEnabled (false);
            label = entry.label;
            continue;
        }
        key.setEnabled (true);
        const int value = juce::roundToInt (context.bindings.plainValue (ids::preampSelectors[(size_t) entry.param]));
        // Radio members share a parameter but differ in onValue, so one of them is lit at a time:
        // at value 2, the key with onValue 2.
        key.setLit (value == entry.onValue);
        label = entry.caption.isNotEmpty() ? entry.caption + " " + entry.label : entry.label;
    }

    // The qualifier is needed because the member faceLayout hides the function of the same name.
    faceLayout = face::faceLayout (facePlacesOf (context.places), device, switchAssignment);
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
    std::array<bool, 8> shownSlots {};
    // Entries beyond the places the row could hold get no bounds and stay hidden. With filter
    // keys, entry 0 reads switchPlaces[2]; without them, switchPlaces[0].
    for (size_t j = 0; j < switchAssignment.size() && (size_t) faceLayout.firstDeviceSwitch + j < faceLayout.switchPlaces.size(); ++j)
    {
        const auto slot = (size_t) switchAssignment[j].slot;
        keys[slot]->setBounds (stageBounds (faceLayout.switchPlaces[(size_t) faceLayout.firstDeviceSwitch + j].bounds));
        shownSlots[slot] = true;
    }
    // Also hides keys left over from a channel with more switches.
    for (size_t slot = 2; slot < 8; ++slot)
        keys[slot]->setVisible (shownSlots[slot]);

    // The layout holds no switch values, so flipping a switch on the same device leaves it equal
    // and the cached picture stays.
    if (! (faceLayout == picture.layout))
    {
        picture.layout = faceLayout;
        picture.dropCache();
    }
    if (onRefreshed)
        onRefreshed (faceLayout);
}

void ChannelSection::switchToggled (int slot, bool on)
{
    const auto entry = std::find_if (switchAssignment.begin(), switchAssignment.end(), [slot] (const FaceSwitch& s) { return s.slot == slot; });
    if (entry == switchAssignment.end() || entry->param < 0)
        return;
    const int value = on ? entry->onValue : entry->offValue;
    // Reached when a lit radio key is clicked: on is false and offValue is -1, so nothing is
    // written.
    if (value < 0)
    {
        keys[(size_t) slot]->setLit (true); // a lit radio member stays lit
        return;
    }
    context.bindings.write (ids::preampSelectors[(size_t) entry->param], (float) value);
}

void ChannelSection::showKnobCaption (int index, bool entering)
{
    if (! entering || (size_t) index >= faceLayout.knobPlaces.size())
    {
        context.host.say ({}, {});
        return;
    }
    const auto& label = faceLayout.knobPlaces[(size_t) index].label;
    context.host.say (faceLayout.knobPlaces[(size_t) index].name, { label.getCentreX(), label.getCentreY() - 26.0f });
}

void ChannelSection::showKeyCaption (int index, bool entering)
{
    auto& key = *keys[(size_t) index];
    // The key is a child of the board, so this point is in board coordinates, 40 above the key's
    // centre.
    const auto centre = key.getBounds().toFloat().getCentre().translated (0.0f, -40.0f);
    if (! entering)
    {
        context.host.say ({}, {});
        return;
    }
    const auto& label = switchLabels[(size_t) index];
    if (key.isEnabled())
    {
        context.host.say (label + "  " + (key.lit ? "ON" : "OFF"), centre);
        return;
    }
    // A disabled key gets a caption only as a placeholder, where the note tells why it does
    // nothing.
    const auto entry = std::find_if (switchAssignment.begin(), switchAssignment.end(), [index] (const FaceSwitch& s) { return s.slot == index; });
    if (entry != switchAssignment.end() && entry->placeholder)
        context.host.say (label + "  " + context.places.missingSwitchNote, centre);
    else
        context.host.say ({}, {});
}
} // namespace meridian::face
