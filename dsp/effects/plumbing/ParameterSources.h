#pragma once

#include "dsp/effects/filters/Equaliser.h"
#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/time/TempoDelay.h"

#include <atomic>
#include <functional>

namespace meridian::dsp
{
/** Finds the raw value the parameter tree keeps for an id; null when the edition's
    layout lacks it. Used once, off the audio thread, to fill the pointer records. */
using ParameterLookup = std::function<const std::atomic<float>* (const char* id)>;

struct ProductFlags
{
    int kind = 0; // 1 bass, anything else guitar
    bool hasCompressor = false;
    bool hasOctave = false;
};

[[nodiscard]] SnapshotSources snapshotSourcesFor (const ParameterLookup& lookup, const ProductFlags& product);
[[nodiscard]] DelayParameterSources delayParameterSourcesFor (const ParameterLookup& lookup);
[[nodiscard]] ReverbParameterSources reverbParameterSourcesFor (const ParameterLookup& lookup);
[[nodiscard]] EqParameterSources eqParameterSourcesFor (const ParameterLookup& lookup);
} // namespace meridian::dsp
