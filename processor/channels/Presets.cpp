/*
 * Turns the live parameter state into preset files and back, and tells whether the sound has
 * changed since. save() copies the state, stamps the copy and writes it; load() reads a file,
 * prepares its tree and hands that to the history as one step, as init() does with a tree of
 * defaults. The loaded preset's name and fingerprint are properties of the channel tree, so they
 * travel with the state and its copies. fingerprint() hashes a cleaned copy, and isModified()
 * compares that hash with the recorded one.
 */
#include "processor/channels/Presets.h"

#include "cabinets/UserIrFolder.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/UserIrPath.h"
#include "processor/parameters/ParameterLayout.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/ParameterIds.h"
#include "resources/RefusalLog.h"

namespace meridian::channels
{
Presets::Presets (AmpProcessor& processorIn, Channels& channelsIn)
    : processor (processorIn), channels (channelsIn), presetFiles (processorIn.getProduct().keyText())
{
}

bool Presets::exists (const juce::String& name) const
{
    // A name that has no file gives a default File, which counts as absent; so does a folder of
    // that name.
    const auto file = presetFiles.fileFor (name);
    return name.isNotEmpty() && file != juce::File() && file.existsAsFile();
}

juce::String Presets::loadedName() const { return channels.channelTreeProperty (keys::preset).toString(); }

void Presets::setParameterInCopy (juce::ValueTree& tree, const juce::String& id, float value)
{
    // Only the first element with this id is changed, without an undo step; an id the copy lacks
    // leaves it as it was.
    for (auto child : tree)
        if (child.getProperty ("id").toString() == id)
        {
            child.setProperty ("value", static_cast<double> (value), nullptr);
            return;
        }
}

// Builds a fresh channel tree in a fixed order and with every value filled in, so that two equal
// sounds give the same text whether or not a channel has been visited. The live channel is read
// from the parameters, the others from their stored snapshots, and gaps from the defaults.
juce::ValueTree Presets::normalisedChannels() const
{
    const auto& def = channels.def;
    juce::ValueTree normalised { juce::Identifier (def.treeName) };
    const int active = channels.activeChannel();
    normalised.setProperty (keys::activeChannel, active, nullptr);
    const auto live = channels.existingChannelTree();
    const int base = channels.snapshotIndex (active);
    // Paired editions keep one snapshot for two channels, so the index runs 0, 2, 4 and so on.
    for (int i = 0; i < channels.numChannels(); i += def.paired ? 2 : 1)
    {
        juce::ValueTree stored;
        // There is no break, so if two snapshots share an index the later one counts.
        for (const auto& child : live)
            if (child.hasType (keys::snapshotType) && static_cast<int> (child.getProperty (keys::snapshotIndex, -1)) == i)
                stored = child;
        juce::ValueTree s (keys::snapshotType);
        s.setProperty (keys::snapshotIndex, i, nullptr);
        if (def.paired)
        {
            // The live pair records the active channel. Another pair keeps its stored channel only
            // if that is one of its two: for i = 2, a stored 3 stays 3, while a stored 7 becomes
            // 2.
            const int played = stored.isValid() ? static_cast<int> (stored.getProperty (keys::snapshotPlayed, i)) : i;
            s.setProperty (keys::snapshotPlayed, i == base ? active : (played == i || played == i + 1 ? played : i), nullptr);
        }
        for (const auto& id : channels.rememberedIds)
        {
            const juce::Identifier key (id);
            // The live channel's own snapshot may lag behind the controls, so its values come from
            // the parameters. Another channel falls back to its default for each value its
            // snapshot lacks.
            const double v = i == base ? channels.readParameter (id)
                             : stored.hasProperty (key) ? static_cast<double> (stored.getProperty (key))
                                                        : channels.defaultValue (i, id);
            s.setProperty (key, v, nullptr);
        }
        for (int kind = 0; kind < 4; ++kind)
        {
            const auto* key = keys::toneSwitches[static_cast<std::size_t> (kind)];
            s.setProperty (key, i == base ? channels.toneSwitch (kind) : static_cast<bool> (stored.getProperty (key, false)), nullptr);
        }
        // This edition plays drawn cabinets; a channel never left names no response file.
        s.setProperty (keys::snapshotCabinet, i == base ? channels.userIrName() : stored.getProperty (keys::snapshotCabinet, "").toString(), nullptr);
        if (def.usesCabinetSlots)
            s.setProperty (keys::cabinetSlot,
                           i == base ? channels.activeCabinetSlot()
                                     : static_cast<int> (stored.getProperty (keys::cabinetSlot, def.specs[static_cast<std::size_t> (i)].cabinetSlot)),
                           nullptr);
        normalised.appendChild (s, nullptr);
    }
    // Slot texts belong to the whole tree rather than to one channel, so each is written once,
    // beside the snapshots.
    for (int k = 0; k < static_cast<int> (def.cabinetSlots.size()); ++k)
        normalised.setProperty (cabinetSlotKey (k), channels.cabinetSlotText (k), nullptr);
    return normalised;
}

// Hashes the sound as one line of XML. Whatever should not count as a change is first set to a
// fixed value or removed, so moving the input trim, for example, leaves the result as it was.
juce::String Presets::fingerprint() const
{
    auto copy = processor.parameterState().copyState();
    setParameterInCopy (copy, ids::inTrim, 0.0f);
    const auto& product = processor.getProduct();
    if (! product.inputZeroKey.empty())
        copy.removeProperty (juce::Identifier (juce::String::fromUTF8 (product.inputZeroKey.data(), static_cast<int> (product.inputZeroKey.size()))), nullptr);
    setParameterInCopy (copy, ids::preampSmooth, 1.0f);
    setParameterInCopy (copy, ids::preampDevice, 0.0f);
    // The channel parameter goes, yet a channel change still counts, because normalisedChannels()
    // writes the active channel into its tree.
    for (int i = copy.getNumChildren(); --i >= 0;)
        if (copy.getChild (i).getProperty ("id").toString() == channels.def.channelParamId)
        {
            copy.removeChild (i, nullptr);
            break;
        }
    // The raw channel tree also holds the recorded name and fingerprint. Swapping it for the
    // normalised one keeps the hash from depending on itself, and appending it last gives it a
    // fixed place.
    copy.removeChild (copy.getChildWithName (juce::Identifier (channels.def.treeName)), nullptr);
    copy.appendChild (normalisedChannels(), nullptr);
    const auto text = copy.toXmlString (juce::XmlElement::TextFormat().singleLine());
    return juce::String::toHexString (static_cast<juce::int64> (text.hashCode64()));
}

bool Presets::isModified() const
{
    // With no preset loaded there is nothing to compare with, and the cost of building and hashing
    // a full state copy is saved.
    if (loadedName().isEmpty())
        return false;
    return channels.channelTreeProperty (keys::presetSound).toString() != fingerprint();
}

void Presets::markLoaded (const juce::String& name) { markLoaded (name, name.isNotEmpty() ? fingerprint() : juce::String()); }

// Takes a ready fingerprint, so save() can record the very one it wrote to the file. An empty name
// clears both properties; without a channel tree nothing is recorded.
void Presets::markLoaded (const juce::String& name, const juce::String& sound)
{
    if (! channels.existingChannelTree().isValid())
        return;
    auto& history = processor.getHistory();
    history.beginTransaction();
    channels.setChannelTreeProperty (keys::preset, name);
    channels.setChannelTreeProperty (keys::presetSound, name.isNotEmpty() ? sound : juce::String());
    history.endTransaction();
}

// Runs in a strict order: check the name, settle the state, copy it, write the file, and only then
// touch the live record. A failed write therefore leaves the loaded name and its fingerprint as
// they were.
Presets::Outcome Presets::save (const juce::String& name)
{
    const auto file = presetFiles.fileFor (name);
    if (name.isEmpty() || file == juce::File())
        return { false, "the preset needs a name" };
    if (file.existsAsFile())
    {
        // Another name that makes the same file name keeps its file.
        const auto other = PresetFile::read (file, processor.getProduct().isBass());
        const auto otherName = other.tree.getChildWithName (juce::Identifier (channels.def.treeName)).getProperty (keys::preset).toString();
        // Refuses only when the other name still leads to this same file. A file moved by rename()
        // keeps its old name inside, but that name makes a different file name, so it can be saved
        // over.
        if (otherName.isNotEmpty() && otherName != name && presetFiles.fileNameFor (otherName) == file.getFileName())
            return { false, "the preset \"" + otherName + "\" already uses the file " + file.getFileName() };
    }

    // Both calls come before the copy and the fingerprint, so that the two describe the same
    // state.
    processor.applySettings();
    processor.getPreampChoices().trackPreampChoices();
    auto copy = processor.parameterState().copyState();
    // The file carries its own name and fingerprint; the live record follows only once it is written.
    const auto sound = fingerprint();
    // A ValueTree is a handle to shared data, so setting properties here changes the copy itself.
    auto savedChannels = copy.getChildWithName (juce::Identifier (channels.def.treeName));
    if (savedChannels.isValid())
    {
        savedChannels.setProperty (keys::preset, name, nullptr);
        savedChannels.setProperty (keys::presetSound, sound, nullptr);
    }
    // Embedded responses and the product, chain and format marks go into the copy only. The
    // fingerprint was taken from the live state and does not include them.
    processor.embedCabIrs (copy);
    copy.setProperty ("product", processor.getProduct().keyText(), nullptr);
    copy.setProperty ("chain", processor.getProduct().isBass() ? "bass" : "guitar", nullptr);
    copy.setProperty ("format", PresetFile::formatVersion, nullptr);
    const auto text = PresetFile::textOf (copy);
    if (text.isEmpty() || ! PresetFile::write (file, text))
        return { false, "The preset could not be written to " + file.getFullPathName() + "." };
    markLoaded (name, sound);
    // Read after markLoaded(), so that a revision made by recording the name is part of the
    // baseline.
    auto& history = processor.getHistory();
    if (! history.busy)
        history.baselineRevision = history.revision;
    return { true, {} };
}

// Moves the file without rewriting it, so the name stored inside stays the old one; load() takes
// the name from the file name instead. The recorded fingerprint is left alone, so unsaved changes
// still show as changes.
Presets::Outcome Presets::rename (const juce::String& newName)
{
    const auto current = loadedName();
    if (newName.isEmpty() || newName == current || ! exists (current))
        return { false, "there is no loaded preset to rename" };
    const auto target = presetFiles.fileFor (newName);
    if (target == juce::File() || target.exists())
        return { false, "a preset named \"" + newName + "\" already exists" };
    if (! presetFiles.fileFor (current).moveFileTo (target))
        return { false, "the preset file could not be renamed" };
    auto& history = processor.getHistory();
    history.beginTransaction();
    channels.setChannelTreeProperty (keys::preset, newName);
    history.endTransaction();
    return { true, {} };
}

// All checks and repairs are made on the tree that was read, before the history receives it, so a
// refused file never reaches the live state.
Presets::Outcome Presets::load (const juce::File& file)
{
    auto read = PresetFile::read (file, processor.getProduct().isBass());
    if (read.error.isNotEmpty())
    {
        // A missing file is reported to the caller but not logged.
        if (file.exists())
            (void) RefusalLog::note (processor.getProduct().keyText(), file, read.error);
        return { false, read.error };
    }
    auto tree = read.tree;
    (void) dropUnsafeIrPaths (tree, userIrFolder (processor.getProduct().keyText()));
    // Input trim and preamp smoothing keep their live values instead of the preset's.
    // fingerprint() evens out the same two, so keeping them does not mark the preset as changed.
    setParameterInCopy (tree, ids::inTrim, channels.readParameter (ids::inTrim));
    setParameterInCopy (tree, ids::preampSmooth, channels.readParameter (ids::preampSmooth));
    processor.restoreEmbeddedIrs (tree);
    AmpProcessor::dropProductAndChain (tree);
    processor.migrateInputZero (tree);
    processor.migrateOpeningCabinet (tree);

    auto& history = processor.getHistory();
    // "Lead 2.vesperamp" gives the name "Lead 2" and the history label "Load Lead 2".
    const auto name = file.getFileNameWithoutExtension();
    if (! history.busy)
    {
        // An open gesture (a tap run) becomes its own step first, so one undo restores the sound before the load.
        history.busy = true;
        if (history.gestureDepth > 0)
        {
            history.gestureDepth = 0;
            history.commitGesture();
        }
        history.storeSnap (history.active, tree, "Load " + name);
        history.busy = false;
    }
    // markLoaded() does nothing without a channel tree, so when there is none the engine is polled
    // first.
    if (! channels.existingChannelTree().isValid())
        if (auto* engine = processor.getEngine())
            engine->poll();
    // The fingerprint is taken anew from the live state, not from the one in the file, since the
    // steps above may have altered the tree.
    markLoaded (name);
    if (! history.busy)
        history.baselineRevision = history.revision;
    return { true, {} };
}

// Starts from a copy of the current state, so properties not removed below and the input trim
// survive, while the other ranged parameters get the edition's defaults.
void Presets::init()
{
    processor.applySettings();
    processor.getPreampChoices().trackPreampChoices();
    auto copy = processor.parameterState().copyState();
    for (const char* key : { "preamp_device_dev", "preamp_meas1_pos", "preamp_meas2_pos", "preamp_meas3_pos", "preamp_meas4_pos",
                             "preamp_meas5_pos", "preamp_meas6_pos", keys::cabIrUser, keys::cabIrName, keys::cabIrFrom })
        copy.removeProperty (key, nullptr);
    // The default is normalised, but the copy holds plain values: on a linear range of 0 to 10,
    // 0.5 is stored as 5.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() != ids::inTrim)
            setParameterInCopy (copy, ranged->getParameterID(),
                                ranged->convertFrom0to1 (editionDefault (*ranged, processor.referenceDevicePosition())));
    // Dropping the channel tree also drops the name and fingerprint of the loaded preset from the
    // copy.
    copy.removeChild (copy.getChildWithName (juce::Identifier (channels.def.treeName)), nullptr);

    auto& history = processor.getHistory();
    if (! history.busy)
    {
        history.busy = true;
        if (history.gestureDepth > 0)
        {
            history.gestureDepth = 0;
            history.commitGesture();
        }
        history.storeSnap (history.active, copy, "Init");
        history.busy = false;
    }
    if (! history.busy)
        history.baselineRevision = history.revision;
}
} // namespace meridian::channels
