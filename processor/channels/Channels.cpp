/*
 * Does the work behind a channel switch: it maps a channel's knobs and selectors to parameters,
 * stores and restores the per-channel snapshots, and keeps the right cabinet requested or response
 * file loaded. The constructor builds the device catalogue and the list of remembered ids, which
 * storing and restoring both walk, so the two stay matched. The caller stores the outgoing
 * snapshot while its channel is still active, moves the index, then restores the incoming one.
 * Cabinets follow one of two paths, numbered slots described as text or response files found by
 * name and content key. Tree writes here pass no undo manager.
 */
#include "processor/channels/Channels.h"

#include "cabinets/catalogue/BuiltinCabs.h"
#include "cabinets/document/CabinetText.h"
#include "cabinets/document/CabinetWriter.h"
#include "cabinets/IrFileNames.h"
#include "cabinets/UserIrFolder.h"
#include "capture/block/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/captures/CatalogueEntry.h"
#include "processor/channels/KnobClasses.h"
#include "processor/channels/KnobDefault.h"
#include "processor/parameters/ParameterLayout.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace meridian::channels
{
namespace
{
// The tolerance is relative, one float epsilon of the larger value: about 6e-8 near 0.5. The
// smallest normal float covers values around zero. Infinities match by sign, and NaN equals
// nothing.
bool approximatelyEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min() || diff <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}

juce::String fromStd (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }

// Empty means there is no usable description, which callers also use as their test of whether a
// text is valid.
std::optional<cabir::State> parseDescription (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return cabir::fromText (text.toStdString());
}

// The built-in cabinet of a slot's id: the bass list is searched first, then the guitar list.
const cabir::BuiltinCab* topCabinet (const juce::String& id)
{
    // A row number here is the index into the bass catalogue, so the order must follow that
    // catalogue: "rock-08-4x10-crunch" in row 2 gives its third cabinet.
    static const std::array<const char*, 12> topCabinetsBass {
        "rock-03-8x10-stack", "rock-09-6x10-wall",   "rock-08-4x10-crunch", "modern-02-4x10-sheen",
        "metal-14-2x12-torque", "punk-07-2x10-gutter", "rock-14-1x15-thump", "modern-18-1x15-extended",
        "punk-17-1x12-squat", "rock-17-1x12-club",   "punk-19-4x6-box",     "modern-13-4x6-neo",
    };
    auto find = [&id] (const std::array<const char*, 12>& list, int kind) -> const cabir::BuiltinCab*
    {
        for (std::size_t row = 0; row < list.size(); ++row)
            if (id == list[row])
            {
                const auto& cabs = cabir::builtinCabs (kind);
                // A catalogue shorter than the list yields null instead of an index past its end.
                return row < cabs.size() ? &cabs[row] : nullptr;
            }
        return nullptr;
    };
    if (const auto* bass = find (topCabinetsBass, cabir::bassCatalogue))
        return bass;
    return find (topCabinetsGuitar, cabir::guitarCatalogue);
}
} // namespace

juce::Identifier cabinetSlotKey (int slot) { return keys::cabinetSlotPrefix + juce::String (slot); }

Channels::Channels (AmpProcessor& processorIn, const ChannelDef& defIn)
    : processor (processorIn), def (defIn)
{
    // Kept in the block's order, because a position in this list is later written to the device
    // parameter as its value.
    for (const auto& pack : processor.getCapturedBlock().devices)
        devices.push_back (catalogueEntry (pack));

    rememberedIds.add (ids::preampGain);
    rememberedIds.add (ids::preampBoost);
    // Collects the knob ids of all channels without duplicates, since channels may put their knobs
    // on different parameters. A parameter one channel doesn't use can then still be given a
    // default.
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < numChannels(); ++c)
            if (const auto id = knobParamId (c, k); id.isNotEmpty())
                knobIds.addIfNotAlreadyThere (id);
    for (const auto& id : knobIds)
        rememberedIds.add (id);
    if (isBass())
        for (int c = 0; c < numChannels(); ++c)
        {
            // A negative firstPositive means there is no such knob. The id may be in the list
            // already, hence the duplicate check.
            if (const int first = classifyKnobs (knobRecords (c)).firstPositive; first >= 0)
                rememberedIds.addIfNotAlreadyThere (ids::preampKnobs[static_cast<std::size_t> (first)]);
            for (int k = 0; k < 6; ++k)
                if (const auto id = measurementParamId (c, k); id.isNotEmpty())
                    rememberedIds.addIfNotAlreadyThere (id);
        }
    for (const char* id : { ids::preampSelectors[0], ids::preampSelectors[1], ids::cabHpfOn, ids::cabLpfOn, ids::reverbMix,
                            ids::reverbType, ids::delayMix, ids::delayDiv })
        rememberedIds.add (id);
    // An edition's extra ids may repeat ones above; a duplicate would be stored and restored
    // twice.
    for (const auto& id : def.extraIds)
        rememberedIds.addIfNotAlreadyThere (id);
    rescanIrFiles();
}

