#pragma once

#include "cabinets/UserIrLibrary.h"
#include "processor/captures/DeviceCatalogue.h"
#include "processor/channels/ChannelDef.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <vector>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::channels
{
/** The channel state of one processor: the channel tree (active channel, tone switches, cabinet
    slot), one remembered snapshot per channel left, the per-channel defaults, and the steps that
    bring the device and the cabinet in line with the active channel. A parameter the layout
    lacks reads 0 and is never written; indices are clamped, never refused. Message thread. */
class Channels
{
public:
    using KnobValues = std::array<std::optional<float>, 6>;

    struct Selector
    {
        int index = 0;
        juce::String name;
        juce::StringArray options;
        int defaultOption = 0;
        bool forced = false;
    };

    Channels (AmpProcessor& processor, const ChannelDef& def);

    AmpProcessor& processor;
    const ChannelDef& def;
    juce::StringArray rememberedIds;
    juce::StringArray knobIds;
    UserIrLibrary irLibrary; // the response files of an edition without cabinet slots

    int numChannels() const noexcept { return static_cast<int> (def.specs.size()); }
    int clampChannel (int c) const noexcept;
    int snapshotIndex (int c) const noexcept;
    int activeChannel() const;
    /** The channel tree, created (with "active" the default channel) when missing. */
    juce::ValueTree channelTree();
    juce::ValueTree existingChannelTree() const;
    [[nodiscard]] bool ensureChannelTree();

    float readParameter (const juce::String& id) const;
    void setParameter (const juce::String& id, float value);

    int deviceIndexOf (int c) const;
    /** The first six knob records of the device of channel `c`; empty when it has none. */
    std::vector<CatalogueDevice::Knob> knobRecords (int c) const;
    juce::StringArray knobLabels (int c) const;
    juce::String knobParamId (int c, int k) const;
    /** The measurement parameter of the k-th numbered dial of channel `c` in a bass edition;
        empty in a guitar edition or beyond the numbered dials. */
    juce::String measurementParamId (int c, int k) const;
    std::vector<Selector> selectors (int c) const;
    void applyForcedSelectorsAndBlend (int c);
    int toneKnobIndex (int c, int which) const;
    float defaultValue (int c, const juce::String& id) const;

    bool toneSwitch (int kind) const;
    void setToneSwitch (int kind, bool on);
    juce::var channelTreeProperty (const juce::Identifier& name) const;
    void setChannelTreeProperty (const juce::Identifier& name, const juce::var& value);

    juce::ValueTree snapshotFor (juce::ValueTree tree, int index);
    void storeSnapshot (juce::ValueTree snapshot);
    void restoreSnapshot (int c, const juce::ValueTree& snapshot);
    KnobValues knobValues() const;
    void applyKnobValues (int c, const KnobValues& values);

    /** Runs the settings pass and records the device's names when its value moved (or `force`). */
    void applyAndRememberDevice (bool force);
    /** Device, forced selectors and cabinet of the active channel. */
    void applyActiveChannel();

    juce::String userIrName() const;
    /** Rebuilds the response-file list (empty in an edition with cabinet slots). */
    void rescanIrFiles();
    /** The first list position whose file name without extension is `name`, else −1: the file a
        channel's remembered cabinet name plays. */
    int irPositionNamed (const juce::String& name) const;
    /** The list position of the recorded user response: by file name, else by content key; −1. */
    int userIrIndex();
    /** Whether the list entry of the user response was renamed or its bytes changed. */
    bool userIrStale();
    /** Records `file` as the source of the user response ("cab_ir_name", "cab_ir_from") without
        touching its key. */
    void recordUserIrFile (const juce::File& file);
    /** Makes list entry `position` the channel's cabinet; false when it is outside the list or
        refused (the refusal's reason goes to `refusal`). */
    [[nodiscard]] bool loadIrFile (int position, juce::String* refusal = nullptr);
    bool cabinetOn() const;
    void setCabinetOn (bool on);
    int activeCabinetSlot() const;
    juce::String cabinetSlotLabel (int slot) const;
    /** The slot's description: the player's edit when one parses, else its built-in cabinet or parts. */
    juce::String cabinetSlotText (int slot) const;
    /** Remembers an edited description for one slot (false when it does not parse or the slot is
        outside the table) and, for the active slot, asks for its cabinet. */
    [[nodiscard]] bool editCabinetSlot (int slot, const juce::String& text);
    juce::String currentCabinetText();
    /** Asks for a drawn cabinet unless `text` does not parse or is already playing or asked for. */
    void requestCabinet (const juce::String& text);
    /** The player's pick: asks for the slot's cabinet even when it plays, a quick render first. */
    void selectCabinetSlot (int slot);
    void forgetCabinetRequest() { pendingCabinetText = {}; }

private:
    const ChannelSpec& specOf (int c) const;
    const CatalogueDevice* deviceOf (int c) const;
    bool isBass() const;
    void startCabinetRequest (const juce::String& text, bool withPreview);
    int defaultIrPosition() const;
    void applyActiveIrFile();

    std::vector<CatalogueDevice> devices; // the block's device list, read at construction
    juce::String pendingCabinetText;
    juce::String cabinetFromAtRequest;
};

/** "cabinet_slot_" followed by the slot number. */
juce::Identifier cabinetSlotKey (int slot);
} // namespace meridian::channels
