/*
 * Reads the "blend" array of a stage into Blend records. Faults have two grades: a blend lacking
 * essentials is left out while its neighbours stay, but a position whose "norm" disagrees with the
 * blend's sweep throws and so rejects the whole document.
 */
#include "capture/devices/detail/JsonReads.h"

namespace meridian::device::detail
{
namespace
{
// Empty result: the blend is dropped (no name, a position without levels, no positions).
std::optional<Blend> readBlend (const Json& object)
{
    Blend blend;
    blend.name = readString (object, "name");
    blend.sweep = readInt (object, "sweep", 0);
    blend.reference = readString (object, "reference");
    blend.dryEnd = readString (object, "dry_end");
    blend.defaultValue = readString (object, "default");
    blend.law = readString (object, "law", "linear");
    blend.gainsMeasured = readBool (object, "gains_measured", false);
    const auto polarity = readWideInteger (object, "polarity");
    // Reduces the number to its sign: -3 gives -1, while 0, 5 or a missing value gives 1.
    blend.polarity = polarity && *polarity < 0 ? -1 : 1;
    blend.operatingPoint = readTextMap (object, "operating_point");
    blend.trusted = readTrusted (object);
    blend.grid = readGrid (object);
    blend.dryLevelDb = readNumber (object, "dry_level_db", 0.0);
    blend.dry = readNumbers (object, "dry");

    const bool isSweep = blend.sweep >= 1;
    const auto* positions = readArray (object, "positions");
    // Checks all positions before any is read. Swept blends need "norm" on each position and the
    // others must not have it. Done inside the loop below, an earlier position without levels
    // could return first and hide the mismatch.
    if (positions != nullptr)
        for (const auto& position : *positions)
            if (position.is_object() && holds (position, "norm") != isSweep)
                throw RigFormatError ("blend position norm does not match the sweep");

    if (positions != nullptr)
    {
        for (const auto& element : *positions)
        {
            if (! element.is_object())
                continue;
            BlendPosition position;
            position.value = readString (element, "value");
            position.label = readString (element, "label");
            if (isSweep)
                position.norm = readNumber (element, "norm", 0.0);
            else if (! readOptionalNumber (element, "dry_db") || ! readOptionalNumber (element, "wet_db"))
                return std::nullopt;
            position.dryDb = readNumber (element, "dry_db", -120.0);
            position.wetDb = readNumber (element, "wet_db", 0.0);
            if (! position.value.empty())
                blend.positions.push_back (std::move (position));
        }
    }

    // Tested after the loop, as skipping positions without a value can leave the list empty.
    if (blend.name.empty() || blend.positions.empty())
        return std::nullopt;
    return blend;
}
} // namespace

void readBlends (const Json& stageObject, std::vector<Blend>& blends)
{
    if (const auto* array = readArray (stageObject, "blend"))
        for (const auto& element : *array)
            if (element.is_object())
                if (auto blend = readBlend (element))
                    blends.push_back (std::move (*blend));
}
} // namespace meridian::device::detail