// With no channels the range shrinks to 0..0, so the result is 0 and not a negative index.
int Channels::clampChannel (int c) const noexcept { return juce::jlimit (0, std::max (numChannels(), 1) - 1, c); }

int Channels::snapshotIndex (int c) const noexcept
{
    const int clamped = clampChannel (c);
    // In a paired edition both partners share the lower, even index: 4 and 5 both give 4.
    return def.paired ? clamped - clamped % 2 : clamped;
}

// Needs at least one channel, because clamping returns 0 for an empty list too.
const ChannelSpec& Channels::specOf (int c) const { return def.specs[static_cast<std::size_t> (clampChannel (c))]; }

juce::ValueTree Channels::existingChannelTree() const
{
    return processor.parameterState().state.getChildWithName (juce::Identifier (def.treeName));
}

int Channels::activeChannel() const
{
    const auto tree = existingChannelTree();
    // A missing tree or property reads as channel 0, and a stored index beyond this edition's
    // channels is brought into range.
    return clampChannel (tree.isValid() ? static_cast<int> (tree.getProperty (keys::activeChannel, 0)) : 0);
}

// Makes the tree on demand, on the default channel and without looking at the selected device.
// Once it exists, ensureChannelTree returns false and its caller applies no defaults, so code that
// only reads should use existingChannelTree.
juce::ValueTree Channels::channelTree()
{
    auto tree = existingChannelTree();
    if (! tree.isValid())
    {
        tree = juce::ValueTree (juce::Identifier (def.treeName));
        tree.setProperty (keys::activeChannel, clampChannel (def.defaultChannel), nullptr);
        processor.parameterState().state.appendChild (tree, nullptr);
    }
    return tree;
}

// Returns true only when it made the tree, which callers take as the sign to write fresh defaults.
// A device the player has already moved off the edition's default picks the starting channel, so
// that making the tree doesn't replace that device if some channel uses it.
bool Channels::ensureChannelTree()
{
    if (existingChannelTree().isValid())
        return false;

    bool atDefault = true;
    int d = 0;
    if (auto* device = processor.parameterState().getParameter (ids::preampDevice))
    {
        d = juce::roundToInt (readParameter (ids::preampDevice));
        const auto fallback = device->convertFrom0to1 (editionDefault (*device, processor.referenceDevicePosition()));
        // Both sides are compared as rounded device positions, so float conversion can't make an
        // untouched parameter look changed.
        atDefault = d == juce::roundToInt (fallback);
    }
    const int start = clampChannel (def.defaultChannel);
    int chosen = start;
    if (numChannels() > 0 && ! atDefault && ! devices.empty())
        for (int k = 0; k < numChannels(); ++k)
        {
            // The search starts at the default channel and wraps, so with four channels and
            // default 2 it tries 2, 3, 0, 1. When several channels use the device, the first in
            // that order wins.
            const int c = (start + k) % numChannels();
            if (d >= 0 && d < static_cast<int> (devices.size()) && devices[static_cast<std::size_t> (d)].id == specOf (c).deviceId)
            {
                chosen = c;
                break;
            }
        }
    channelTree().setProperty (keys::activeChannel, chosen, nullptr);
    // Reads the index just written to line up device and cabinet, so it has to come after it.
    applyActiveChannel();
    return true;
}

