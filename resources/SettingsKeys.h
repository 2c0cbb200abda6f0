#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace meridian
{
// Keys of the per-product settings store.
namespace settingsKeys
{
extern const juce::Identifier show_demo_player;
extern const juce::Identifier eq_row_on_top;
extern const juce::Identifier show_spectra;
extern const juce::Identifier view_lit_by_guitar;
extern const juce::Identifier tuner_floor_db;
extern const juce::Identifier tuner_reference_hz;
extern const juce::Identifier tuner_display;
extern const juce::Identifier tuner_tuning;
} // namespace settingsKeys

// Keys of the console's own settings.
namespace consoleKeys
{
extern const juce::Identifier drive_steps;
extern const juce::StringArray driveStepsChoices; // "Smoothly", "In steps"
extern const juce::Identifier capture_folder;
extern const juce::Identifier cab_folder;
} // namespace consoleKeys

// Keys of the demo loops.
namespace demoKeys
{
extern const juce::Identifier demo_loops_folder; // text: relative to the home folder, or absolute
} // namespace demoKeys

// Property and child names of the channel tree.
namespace channelIds
{
extern const juce::Identifier channel;
extern const juce::Identifier active;
extern const juce::Identifier i;
extern const juce::Identifier cabinet;
extern const juce::Identifier cabinet_slot;
extern const juce::Identifier played;
extern const std::array<juce::Identifier, 5> knobIds; // "knob_1" … "knob_5"
extern const juce::StringArray toneBandNames;         // "Bass", "Middle", "Treble"
} // namespace channelIds

// Property names of the preset store.
namespace presetIds
{
extern const juce::Identifier preset;
extern const juce::Identifier presetSound;
} // namespace presetIds
} // namespace meridian
