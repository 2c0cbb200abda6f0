/*
 * Reads the controls and capture files of a neural stage and appends them to a CaptureSet.
 * Elements lacking their essentials are skipped one by one, so a bad entry does not cost the
 * others. Optional measurements stay unset when absent or out of range, which keeps "not given"
 * distinct from a real 0.
 */
#include "capture/devices/RigReader.h"
#include "capture/devices/detail/JsonReads.h"

#include <cmath>

namespace meridian::device::detail
{
namespace
{
constexpr std::int64_t maxLagSamples = 48000;

std::optional<Control> readControl (const Json& object)
{
    Control control;
    control.name = readString (object, "name");
    control.role = parseControlRole (readString (object, "role", "generic"));
    if (const auto* values = readArray (object, "values"))
        for (const auto& value : *values)
            if (auto text = valueText (value))
                control.values.push_back (std::move (*text));
    control.labels = readStrings (object, "labels");
    control.sweep = readInt (object, "sweep", 0);

    // A control needs a name and at least one usable value; labels and sweep are optional.
    if (control.name.empty() || control.values.empty())
        return std::nullopt;
    return control;
}

std::optional<int> readPolarity (const Json& object)
{
    const auto p = readIntIn (object, "polarity", -1, 1);
    // The range lets -1, 0 and 1 through and the second test removes 0, so a set polarity is -1 or
    // 1.
    return p && *p != 0 ? p : std::nullopt;
}

// All or nothing: any violation leaves the clean match unset.
std::optional<StoredCleanMatch> readCleanMatch (const Json& fileObject)
{
    const auto* object = readObject (fileObject, "clean_match");
    if (object == nullptr)
        return std::nullopt;

    // Here the lag starts at 0, whereas the lags of the capture file itself may be negative down
    // to -maxLagSamples.
    const auto lag = readIntIn (*object, "lag_samples", 0, maxLagSamples);
    const auto polarity = readPolarity (*object);
    if (! lag || ! polarity)
        return std::nullopt;

    StoredCleanMatch match { *lag, *polarity, {} };
    // A missing "allpass_hz" is fine and leaves the list empty. When present it must be an array
    // of at most two numbers, each finite and at least 1: [120, 0.5] discards the whole match, lag
    // and polarity included.
    if (const auto* allpass = member (*object, "allpass_hz"))
    {
        if (! allpass->is_array() || allpass->size() > 2)
            return std::nullopt;
        for (const auto& hz : *allpass)
        {
            if (! hz.is_number())
                return std::nullopt;
            const double value = hz.get<double>();
            if (! std::isfinite (value) || value < 1.0)
                return std::nullopt;
            match.allpassHz.push_back (value);
        }
    }
    return match;
}

CaptureFile readCaptureFile (const Json& object)
{
    CaptureFile file;
    file.file = readString (object, "file");
    file.settings = readTextMap (object, "settings");
    file.inputDb = readNumber (object, "input_db", 0.0);
    file.outputDb = readNumber (object, "output_db", 0.0);
    file.lagSamples = readIntIn (object, "lag_samples", -maxLagSamples, maxLagSamples);
    file.inputLagSamples = readIntIn (object, "input_lag_samples", -maxLagSamples, maxLagSamples);
    file.polarity = readPolarity (object);
    file.cleanMatch = readCleanMatch (object);
    file.epochs = readIntIn (object, "epochs", 0, std::numeric_limits<int>::max());
    // A NaN, infinite or negative value leaves esr unset, while 0 is kept as a valid reading.
    if (const auto esr = readOptionalNumber (object, "esr"); esr && std::isfinite (*esr) && *esr >= 0.0)
        file.esr = esr;
    return file;
}
} // namespace

void readCaptureSet (const Json& stageObject, CaptureSet& captures)
{
    if (const auto* controls = readArray (stageObject, "controls"))
        for (const auto& element : *controls)
            if (element.is_object())
                if (auto control = readControl (element))
                    captures.controls.push_back (std::move (*control));

    if (const auto* files = readArray (stageObject, "files"))
        for (const auto& element : *files)
            if (element.is_object())
                if (auto file = readCaptureFile (element); ! file.file.empty())
                    captures.files.push_back (std::move (file));
}
} // namespace meridian::device::detail