float Channels::readParameter (const juce::String& id) const
{
    auto* p = processor.parameterState().getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

// Takes a plain value, not a normalised one. An id without a parameter is ignored, and a value the
// parameter already has sends no notification to the host.
void Channels::setParameter (const juce::String& id, float value)
{
    auto* p = processor.parameterState().getParameter (id);
    if (p == nullptr)
        return;
    const float normalised = p->convertTo0to1 (value);
    if (! approximatelyEqual (normalised, p->getValue()))
        p->setValueNotifyingHost (normalised);
}

// The result is also the value for the device parameter; -1 tells the caller that the library
// lacks the channel's device.
int Channels::deviceIndexOf (int c) const
{
    if (numChannels() == 0)
        return -1;
    const auto& id = specOf (c).deviceId;
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].id == id)
            return static_cast<int> (i);
    return -1;
}

// Stricter than deviceIndexOf: a device that is found but has no capture stage also gives null, so
// its knobs and selectors count as absent. The pointer refers into the devices list and holds only
// while that list is unchanged.
const CatalogueDevice* Channels::deviceOf (int c) const
{
    const int index = deviceIndexOf (c);
    if (index < 0)
        return nullptr;
    const auto& device = devices[static_cast<std::size_t> (index)];
    return device.hasCaptureStage ? &device : nullptr;
}

bool Channels::isBass() const { return processor.getProduct().isBass(); }

std::vector<CatalogueDevice::Knob> Channels::knobRecords (int c) const
{
    const auto* device = deviceOf (c);
    if (device == nullptr)
        return {};
    // Capped at six, the number of knob positions the rest of this class walks.
    const auto count = std::min<std::size_t> (device->knobs.size(), 6);
    return { device->knobs.begin(), device->knobs.begin() + static_cast<std::ptrdiff_t> (count) };
}

juce::StringArray Channels::knobLabels (int c) const
{
    const auto records = knobRecords (c);
    juce::StringArray labels;
    if (! isBass())
    {
        for (const auto& record : records)
            labels.add (record.label.trim());
        return labels;
    }
    // A bass device shows its numbered knobs. With neither numbered nor sectioned ones, the three
    // tone bands stand in; with sectioned ones alone, the list is empty.
    const auto classes = classifyKnobs (records);
    if (classes.numbered.empty() && classes.sectioned.empty())
        return channelIds::toneBandNames;
    for (const int at : classes.numbered)
        labels.add (records[static_cast<std::size_t> (at)].label.trim());
    return labels;
}

// Maps a knob's place on the panel to its parameter, and gives an empty id where the channel has
// no knob, which callers test for. The number of labels and the ids found here must agree, or a
// shown knob would have no parameter.
juce::String Channels::knobParamId (int c, int k) const
{
    if (k < 0)
        return {};
    if (! isBass())
        return k < knobLabels (c).size() ? juce::String (ids::preampKnobs[static_cast<std::size_t> (k)]) : juce::String();
    const auto classes = classifyKnobs (knobRecords (c));
    if (classes.numbered.empty() && classes.sectioned.empty())
    {
        // The device's knobs are the equaliser's three bands.
        const std::array<const char*, 3> bands { ids::preampEqLoDb, ids::preampEqBandDb[0], ids::preampEqHiDb };
        return k < 3 ? juce::String (bands[static_cast<std::size_t> (k)]) : juce::String();
    }
    return measurementParamId (c, k);
}

// The panel place counts numbered knobs, while the parameter follows the knob's place on the
// device: with numbered knobs at 1 and 3, k = 1 gives the parameter at index 3.
juce::String Channels::measurementParamId (int c, int k) const
{
    if (! isBass() || k < 0)
        return {};
    const auto numbered = classifyKnobs (knobRecords (c)).numbered;
    if (k >= static_cast<int> (numbered.size()))
        return {};
    return ids::preampKnobs[static_cast<std::size_t> (numbered[static_cast<std::size_t> (k)])];
}

