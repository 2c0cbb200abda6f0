#pragma once

#include "capture/devices/PackRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace meridian::device
{
/** Reads the text of one rig.json. Never throws: `ok` is true only for an accepted
    document; a rejected one gives an empty Rig, a document without a "chain" array
    gives the identity fields and no stages. */
[[nodiscard]] Rig readRig (std::string_view text, bool& ok);

/** "nam" 0, "ir" 1, "eq" 2, any other text 3 (case-sensitive). */
[[nodiscard]] int parseStageKind (std::string_view text) noexcept;

/** "low_shelf", "bell", "high_shelf", "tilt" give 0 to 3; any other text none. */
[[nodiscard]] std::optional<int> parseBandShape (std::string_view text) noexcept;

/** "channel", "gain", "boost", "topology" give 0 to 3; any other text 4. */
[[nodiscard]] int parseControlRole (std::string_view text) noexcept;
} // namespace meridian::device
