/*
 * Checks how PreampChoices keeps the device and knob names in the parameter tree in step with the
 * numeric parameters. Tracking writes names from the current indices, and the watch that resync
 * starts goes the other way, moving indices onto the names of a restored tree. The fixture joins a
 * real parameter host and history with FakeDevices, whose selected and loaded indices are set
 * separately to imitate a device that has been asked for but not loaded. Ticks are called by hand,
 * so no timer is involved.
 */
#include "processor/captures/PreampChoices.h"
#include "processor/history/WorkspaceHistory.h"
#include "tests/support/ParameterHost.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

namespace
{
using meridian::PreampChoices;
using meridian::PreampDeviceView;
namespace ids = meridian::ids;

/** A device list of three entries; device 1 ("Plexi") has a named-position first knob. */
class FakeDevices : public PreampDeviceView
{
public:
    juce::StringArray names { "Clean", "Plexi", "Lead" };
    juce::String missing;
    int selected = 0;
    int loaded = 0;          // the device the rig has loaded
    int selectCalls = 0;

    int indexOfDevice (const juce::String& name) const override { return names.indexOf (name); }
    juce::String missingDeviceName() const override { return missing; }
    void setMissingDeviceName (const juce::String& name) override { missing = name; }
    int selectedIndex() const override { return selected; }
    // Sets the index without counting, unlike select. The difference in selectCalls shows which of
    // the two ways PreampChoices took.
    void setSelectedIndex (int index) override { selected = index; }
    void select (int index) override
    {
        selected = index;
        ++selectCalls;
    }
    // Name and knobs follow the loaded device, not the selected one, so until loading is done they
    // still describe the previous device.
    juce::String currentDeviceName() const override { return names[loaded]; }
    juce::String currentPackName() const override { return {}; }
    bool isDeviceLoaded() const override { return missing.isEmpty() && loaded == selected; }
    std::vector<KnobRecord> knobRecords() const override
    {
        if (names[loaded] != "Plexi")
            return { { "Drive", 11, {} } };
        // A knob with a list of names has named positions; the empty list of "Drive" marks a
        // numbered scale, for which no position name may be stored.
        return { { "Channel", 0, { "Normal", "Bright", "Linked" } }, { "Drive", 11, {} } };
    }
};

juce::AudioProcessorValueTreeState::ParameterLayout preampLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::preampDevice, 1 }, "Device", 0, 127, 0));
    for (const char* knob : ids::preampKnobs)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { knob, 1 },
                                                                 "Knob", juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f), 0.0f));
    return layout;
}

struct PreampChoicesTest : ::testing::Test
{
    // The order of these members matters. The lambdas of history use host, and choices is built
    // from the three members above it, so it has to come last.
    vesper::test::ParameterHost host { preampLayout() };
    meridian::WorkspaceHistory history { [this] { return host.parameters.copyState(); },
                                         [this] (const juce::ValueTree& tree) { host.parameters.replaceState (tree); } };
    FakeDevices devices;
    PreampChoices choices { host.parameters, history, devices };

    void set (const juce::String& id, float raw)
    {
        auto* parameter = host.parameters.getParameter (id);
        // The host call takes a value from 0 to 1, so the raw one is converted first: device 2 in
        // the range 0 to 127 is sent as 2/127.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
    }
    juce::String property (const juce::String& key) const { return host.parameters.state.getProperty (key).toString(); }
    void selectDevice (int index)
    {
        set (ids::preampDevice, static_cast<float> (index));
        // Moves the selection and the loaded device together with the parameter, as if loading
        // took no time. Tests that need the gap in between set the fields themselves.
        devices.selected = devices.loaded = index;
    }
};

TEST_F (PreampChoicesTest, TrackingNamesTheDeviceAndTheKnobsNamedPosition)
{
    ASSERT_TRUE (choices.storeDeviceChoice (false));
    choices.markTracked();
    EXPECT_EQ (property ("preamp_device_dev"), "Clean");
    EXPECT_FALSE (host.parameters.state.hasProperty ("preamp_meas1_pos"));

    // Only the parameter moves here; the fake still has device 0 selected and loaded. Writing a
    // name now would store the old device's name for the new index.
    set (ids::preampDevice, 1.0f);
    choices.trackPreampChoices(); // the block has not taken the device yet: nothing written
    EXPECT_EQ (property ("preamp_device_dev"), "Clean");

    devices.selected = devices.loaded = 1;
    choices.trackPreampChoices();
    EXPECT_EQ (property ("preamp_device_dev"), "Plexi");
    EXPECT_EQ (property ("preamp_meas1_pos"), "Normal");

    // Position names follow the knob; 0.75 of three positions rounds to the last one.
    const std::pair<float, const char*> cases[] = { { 0.5f, "Bright" }, { 0.75f, "Linked" }, { 0.24f, "Normal" } };
    for (const auto& [value, expected] : cases)
    {
        // Three positions lie at 0, 0.5 and 1, so the value times two is rounded: 0.5 gives 1
        // (Bright), 0.75 gives 1.5 and so 2 (Linked), 0.24 gives 0.48 and so 0 (Normal).
        set (ids::preampKnobs[0], value);
        choices.trackPreampChoices();
        EXPECT_EQ (property ("preamp_meas1_pos"), expected) << value;
    }
    EXPECT_FALSE (host.parameters.state.hasProperty ("preamp_meas2_pos")); // a numbered scale has no names
}