std::vector<Channels::Selector> Channels::selectors (int c) const
{
    std::vector<Selector> result;
    const auto* device = deviceOf (c);
    if (device == nullptr)
        return result;
    const auto& spec = specOf (c);
    for (const auto& control : device->controls)
    {
        // There are two selector parameters, so further controls on the device are left out.
        if (result.size() == 2)
            break;
        if (control.role == CatalogueDevice::Control::gain || control.values.size() < 2)
            continue;
        Selector selector;
        // Counts accepted controls, not places on the device: if a gain control comes first, the
        // switch after it still becomes selector 0.
        selector.index = static_cast<int> (result.size());
        selector.name = control.name;
        selector.options = control.values;
        selector.forced = spec.selectorName && *spec.selectorName == control.name;
        const auto text = selector.forced ? spec.selectorOption.value_or (juce::String()) : defaultSelectorOption (control);
        // A text that isn't among the options gives -1, which becomes the first option.
        selector.defaultOption = std::max (0, control.values.indexOf (text));
        result.push_back (selector);
    }
    return result;
}

// Puts back the settings a channel fixes; selectors that aren't forced keep their present value.
void Channels::applyForcedSelectorsAndBlend (int c)
{
    for (const auto& selector : selectors (c))
        if (selector.forced)
            setParameter (ids::preampSelectors[static_cast<std::size_t> (selector.index)], static_cast<float> (selector.defaultOption));
    if (numChannels() == 0)
        return;
    const auto& spec = specOf (snapshotIndex (c));
    if (spec.blendFixed && spec.ampBlendWet)
        setParameter (ids::ampBlendWet, *spec.ampBlendWet);
}

int Channels::toneKnobIndex (int c, int which) const { return toneKnobIndexIn (knobLabels (c), which); }

// Returns a plain value, as setParameter expects, from the first source that has one: the
// channel's spec, its selectors, its device's knobs, then the parameter's own default. For
// Vesper's "Edge" the reverb mix is 15, while a spec without a mix falls through to the parameter.
// Spec values come from the pair's first channel, but selectors and knobs from the channel itself,
// as partners can have different devices.
float Channels::defaultValue (int c, const juce::String& id) const
{
    if (numChannels() > 0)
    {
        const auto& spec = specOf (snapshotIndex (c));
        if (id == ids::reverbType)
            return static_cast<float> (std::max (0, reverbTypeChoices.indexOf (spec.reverbType)));
        if (id == ids::reverbMix && spec.reverbMix)
            return *spec.reverbMix;
        if (id == ids::delayMix)
            return spec.delayMix;
        if (id == ids::ampBlendWet && spec.ampBlendWet)
            return *spec.ampBlendWet;
        if (id == ids::preampGain && spec.preampGain)
            return *spec.preampGain;
        for (const auto& selector : selectors (c))
            if (id == ids::preampSelectors[static_cast<std::size_t> (selector.index)])
                return static_cast<float> (selector.defaultOption);
        if (const auto* device = deviceOf (c))
            for (std::size_t k = 0; k < device->knobs.size() && k < 6; ++k)
                if (id == ids::preampKnobs[k])
                    return knobDefaultPosition (device->knobs[k]);
    }
    auto* p = processor.parameterState().getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getDefaultValue()) : 0.0f;
}

bool Channels::toneSwitch (int kind) const
{
    const auto tree = existingChannelTree();
    // The mask keeps the kind within the four switch keys, so 5 reads key 1.
    return tree.isValid() && static_cast<bool> (tree.getProperty (keys::toneSwitches[static_cast<std::size_t> (kind & 3)], false));
}

void Channels::setToneSwitch (int kind, bool on)
{
    // A missing tree reads as off, so switching off doesn't create one.
    if (on != toneSwitch (kind))
        channelTree().setProperty (keys::toneSwitches[static_cast<std::size_t> (kind & 3)], on, nullptr);
}

juce::var Channels::channelTreeProperty (const juce::Identifier& name) const
{
    const auto tree = existingChannelTree();
    return tree.isValid() ? tree.getProperty (name) : juce::var();
}

void Channels::setChannelTreeProperty (const juce::Identifier& name, const juce::var& value)
{
    if (channelTreeProperty (name) != value)
        channelTree().setProperty (name, value, nullptr);
}

