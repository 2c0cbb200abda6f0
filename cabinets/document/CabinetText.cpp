/*
 * Accepts a document only when it reads as a State whose box and microphones belong to one
 * catalogue kind.
 */
#include "cabinets/document/CabinetText.h"

#include "cabinets/document/CabinetReader.h"
#include "cabinets/catalogue/CabProfile.h"

#include <algorithm>

namespace cabir
{
bool micModelKnown (const std::vector<std::string>& models, const Mic& mic)
{
    return mic.model.empty() || std::find (models.begin(), models.end(), mic.model) != models.end();
}

std::optional<State> fromText (const std::string& text)
{
    auto state = readState (text.data(), text.size());
    if (! state)
        return std::nullopt;

    const CabProfile* profile = nullptr;
    if (hasBox (bassCabProfile(), state->box))
        profile = &bassCabProfile();
    else if (hasBox (guitarCabProfile(), state->box))
        profile = &guitarCabProfile();
    else
        return std::nullopt;

    // The box has already fixed the kind, so "e906" passes with "4x12-closed" but refuses the
    // document with "8x10-plain", although both names are in the catalogue.
    if (! micModelKnown (profile->micModels, state->micA) || ! micModelKnown (profile->micModels, state->micB))
        return std::nullopt;
    return state;
}
} // namespace cabir
