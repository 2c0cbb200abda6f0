#pragma once

#include "appkit/SettingsStore.h"
#include "dsp/tuner/TunerSettings.h"

namespace meridian
{
/** A reader over a product's settings store, for the tuner's caches. The store must outlive
    the reader. */
[[nodiscard]] SettingsRead settingsReadFor (const quillmark::appkit::SettingsStore& store);
} // namespace meridian