// Finds the child for this index or appends an empty one, so a channel visited for the first time
// restores from defaults. A tree handle shares its data, so the append reaches the real tree
// although the handle is passed by value.
juce::ValueTree Channels::snapshotFor (juce::ValueTree tree, int index)
{
    // The fallback of -1 keeps a child without an index from matching channel 0.
    for (auto child : tree)
        if (child.hasType (keys::snapshotType) && static_cast<int> (child.getProperty (keys::snapshotIndex, -1)) == index)
            return child;
    if (! tree.isValid())
        return {};
    juce::ValueTree snapshot (keys::snapshotType);
    snapshot.setProperty (keys::snapshotIndex, index, nullptr);
    tree.appendChild (snapshot, nullptr);
    return snapshot;
}

// Values are held by panel place, and a place without a knob stays unset, so they can be moved to
// a channel whose knobs sit on other parameters.
Channels::KnobValues Channels::knobValues() const
{
    KnobValues values;
    const int a = activeChannel();
    for (int k = 0; k < 6; ++k)
        if (const auto id = knobParamId (a, k); id.isNotEmpty())
            values[static_cast<std::size_t> (k)] = readParameter (id);
    return values;
}

// Records the live state under the given snapshot. It reads the active channel for knobs, tone
// switches and cabinet slot, so it must run before the active index changes.
void Channels::storeSnapshot (juce::ValueTree snapshot)
{
    for (const auto& id : rememberedIds)
        snapshot.setProperty (juce::Identifier (id), static_cast<double> (readParameter (id)), nullptr);
    // Partners share one snapshot but may put the same knob place on different parameters, so the
    // values are stored by place as well as by id.
    if (def.paired)
    {
        const auto values = knobValues();
        for (int k = 1; k <= 5; ++k)
        {
            const juce::Identifier key (keys::snapshotKnobPrefix + juce::String (k));
            if (const auto& value = values[static_cast<std::size_t> (k - 1)])
                snapshot.setProperty (key, *value, nullptr);
            else
                snapshot.removeProperty (key, nullptr);
        }
        snapshot.setProperty (keys::snapshotPlayed, activeChannel(), nullptr);
    }
    for (int kind = 0; kind < 4; ++kind)
        snapshot.setProperty (keys::toneSwitches[static_cast<std::size_t> (kind)], toneSwitch (kind), nullptr);
    snapshot.setProperty (keys::snapshotCabinet, userIrName(), nullptr);
    if (def.usesCabinetSlots)
        snapshot.setProperty (keys::cabinetSlot, activeCabinetSlot(), nullptr);
}

// Writes every remembered id, with the channel's default where the snapshot has no value, so
// nothing of the outgoing channel's remembered settings lingers.
void Channels::restoreSnapshot (int c, const juce::ValueTree& snapshot)
{
    for (const auto& id : rememberedIds)
    {
        const juce::Identifier key (id);
        setParameter (id, snapshot.hasProperty (key) ? static_cast<float> (static_cast<double> (snapshot.getProperty (key)))
                                                     : defaultValue (c, id));
    }
    // The shared snapshot was last stored by the partner: stored while 3 was played and now
    // restored for 2, its values by id follow channel 3's layout. The values by place are
    // therefore laid onto channel 2's knobs.
    if (snapshot.hasProperty (keys::snapshotPlayed) && static_cast<int> (snapshot.getProperty (keys::snapshotPlayed)) != c)
    {
        KnobValues stored;
        for (int k = 1; k <= 5; ++k)
            if (const juce::Identifier key (keys::snapshotKnobPrefix + juce::String (k)); snapshot.hasProperty (key))
                stored[static_cast<std::size_t> (k - 1)] = static_cast<float> (snapshot.getProperty (key));
        applyKnobValues (c, stored);
    }
    // Follows the stored values, so a setting the channel fixes wins over whatever was stored.
    applyForcedSelectorsAndBlend (c);
    for (int kind = 0; kind < 4; ++kind)
        setToneSwitch (kind, static_cast<bool> (snapshot.getProperty (keys::toneSwitches[static_cast<std::size_t> (kind)], false)));

    if (def.usesCabinetSlots)
    {
        const int slot = snapshot.hasProperty (keys::cabinetSlot) ? static_cast<int> (snapshot.getProperty (keys::cabinetSlot))
                                                                  : specOf (c).cabinetSlot;
        // Written before the slot is read back, because activeCabinetSlot takes it from the tree
        // and clamps it.
        channelTree().setProperty (keys::cabinetSlot, slot, nullptr);
        requestCabinet (cabinetSlotText (activeCabinetSlot()));
        return;
    }
    int position = irPositionNamed (snapshot.getProperty (keys::snapshotCabinet, "").toString());
    if (position < 0)
        position = defaultIrPosition();
    // The file already in use isn't loaded a second time.
    if (position >= 0 && position != userIrIndex())
        (void) loadIrFile (position); // a refused file leaves the cabinet as it was
}