TEST_F (PreampChoicesTest, WatchMovesIndicesOntoTheNamedDeviceAndPositionOnceLoaded)
{
    // A restored tree names "Plexi" at position "Linked", but its indices point elsewhere
    // (the device list changed since the state was saved).
    host.parameters.state.setProperty ("preamp_device_dev", "Plexi", nullptr);
    host.parameters.state.setProperty ("preamp_meas1_pos", "Linked", nullptr);
    // Index 2 is "Lead", while the tree names "Plexi" at index 1. The name has to win over the
    // index.
    set (ids::preampDevice, 2.0f);
    choices.resync();
    history.settle();
    EXPECT_EQ (choices.remainingWatchTicks(), PreampChoices::watchTicks);

    // The first pass can only correct the device parameter, from 2 to 1. The knob has to wait,
    // because "Clean" is still loaded and has no position called "Linked".
    choices.watchPreampDevice();
    EXPECT_EQ (juce::roundToInt (host.raw (ids::preampDevice)), 1);
    EXPECT_GT (choices.remainingWatchTicks(), 0) << "the device is not loaded yet";

    devices.selected = devices.loaded = 1;
    choices.watchPreampDevice();
    // "Linked" is the last of three positions, index 2, and so lies at 2 / 2 = 1.0.
    EXPECT_FLOAT_EQ (host.raw (ids::preampKnobs[0]), 1.0f);
    EXPECT_EQ (choices.remainingWatchTicks(), 0) << "everything named was matched";
    // Gives the history 20 ticks in which it could turn the corrected parameters into an undo
    // step, so the empty list is not just a matter of checking too early.
    for (int tick = 0; tick < 20; ++tick)
        history.tick();
    EXPECT_TRUE (history.currentSlot().undo.empty()) << "corrections are no undo steps";
}

TEST_F (PreampChoicesTest, AMissingDeviceKeepsItsNameAndPlaysNothing)
{
    host.parameters.state.setProperty ("preamp_device_dev", "Vanished Amp", nullptr);
    set (ids::preampDevice, 2.0f);
    // The name is not in the device list, so there is no index to move to. The parameter keeps its
    // 2, the name is reported as missing, and the device is selected once.
    choices.resync();
    EXPECT_EQ (devices.missing, "Vanished Amp");
    EXPECT_EQ (devices.selected, 2);
    EXPECT_EQ (devices.selectCalls, 1);

    for (int tick = 0; tick < 10; ++tick)
        choices.watchPreampDevice();
    EXPECT_EQ (devices.selectCalls, 1) << "an unchanged missing device is not selected again";
    EXPECT_GT (choices.remainingWatchTicks(), 0) << "the watch keeps trying";

    // The list has an entry at index 2, but storing must not replace the missing name with it, or
    // the saved state would lose the device it was made with.
    ASSERT_TRUE (choices.storeDeviceChoice (true));
    EXPECT_EQ (property ("preamp_device_dev"), "Vanished Amp") << "a saved state keeps naming it";

    // A state without a device name clears the missing name without selecting.
    host.parameters.state.removeProperty ("preamp_device_dev", nullptr);
    choices.resync();
    EXPECT_TRUE (devices.missing.isEmpty());
    // The index -1 comes through setSelectedIndex, which is why the count of select calls stays at
    // 1.
    EXPECT_EQ (devices.selected, -1);
    EXPECT_EQ (devices.selectCalls, 1);
}

TEST_F (PreampChoicesTest, ThePlayersChoiceDuringTheWatchWins)
{
    selectDevice (1);
    ASSERT_TRUE (choices.storeDeviceChoice (false));
    host.parameters.state.setProperty ("preamp_meas1_pos", "Bright", nullptr);
    choices.resync();

    // The knob stood at 0 when the watch began and "Bright" would put it at 0.5. The value 1.0 is
    // neither, so it counts as the player's move, and the stored name follows the knob.
    set (ids::preampKnobs[0], 1.0f); // the player moves the knob while the watch runs
    choices.watchPreampDevice();
    EXPECT_FLOAT_EQ (host.raw (ids::preampKnobs[0]), 1.0f);
    EXPECT_EQ (property ("preamp_meas1_pos"), "Linked");

    // Opens a new watch with "Plexi" named in the tree. Picking device 0 must then rewrite the
    // name instead of being pulled back to index 1.
    choices.resync();
    selectDevice (0); // the player picks another device while a watch runs
    choices.watchPreampDevice();
    EXPECT_EQ (property ("preamp_device_dev"), "Clean");
    EXPECT_EQ (juce::roundToInt (host.raw (ids::preampDevice)), 0);
}
} // namespace
