/*
 * Holds the box and microphone names of the two cabinet kinds as constant lists and looks up box
 * names in them by linear search.
 */
#include "cabinets/catalogue/CabProfile.h"

#include <algorithm>

namespace cabir
{
const CabProfile& bassCabProfile()
{
    static const CabProfile profile {
        { "1x15-classic", "2x10-classic-tall", "2x10-classic", "4x10-classic", "4x10-classic-tall", "6x10-classic",
          "8x10-classic", "1x12-round", "1x15-round", "2x10-round", "2x12-round", "4x10-round", "8x8-round",
          "1x15-plain", "2x10-plain", "4x10-plain", "8x10-plain", "4x10-neo", "2x10-neo", "1x15-neo", "4x6-neo",
          "2x12-neo", "1x12-light", "1x15-light", "2x10-light", "2x12-light", "4x10-light", "2x15-light" },
        { "md421", "sm57", "re20", "d112", "u87", "u47", "ribbon" },
    };
    return profile;
}

const CabProfile& guitarCabProfile()
{
    // Microphone keys overlap between the kinds, box names do not, so a box name alone settles the
    // kind.
    static const CabProfile profile {
        { "4x12-closed", "2x12-vertical", "2x12-open", "1x12-open", "4x10-open", "2x10-open", "1x10-open" },
        { "sm57", "e906", "md421", "re20", "u87", "ribbon" },
    };
    return profile;
}

bool hasBox (const CabProfile& profile, std::string_view name)
{
    // Compares the whole name: "2x10" does not find "2x10-plain".
    return std::find (profile.boxes.begin(), profile.boxes.end(), name) != profile.boxes.end();
}
} // namespace cabir