void Channels::applyKnobValues (int c, const KnobValues& values)
{
    // Walks the parameters rather than the knob places, so a knob parameter this channel doesn't
    // use, or has no value for, goes to its default instead of keeping another channel's setting.
    for (const auto& id : knobIds)
    {
        int found = -1;
        for (int k = 0; k < 6 && found < 0; ++k)
            if (knobParamId (c, k) == id)
                found = k;
        if (found >= 0 && values[static_cast<std::size_t> (found)])
            setParameter (id, *values[static_cast<std::size_t> (found)]);
        else
            setParameter (id, defaultValue (c, id));
    }
}

void Channels::applyAndRememberDevice (bool force)
{
    // Comes first because the names below can be stored only once the block has taken the chosen
    // device.
    processor.applySettings();
    auto& choices = processor.getPreampChoices();
    auto* device = processor.parameterState().getParameter (ids::preampDevice);
    if (device == nullptr)
        return;
    const float raw = device->convertFrom0to1 (device->getValue());
    if (! force && approximatelyEqual (raw, choices.recordedDeviceValue()))
        return;
    // While the block hasn't taken the device, its value isn't marked as seen by the watch.
    if (! choices.storeDeviceChoice (true))
        return;
    choices.setWatchedDeviceValue (device->getValue());
}

// Brings device, fixed settings and cabinet in line with the active index, writing only what
// differs, so it can be repeated. A channel whose device isn't in the library leaves the device
// parameter alone.
void Channels::applyActiveChannel()
{
    const int a = activeChannel();
    if (const int d = deviceIndexOf (a); d >= 0 && juce::roundToInt (readParameter (ids::preampDevice)) != d)
    {
        setParameter (ids::preampDevice, static_cast<float> (d));
        applyAndRememberDevice (false);
    }
    applyForcedSelectorsAndBlend (a);
    if (! def.usesCabinetSlots)
    {
        applyActiveIrFile();
        return;
    }

    const auto& state = processor.parameterState().state;
    if (state.getProperty (keys::cabIrUser).toString().isNotEmpty() && processor.isCabinetMissing())
        return; // a recorded response whose bytes are absent stays recorded
    const auto want = cabinetSlotText (activeCabinetSlot());
    // The current text includes a request still under way, so calling this again doesn't start the
    // same render twice.
    if (want != currentCabinetText())
        requestCabinet (want);
}

juce::String Channels::userIrName() const
{
    const auto& state = processor.parameterState().state;
    // The name counts only together with a content key; one left without a key reads as no
    // response file.
    return state.getProperty (keys::cabIrUser).toString().isNotEmpty() ? state.getProperty (keys::cabIrName).toString() : juce::String();
}

void Channels::rescanIrFiles() { irLibrary.rescan (processor.getProduct().keyText(), def.usesCabinetSlots); }

int Channels::irPositionNamed (const juce::String& name) const
{
    const auto& files = irLibrary.files();
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFileNameWithoutExtension() == name)
            return i;
    return -1;
}

// The factory files stand at the front of the list, and only they are searched for the edition's
// default name. Without a match the first file is used, and -1 means the list is empty.
int Channels::defaultIrPosition() const
{
    const auto& files = irLibrary.files();
    const int factory = std::min (files.size(), irLibrary.factoryCount());
    for (int i = 0; i < factory; ++i)
        if (displayStem (files.getReference (i)).equalsIgnoreCase (def.defaultIrName))
            return i;
    return files.isEmpty() ? -1 : 0;
}

