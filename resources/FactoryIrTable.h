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
    { "Orange PPC212V", "DARK MATTER", "02-dark-matter.wav" },
    { "Orange PPC212V", "ION CAVITY", "03-ion-cavity.wav" },
    { "Orange PPC212V", "EVENT HORIZON", "04-event-horizon.wav" },
    { "Orange PPC212V", "CORONAL FLARE", "06-coronal-flare.wav" },
    { "Orange PPC212V", "BROWN DWARF", "07-brown-dwarf.wav" },
    { "Orange PPC212V", "ACCRETION GAP", "08-accretion-gap.wav" },
    { "Orange PPC212V", "DUST CLOUD", "09-dust-cloud.wav" },
    { "Orange PPC212V", "BLUE SHIFT", "10-blue-shift.wav" },
    { "Orange PPC212V", "RED GIANT", "11-red-giant.wav" },
    { "Orange PPC212V", "PULSAR BEAM", "12-pulsar-beam.wav" },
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
