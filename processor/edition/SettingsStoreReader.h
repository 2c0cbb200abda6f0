#pragma once

#include "appkit/SettingsStore.h"
#include "dsp/tuner/TunerSettings.h"

namespace meridian
{
/** A reader over a product's settings store, for the tuner's caches. The store must outlive
    the reader. */
[[nodiscard]] SettingsRead settingsReadFor (const quillmark::appkit::SettingsStore& store);

/** A reader over the product's settings store that looks the store up only when it reads: the
    tuner's caches read once, and a tick that finds them filled costs no lookup. */
[[nodiscard]] SettingsRead settingsReadForProduct (const juce::String& productKey);
} // namespace meridian
