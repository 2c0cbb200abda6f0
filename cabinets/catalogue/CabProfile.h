#pragma once

#include <string>
#include <string_view>
#include <vector>

// The per-kind profiles of the cabinet catalogue: which boxes and microphones each kind offers.
namespace cabir
{
/** The box names and microphone model keys of one cabinet kind, in catalogue order. */
struct CabProfile
{
    std::vector<std::string> boxes;
    std::vector<std::string> micModels;
};

/** Built on first use, read-only afterwards; any thread. */
[[nodiscard]] const CabProfile& bassCabProfile();
[[nodiscard]] const CabProfile& guitarCabProfile();

/** True when a box of `profile` has exactly this name (byte-wise, case-sensitive). */
[[nodiscard]] bool hasBox (const CabProfile& profile, std::string_view name);
} // namespace cabir
