#pragma once

// The framework pieces the stand-alone shell is built from: devices, the processor player,
// the GUI and the plug-in factory of JUCE 7's plug-in client.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
