#pragma once

#include "capture/devices/PackRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::rigplayer
{
using CaptureSettings = meridian::device::TextMap;

/** The text without leading and trailing ASCII white space (bytes 9..13 and 32). */
[[nodiscard]] std::string trimmed (std::string_view text);

/** The knob position of a value: 1 to 6 ASCII digits once trimmed, else -1. */
[[nodiscard]] int parsePosition (std::string_view text) noexcept;

/** The value a control starts at (untrimmed, one of its values; empty when it has none): a boost
    starts off, a gain near the middle of its sweep, anything else at its first value. */
[[nodiscard]] std::string defaultValueOf (const meridian::device::Control& control);

/** The first capture taken at exactly these settings, or null. */
[[nodiscard]] const meridian::device::CaptureFile* findExactCapture (const std::vector<meridian::device::CaptureFile>& files,
                                                                    const CaptureSettings& settings);

/** Sets `control` to `value` and picks the capture that fits best: the exact one, else the best
    scored capture taken at that value, whose settings then replace `settings`. Null (settings as
    before the call) when no capture was taken at the value. */
const meridian::device::CaptureFile* turnControl (const meridian::device::CaptureSet& set, CaptureSettings& settings,
                                                  const meridian::device::Control& control, const std::string& value);
} // namespace quillmark::rigplayer

namespace quillmark::rigplayer
{
/** A value text read as a knob position of a control with this sweep: 1 to 6 ASCII digits once
    trimmed and sweep > 0; position = clamp(value / sweep, 0, 1). */
[[nodiscard]] bool knobPosition (int sweep, std::string_view text, double& position) noexcept;

/** Placement of a tone text: 0 "pre", 1 "post", -1 another text of three or four characters,
    -2 (never matches) any other length. */
[[nodiscard]] int placementCode (const std::string& placement) noexcept;
} // namespace quillmark::rigplayer
