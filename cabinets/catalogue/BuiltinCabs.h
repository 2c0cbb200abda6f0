#pragma once

#include "cabinets/CabinetState.h"
#include "cabinets/catalogue/CabProfile.h"
#include "resources/EditionKind.h"

#include <string>
#include <string_view>
#include <vector>

namespace cabir
{
/** One built-in cabinet: its numbered label ("1: 8x10 STACK") and its request. */
struct BuiltinCab
{
    std::string label;
    State state;
};

/** Catalogue kinds. */
inline constexpr int bassCatalogue = 1;
inline constexpr int guitarCatalogue = 2;

/** The twelve built-in cabinets of a catalogue kind: guitar for 2, bass for any other value.
    Built once on first use (any thread), read-only afterwards. A preset that does not parse
    leaves no entry and the later ones are numbered on. */
[[nodiscard]] const std::vector<BuiltinCab>& builtinCabs (int kind);

/** The catalogue kind of an edition kind. */
[[nodiscard]] int catalogueKindForProduct (meridian::EditionKind productKind) noexcept;

/** The preset stems of a catalogue kind in list order. */
[[nodiscard]] const std::vector<std::string>& builtinStems (int kind);

/** "n: short name": the full name after its first "· ", else after its first ": ", else whole. */
[[nodiscard]] std::string builtinLabel (std::size_t number, std::string_view fullName);

/** The text of the `name = "..."` key of a preset document, empty when absent. */
[[nodiscard]] std::string presetName (std::string_view text);
} // namespace cabir