int Channels::userIrIndex()
{
    const auto name = userIrName();
    if (name.isEmpty())
        return -1;
    if (const int byName = irPositionNamed (name); byName >= 0)
        return byName;
    // The name isn't in the list, so the content key is tried, which finds a file that was
    // renamed.
    const auto key = processor.parameterState().state.getProperty (keys::cabIrUser).toString();
    for (int i = 0; i < irLibrary.files().size(); ++i)
        if (irLibrary.contentKey (i) == key)
            return i;
    return -1;
}

// True when the recorded file was found under another name, or when its content key differs from
// the recorded one. An empty key is not taken as a change.
bool Channels::userIrStale()
{
    const int i = userIrIndex();
    if (i < 0)
        return false;
    if (irLibrary.files().getReference (i).getFileNameWithoutExtension() != userIrName())
        return true;
    const auto key = irLibrary.contentKey (i);
    return key.isNotEmpty() && key != processor.parameterState().state.getProperty (keys::cabIrUser).toString();
}

void Channels::recordUserIrFile (const juce::File& file)
{
    auto state = processor.parameterState().state;
    const auto folder = userIrFolder (processor.getProduct().keyText());
    state.setProperty (keys::cabIrName, file.getFileNameWithoutExtension(), nullptr);
    // Stored relative to the user folder and with forward slashes, so the record reads the same on
    // each platform.
    state.setProperty (keys::cabIrFrom, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'), nullptr);
}

bool Channels::loadIrFile (int position, juce::String* refusal)
{
    if (position < 0 || position >= irLibrary.files().size())
    {
        if (refusal != nullptr)
            *refusal = "there is no response file at that place in the list";
        return false;
    }
    return processor.addCabIrFile (irLibrary.files().getReference (position), refusal);
}

// Editions without cabinet slots: the recorded response file, found again under a new name
// or reloaded when its bytes changed; with none recorded, the default factory file.
void Channels::applyActiveIrFile()
{
    const int i = userIrIndex();
    if (i < 0)
    {
        if (userIrName().isNotEmpty())
            return; // the recorded response is not in the list: it stays recorded
        if (const int chosen = defaultIrPosition(); chosen >= 0)
            (void) loadIrFile (chosen);
        return;
    }
    const auto& file = irLibrary.files().getReference (i);
    if (file.getFileNameWithoutExtension() != userIrName())
    {
        recordUserIrFile (file); // the same bytes under another name: nothing to reload
        return;
    }
    if (! userIrStale())
        return;
    const bool loaded = loadIrFile (i);
    // After a load the key is the one just recorded, so the file no longer counts as changed.
    // After a refusal it is set empty, which userIrStale passes over.
    irLibrary.setContentKey (i, loaded ? processor.parameterState().state.getProperty (keys::cabIrUser).toString() : juce::String());
}

bool Channels::cabinetOn() const { return readParameter (ids::cabOn) > 0.5f; }

void Channels::setCabinetOn (bool on)
{
    if (on != cabinetOn())
        setParameter (ids::cabOn, on ? 1.0f : 0.0f);
}

// The slot stored in the tree wins over the one in the channel's spec. Clamping covers a number
// from a longer list: with twelve slots, 15 becomes 11, and with none the result is 0.
int Channels::activeCabinetSlot() const
{
    const auto tree = existingChannelTree();
    int slot = 0;
    if (tree.isValid() && tree.hasProperty (keys::cabinetSlot))
        slot = static_cast<int> (tree.getProperty (keys::cabinetSlot));
    else if (numChannels() > 0)
        slot = specOf (snapshotIndex (activeChannel())).cabinetSlot;
    return juce::jlimit (0, std::max (static_cast<int> (def.cabinetSlots.size()), 1) - 1, slot);
}

// Empty for a slot out of range, for one described by its parts and for an id in neither cabinet
// list.
juce::String Channels::cabinetSlotLabel (int slot) const
{
    if (slot < 0 || slot >= static_cast<int> (def.cabinetSlots.size()))
        return {};
    const auto& row = def.cabinetSlots[static_cast<std::size_t> (slot)];
    if (! row.cabinetId)
        return {};
    const auto* cab = topCabinet (*row.cabinetId);
    return cab != nullptr ? fromStd (cab->label) : juce::String();
}

// The player's edited text comes first, then the built-in cabinet, then the slot's parts. A stored
// text that doesn't parse is passed over, so the slot falls back to its own cabinet. An empty
// result means nothing can be requested.
juce::String Channels::cabinetSlotText (int slot) const
{
    if (slot < 0 || slot >= static_cast<int> (def.cabinetSlots.size()))
        return {};
    const auto& row = def.cabinetSlots[static_cast<std::size_t> (slot)];
    const auto stored = channelTreeProperty (cabinetSlotKey (slot)).toString();
    if (parseDescription (stored))
        return stored;
    if (row.cabinetId)
    {
        const auto* cab = topCabinet (*row.cabinetId);
        if (cab == nullptr)
            return {};
        const auto text = cabir::toText (cab->state);
        return text ? fromStd (*text) : juce::String();
    }
    cabir::State state;
    state.box = row.box.value_or (juce::String()).toStdString();
    state.horn = row.horn;
    // A second microphone brings its own blend and alignment; without one those fields keep the
    // state's defaults.
    if (row.micB)
    {
        state.micB = { true, row.micB->toStdString(), 0.0, 0.0, 0.3, 0.0 };
        state.blend = 0.35;
        state.align = true;
    }
    const auto text = cabir::toText (state);
    return text ? fromStd (*text) : juce::String();
}

// While the recorded origin is the same as when a render was requested, that render counts as
// pending and its text is the answer. Once the origin changes, the pending text is dropped and the
// origin itself is read. An origin naming a response file doesn't parse as a description and gives
// an empty text.
juce::String Channels::currentCabinetText()
{
    const auto from = processor.parameterState().state.getProperty (keys::cabIrFrom).toString();
    if (pendingCabinetText.isNotEmpty() && from == cabinetFromAtRequest)
        return pendingCabinetText;
    pendingCabinetText = {};
    return parseDescription (from) ? from : juce::String();
}

void Channels::startCabinetRequest (const juce::String& text, bool withPreview)
{
    const auto state = parseDescription (text);
    if (! state)
        return;
    // Noted before the request goes out, so that any change the render makes to the origin shows
    // as a difference.
    cabinetFromAtRequest = processor.parameterState().state.getProperty (keys::cabIrFrom).toString();
    pendingCabinetText = text;
    if (withPreview)
        processor.requestCabSynthWithPreview (*state); // the short render plays first
    else
        processor.requestCabSynth (*state, false);
}

// Does nothing for a text that doesn't parse or is already current or pending, so callers needn't
// check first.
void Channels::requestCabinet (const juce::String& text)
{
    if (! parseDescription (text) || text == currentCabinetText())
        return;
    startCabinetRequest (text, false);
}

// Refuses a slot out of range or a text that doesn't parse, and changes nothing then. An edit to a
// slot that isn't active is only stored, and is rendered when the slot is selected.
bool Channels::editCabinetSlot (int slot, const juce::String& text)
{
    if (slot < 0 || slot >= static_cast<int> (def.cabinetSlots.size()) || ! parseDescription (text))
        return false;
    setChannelTreeProperty (cabinetSlotKey (slot), text);
    if (slot == activeCabinetSlot())
        requestCabinet (text);
    return true;
}

void Channels::selectCabinetSlot (int slot)
{
    const int count = std::max (static_cast<int> (def.cabinetSlots.size()), 1);
    channelTree().setProperty (keys::cabinetSlot, juce::jlimit (0, count - 1, slot), nullptr);
    // Goes past the comparison in requestCabinet, so selecting the same slot again starts a new
    // render. If the slot has no usable text, the choice is stored and no render starts.
    startCabinetRequest (cabinetSlotText (activeCabinetSlot()), true);
}
} // namespace meridian::channels
