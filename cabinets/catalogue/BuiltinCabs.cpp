/*
 * Builds the lists of built-in guitar and bass cabinets from TOML texts compiled into the program.
 * builtinStems fixes which texts are used and their order, and resourceText fetches each one by
 * file name. buildList parses it and labels it with presetName and builtinLabel. builtinCabs keeps
 * the finished lists, so this work happens once.
 */
#include "cabinets/catalogue/BuiltinCabs.h"

#include "cabinets/document/CabinetText.h"
#include "resources/CabinetResources.h"

#include <cstring>

namespace cabir
{
namespace
{
    std::string_view trimmedSpaces (std::string_view s)
    {
        while (! s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
            s.remove_prefix (1);
        while (! s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
            s.remove_suffix (1);
        return s;
    }

    // The two name arrays run in parallel: the index where fileName matches the original name
    // picks the resource name that lookup takes. An unknown file or a null result gives an empty
    // string.
    template <typename Lookup>
    std::string resourceText (const char* const* filenames, const char* const* names, int count, const std::string& fileName, Lookup lookup)
    {
        for (int i = 0; i < count; ++i)
            if (fileName == filenames[i])
            {
                int size = 0;
                const char* data = lookup (names[i], size);
                return data == nullptr ? std::string() : std::string (data, static_cast<std::size_t> (size));
            }
        return {};
    }

    std::vector<BuiltinCab> buildList (int kind)
    {
        std::vector<BuiltinCab> list;
        for (const auto& stem : builtinStems (kind))
        {
            const auto text = kind == guitarCatalogue
                                ? resourceText (GuitarCabData::originalFilenames, GuitarCabData::namedResourceList, GuitarCabData::namedResourceListSize,
                                                stem + ".toml", GuitarCabData::getNamedResource)
                                : resourceText (BassCabData::originalFilenames, BassCabData::namedResourceList, BassCabData::namedResourceListSize,
                                                stem + ".toml", BassCabData::getNamedResource);
            auto state = fromText (text);
            // A text that does not parse is left out without a number. Labels count the entries
            // already in the list, so they stay gapless, but an entry's position can then differ
            // from its stem's.
            if (! state)
                continue;
            list.push_back ({ builtinLabel (list.size() + 1, presetName (text)), std::move (*state) });
        }
        return list;
    }
} // namespace

int catalogueKindForProduct (meridian::EditionKind productKind) noexcept
{
    // Any kind other than bass gets the guitar catalogue.
    return productKind == meridian::EditionKind::bass ? bassCatalogue : guitarCatalogue;
}

const std::vector<std::string>& builtinStems (int kind)
{
    static const std::vector<std::string> bass { "rock-03-8x10-stack",   "rock-09-6x10-wall",    "rock-08-4x10-crunch",    "modern-02-4x10-sheen",
                                                 "metal-14-2x12-torque", "punk-07-2x10-gutter",  "rock-14-1x15-thump",     "modern-18-1x15-extended",
                                                 "punk-17-1x12-squat",   "rock-17-1x12-club",    "punk-19-4x6-box",        "modern-13-4x6-neo" };
    static const std::vector<std::string> guitar { "top12-01-4x12-selfish-gene", "top12-02-4x12-ancestors-tale", "top12-03-4x12-green-mars",
                                                   "top12-04-4x12-moonbow",      "top12-05-4x12-neptunes-arcs",  "top12-06-2x12-red-spot",
                                                   "top12-07-1x12-tiktaalik",    "top12-08-1x10-beagle-2",       "top12-09-4x12-titan-lakes",
                                                   "top12-10-4x12-kuiper-belt",  "top12-11-4x12-quantum-leap",   "top12-12-4x12-superstring" };
    // The fallback here is the other way round: a value that is not guitarCatalogue gives the bass
    // list, as it does in builtinCabs.
    return kind == guitarCatalogue ? guitar : bass;
}

// Shortens a full name to the part after a middle dot, or failing that after the first colon, and
// puts the number in front. Number 3 with "Rock: Big Stack" gives "3: Big Stack".
std::string builtinLabel (std::size_t number, std::string_view fullName)
{
    std::string_view shortName;
    // The middle dot is two bytes in UTF-8 and the space a third, hence the step of 3.
    if (const auto dot = fullName.find ("\xC2\xB7 "); dot != std::string_view::npos)
        shortName = trimmedSpaces (fullName.substr (dot + 3));
    // Also reached when a dot was found but only blanks follow it. With no usable part from
    // either, the whole name is used.
    if (shortName.empty())
        if (const auto colon = fullName.find (": "); colon != std::string_view::npos)
            shortName = trimmedSpaces (fullName.substr (colon + 2));
    if (shortName.empty())
        shortName = fullName;
    return std::to_string (number) + ": " + std::string (shortName);
}

// Takes the text between the first "name = " quote and the next quote, without parsing the TOML.
// The marker is 8 characters long, so in a text starting with name = "Foo" the value runs from 8
// to 11. Without a closing quote the rest of the text is taken, and without the marker the result
// is empty.
std::string presetName (std::string_view text)
{
    constexpr std::string_view marker = "name = \"";
    const auto start = text.find (marker);
    if (start == std::string_view::npos)
        return {};
    const auto from = start + marker.size();
    const auto end = text.find ('"', from);
    return std::string (text.substr (from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

const std::vector<BuiltinCab>& builtinCabs (int kind)
{
    // Both lists are built on the first call, whichever kind is asked for. Initialisation of local
    // statics is thread-safe, and the returned reference stays valid until the program shuts down.
    static const std::vector<BuiltinCab> bass = buildList (bassCatalogue);
    static const std::vector<BuiltinCab> guitar = buildList (guitarCatalogue);
    return kind == guitarCatalogue ? guitar : bass;
}
} // namespace cabir
