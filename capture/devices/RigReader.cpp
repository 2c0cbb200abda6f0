/*
 * Turns the JSON text of a rig description into a Rig and maps its keywords to the enum values.
 * readRig wraps readDocument, which checks the format and schema, fills the identity fields and
 * then builds one Stage per object in "chain". readStage reads the fields common to all kinds
 * first, then those of its own kind, partly through the capture, tone and blend readers.
 * Exceptions from any depth end in readRig, which turns them into a rejected document.
 */
#include "capture/devices/RigReader.h"

#include "capture/devices/detail/JsonReads.h"

#include <cmath>

namespace meridian::device
{
namespace
{
using namespace detail;

bool isSecureUrl (const std::string& text) { return text.rfind ("https://", 0) == 0; }

FilterSpec readFilter (const Json& stageObject, const char* key)
{
    FilterSpec spec;
    if (const auto* block = readObject (stageObject, key))
    {
        const double hz = readNumber (*block, "hz", 0.0);
        const int slope = readInt (*block, "db_per_oct", 0);
        // Both numbers must be usable or the filter stays off as a whole: an hz of 80 with a slope
        // of 0 leaves hz 0, slope 0 and "post", never a half-set filter.
        if (hz > 0.0 && std::isfinite (hz) && slope > 0)
        {
            spec.hz = hz;
            spec.dbPerOct = slope;
            spec.placement = readString (*block, "placement", "post");
        }
    }
    return spec;
}

void readGear (const Json& stageObject, Stage& stage)
{
    const auto* gear = readObject (stageObject, "gear");
    if (gear == nullptr)
        return;
    stage.make = readString (*gear, "make");
    stage.model = readString (*gear, "model");
    stage.type = readString (*gear, "type");
    stage.year = readInt (*gear, "year", 0);
    stage.serialNumber = readString (*gear, "serial_number");
    stage.designedIn = readString (*gear, "designed_in");
    stage.madeIn = readString (*gear, "made_in");
    // Any other link is dropped silently and gearUrl stays empty; the rest of the gear block is
    // kept.
    if (auto url = readString (*gear, "url"); isSecureUrl (url))
        stage.gearUrl = std::move (url);
}

Stage readStage (const Json& stageObject, const Rig& rig)
{
    Stage stage;
    stage.kindText = readString (stageObject, "kind");
    stage.kind = parseStageKind (stage.kindText);
    stage.slot = readString (stageObject, "slot");
    // Must run before the switch below, because the capture title is taken from stage.model.
    readGear (stageObject, stage);
    stage.toneType = readString (stageObject, "tone_type");
    stage.voicing = readString (stageObject, "voicing");
    stage.circuit = readString (stageObject, "circuit");
    stage.inputDb = readNumber (stageObject, "input_db", 0.0);
    stage.outputDb = readNumber (stageObject, "output_db", 0.0);
    stage.highPass = readFilter (stageObject, "high_pass");
    stage.lowPass = readFilter (stageObject, "low_pass");

    switch (stage.kind)
    {
        case stageEq:
            // This "model" sits on the stage object itself and is stored apart from the gear
            // block's "model", which went to stage.model.
            stage.eqModel = readString (stageObject, "model");
            stage.toneOnly = readBool (stageObject, "tone_only", false);
            stage.showCurve = readBool (stageObject, "show_curve", true);
            stage.defaults = readTextMap (stageObject, "defaults");
            stage.hidden = readStrings (stageObject, "hidden");
            break;
        case stageIr:
            stage.irFiles = readStrings (stageObject, "files");
            break;
        case stageNam:
            // Title, rig id and slot come from the surrounding stage and rig, since readCaptureSet
            // fills just the controls and files.
            stage.captures.title = stage.model.empty() ? rig.name : stage.model;
            stage.captures.rigId = rig.rigId;
            stage.captures.slot = stage.slot;
            readCaptureSet (stageObject, stage.captures);
            readTones (stageObject, stage.tones);
            readBlends (stageObject, stage.blends);
            break;
        default:
            break;
    }
    return stage;
}

Rig readDocument (std::string_view text, bool& ok)
{
    // Stays false until the last step, so each early return below reports a rejected document
    // without setting it again.
    ok = false;
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // and so fails the next test. Comments in the text count as syntax errors.
    const auto root = Json::parse (text.begin(), text.end(), nullptr, false, false);
    if (! root.is_object())
        return {};
    if (readString (root, "format") != "meridianrig")
        return {};
    // A missing "schema" is accepted; one that is present must read as an integer from 1 to 5.
    if (holds (root, "schema") && ! readIntIn (root, "schema", 1, 5))
        return {};

    Rig rig;
    // The identity fields are filled before the chain is walked, because readStage copies rigId
    // and name out of this partly built rig.
    rig.rigId = readString (root, "rig_id");
    rig.familyId = readString (root, "family_id");
    rig.name = readString (root, "name");
    rig.modeledBy = readString (root, "modeled_by");
    rig.picture = readString (root, "picture");
    if (auto url = readString (root, "url"); isSecureUrl (url))
        rig.url = std::move (url);

    const auto* chain = readArray (root, "chain");
    // The identity fields are returned here while ok is still false, so a caller has to look at ok
    // and not at whether the Rig is empty.
    if (chain == nullptr)
        return rig;

    // Elements that are not objects are skipped, so a stage's index can be lower than its index in
    // the JSON array.
    for (const auto& element : *chain)
        if (element.is_object())
            rig.stages.push_back (readStage (element, rig));

    ok = true;
    return rig;
}
} // namespace

Rig readRig (std::string_view text, bool& ok)
{
    try
    {
        return readDocument (text, ok);
    }
    catch (const std::exception&)
    {
        // A fatal format error, or (never expected) a library or allocation failure.
        ok = false;
        return {};
    }
}

int parseStageKind (std::string_view text) noexcept
{
    if (text == "nam") return stageNam;
    if (text == "ir") return stageIr;
    if (text == "eq") return stageEq;
    return stageOther;
}

std::optional<int> parseBandShape (std::string_view text) noexcept
{
    if (text == "low_shelf") return shapeLowShelf;
    if (text == "bell") return shapeBell;
    if (text == "high_shelf") return shapeHighShelf;
    if (text == "tilt") return shapeTilt;
    return std::nullopt;
}

int parseControlRole (std::string_view text) noexcept
{
    if (text == "channel") return roleChannel;
    if (text == "gain") return roleGain;
    if (text == "boost") return roleBoost;
    if (text == "topology") return roleTopology;
    return roleGeneric;
}
} // namespace meridian::device
