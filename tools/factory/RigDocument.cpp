/*
 * Builds the rig document as a JSON tree from the inside out: the per-position lists first, then
 * the treble control and the stage that holds them, then the rig around the stage. The file names
 * come from CaptureWriter::fileName, so the document and the written captures agree on them.
 */
#include "tools/factory/RigDocument.h"

#include "tools/factory/CaptureWriter.h"

#include <nlohmann/json.hpp>

namespace vesper::factory
{
std::string RigDocument::text (const PreampVoicing& voicing, int packedPosition)
{
    nlohmann::json values = nlohmann::json::array();
    nlohmann::json files = nlohmann::json::array();
    // Both lists grow in the same pass, so a setting's text matches an entry of the control's
    // values exactly. If packedPosition is not among the positions, no file is named as packed.
    for (const int position : voicing.gainPositions)
    {
        values.push_back (std::to_string (position));
        files.push_back ({
            { "file", CaptureWriter::fileName (voicing, position, position == packedPosition) },
            { "settings", { { "gain", std::to_string (position) } } },
            { "polarity", 1 },
            { "lag_samples", 0 },
        });
    }

    nlohmann::json treble = {
        { "name", "treble" },
        { "sweep", 10 },
        { "reference", "5" },
        { "default", "5" },
        { "placement", "post" },
        { "sections", nlohmann::json::array ({ { { "type", "high_shelf" }, { "hz", 3000 }, { "q", 0.7 }, { "range_db", { -6, 6 } } } }) },
    };

    // The one-element lists spell out json::array, because a bare brace list can be taken for an
    // object or for the element itself.
    nlohmann::json stage = {
        { "kind", "nam" },
        { "slot", "amp" },
        { "gear", { { "make", "Vesper" }, { "model", voicing.name }, { "type", "preamp" } } },
        { "tone_type", voicing.toneType },
        { "voicing", voicing.voicing },
        { "circuit", "hand-wired WaveNet" },
        { "input_db", 0 },
        { "output_db", 0 },
        { "controls", nlohmann::json::array ({ { { "name", "gain" }, { "role", "gain" }, { "values", values }, { "sweep", 10 } } }) },
        { "files", files },
        { "tone", nlohmann::json::array ({ treble }) },
    };

    nlohmann::json rig = {
        { "format", "meridianrig" },
        { "schema", 1 },
        { "rig_id", voicing.rigId },
        { "family_id", factoryFamilyId },
        { "name", voicing.name },
        { "modeled_by", "Vesper Amp factory generator" },
        { "chain", nlohmann::json::array ({ stage }) },
    };
    // The library's default object type sorts its keys, so the text does not follow the order
    // written above.
    return rig.dump (2) + "\n";
}
} // namespace vesper::factory
