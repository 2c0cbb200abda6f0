/*
 * Gives the identifiers and choice texts declared in the header their one definition, so code
 * across the program looks up the same names. They are built at run time during static
 * initialisation, so another source file's static initialiser must not rely on them being ready.
 * The quoted text is the key itself: changing it leaves a value stored under the old text unfound.
 */
#include "resources/SettingsKeys.h"

namespace meridian
{
namespace settingsKeys
{
const juce::Identifier show_demo_player { "show_demo_player" };
const juce::Identifier eq_row_on_top { "eq_row_on_top" };
const juce::Identifier show_spectra { "show_spectra" };
const juce::Identifier view_lit_by_guitar { "view_lit_by_guitar" };
const juce::Identifier tuner_floor_db { "tuner_floor_db" };
const juce::Identifier tuner_reference_hz { "tuner_reference_hz" };
const juce::Identifier tuner_display { "tuner_display" };
const juce::Identifier tuner_tuning { "tuner_tuning" };
} // namespace settingsKeys

namespace demoKeys
{
const juce::Identifier demo_loops_folder { "demo_loops_folder" };
} // namespace demoKeys

namespace channelIds
{
const juce::Identifier channel { "channel" };
const juce::Identifier active { "active" };
const juce::Identifier i { "i" };
const juce::Identifier cabinet { "cabinet" };
const juce::Identifier cabinet_slot { "cabinet_slot" };
const juce::Identifier played { "played" };
// Counted from 0 in the array but from 1 in the text: knobIds[0] is "knob_1" and knobIds[4] is
// "knob_5".
const std::array<juce::Identifier, 5> knobIds { juce::Identifier ("knob_1"), juce::Identifier ("knob_2"),
                                                juce::Identifier ("knob_3"), juce::Identifier ("knob_4"),
                                                juce::Identifier ("knob_5") };
const juce::StringArray toneBandNames { "Bass", "Middle", "Treble" };
} // namespace channelIds

namespace presetIds
{
const juce::Identifier preset { "preset" };
const juce::Identifier presetSound { "presetSound" };
} // namespace presetIds

namespace consoleKeys
{
const juce::Identifier drive_steps { "drive_steps" };
const juce::StringArray driveStepsChoices { "Smoothly", "In steps" };
const juce::Identifier capture_folder { "capture_folder" };
const juce::Identifier cab_folder { "cab_folder" };
} // namespace consoleKeys
} // namespace meridian
