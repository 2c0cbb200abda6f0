/*
 * Declares the functions that split the resolved parameter table into separate pointer records for
 * the snapshot, delay, reverb and equaliser.
 */
#pragma once

#include "dsp/effects/filters/Equaliser.h"
#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/time/ReverbModule.h"
#include "dsp/effects/time/TempoDelay.h"
#include "resources/EditionFeatures.h"
#include "resources/ParameterPointers.h"

namespace meridian::dsp
{
// The modules' pointer records, copied from the one resolved table (message thread).
[[nodiscard]] SnapshotSources snapshotSourcesFor (const ParameterPointers& pointers, const EditionFeatures& edition);
// Takes no edition: the kind and feature flags go only into the snapshot's record.
[[nodiscard]] DelayParameterSources delayParameterSourcesFor (const ParameterPointers& pointers);
[[nodiscard]] ReverbParameterSources reverbParameterSourcesFor (const ParameterPointers& pointers);
// Flattens the table's band arrays into numbered fields.
[[nodiscard]] EqParameterSources eqParameterSourcesFor (const ParameterPointers& pointers);
} // namespace meridian::dsp
