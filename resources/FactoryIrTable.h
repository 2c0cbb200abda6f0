#pragma once

#include <array>
#include <string>
#include <string_view>

namespace meridian
{
/** One factory impulse response: its group (also its sub-folder), title and file. */
struct FactoryIrRow
{
    std::string_view category;
    std::string_view title;
    std::string_view fileName;
};

inline constexpr int factoryIrCount = 31;

/** The group of rows 21 … 30, and its name in Factory folders and set lists written before. */
inline constexpr std::string_view novaGroup = "Nova 2x12";
inline constexpr std::string_view formerNovaGroup = "Orange PPC212V";

/** The factory impulse responses; the row index is the `cab_ir` choice, so rows never move. */
inline constexpr std::array<FactoryIrRow, factoryIrCount> factoryIrTable { {
    { "Other", "COOKIE MONSTER", "01-cookie-monster.wav" },
    { "Other", "DARTH GENOCIDER", "02-darth-genocider.wav" },
    { "Other", "KITTEN SLAYER", "03-kitten-slayer.wav" },
    { "Other", "KAIJU TAMER", "04-kaiju-tamer.wav" },
    { "Other", "ICEBURN SUICIDE", "05-iceburn-suicide.wav" },
    { "Other", "VERTICAL LIP STABBER", "06-vertical-lip-stabber.wav" },
    { "Other", "MANSLAUGHTER JOE", "07-manslaughter-joe.wav" },
    { "Other", "BIG BUBBA", "08-big-bubba.wav" },
    { "Other", "DEVILS CUNNILINGUS", "09-devils-cunnilingus.wav" },
    { "Other", "OCTOBER 32TH", "10-october-32th.wav" },
    { "Other", "WUMBO", "11-wumbo.wav" },
    { "Other", "WORLD COLLIDER", "12-world-collider.wav" },
    { "Other", "CANNIBAL CHOIR", "13-cannibal-choir.wav" },
    { "Other", "CATHODE RAY FLESHBURN", "14-cathode-ray-fleshburn.wav" },
    { "Other", "IMPALER JIM", "15-impaler-jim.wav" },
    { "Other", "NACHO GUACAMOLE", "16-nacho-guacamole.wav" },
    { "Other", "PICKLE PUNISHER", "17-pickle-punisher.wav" },
    { "Other", "WASABI WARRIOR", "18-wasabi-warrior.wav" },
    { "Other", "PESTO PALADIN", "19-pesto-paladin.wav" },
    { "Other", "DON SPINACIO", "20-don-spinacio.wav" },
    { "Other", "KILL DILL", "21-kill-dill.wav" },
    { novaGroup, "DARK MATTER", "02-dark-matter.wav" },
    { novaGroup, "ION CAVITY", "03-ion-cavity.wav" },
    { novaGroup, "EVENT HORIZON", "04-event-horizon.wav" },
    { novaGroup, "CORONAL FLARE", "06-coronal-flare.wav" },
    { novaGroup, "BROWN DWARF", "07-brown-dwarf.wav" },
    { novaGroup, "ACCRETION GAP", "08-accretion-gap.wav" },
    { novaGroup, "DUST CLOUD", "09-dust-cloud.wav" },
    { novaGroup, "BLUE SHIFT", "10-blue-shift.wav" },
    { novaGroup, "RED GIANT", "11-red-giant.wav" },
    { novaGroup, "PULSAR BEAM", "12-pulsar-beam.wav" },
} };

/** The `cab_ir` layout default, "RED GIANT". */
inline constexpr int defaultFactoryIr = 29;

/** A row by index, or null for an index outside 0 … 30. */
constexpr const FactoryIrRow* factoryIrRow (int index) noexcept
{
    return index >= 0 && index < factoryIrCount ? &factoryIrTable[static_cast<std::size_t> (index)] : nullptr;
}

/** "IRs/<category>/<file>": a row's file inside the product's Factory folder; empty for a bad index. */
std::string factoryIrRelativePath (int index);
} // namespace meridian
