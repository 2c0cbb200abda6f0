#pragma once

#include "capture/devices/PackRecords.h"
#include "capture/rig/BandSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::rigplayer
{
/** One equaliser section (low shelf, bell, high shelf or tilt; other shapes are bells) at
    f (held to 10 Hz .. 0.49 x rate), Q (held to 0.05 .. 20) and gain in dB. Identity when the
    result would not be finite. */
[[nodiscard]] BandCoefficients designBand (int shape, double hz, double q, double gainDb, double pivot, double rate) noexcept;

/** -1 at the knob's minimum, 0 at its reference, +1 at its maximum, linear on either side. */
[[nodiscard]] double knobDeflection (const meridian::device::Tone& tone, double x) noexcept;

/** The frequency (and Q) a frequency selector named `name` stands at. */
[[nodiscard]] bool lookupFrequency (const std::vector<meridian::device::Tone>& tones,
                                    const meridian::device::TextMap& settings, const std::string& name, double& hz,
                                    double& q);

/** The cascade of one placement's tone controls at their current settings. Missing settings are
    created empty. `applied` receives the placed sections, `dropped` the count left out. */
[[nodiscard]] BandSet buildBandSet (const std::vector<meridian::device::Tone>& tones, meridian::device::TextMap& settings,
                                    int placement, double rate, std::vector<BandCoefficients>& applied,
                                    std::uint32_t& dropped);
} // namespace quillmark::rigplayer
