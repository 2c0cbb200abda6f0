/*
 * Turns the text values of a capture set's controls into knob positions, start values and a choice
 * of capture. Turning a control writes the new value into the caller's settings, looks for a
 * capture with exactly those settings, and otherwise scores the captures taken at that value
 * against the current settings and the controls' defaults. The functions keep no state between
 * calls, and the captures they return are pointers into the caller's own list.
 */
#include "capture/rig/ControlValues.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace quillmark::rigplayer
{
namespace device = meridian::device;

namespace
{
bool isSpace (char c) noexcept
{
    const auto b = (unsigned char) c;
    return b == 32 || (b >= 9 && b <= 13);
}

std::string lowerAscii (std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return text;
}

const std::string* find (const CaptureSettings& map, const std::string& key)
{
    const auto it = map.find (key);
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

std::string trimmed (std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace (text[begin]))
        ++begin;
    while (end > begin && isSpace (text[end - 1]))
        --end;
    return std::string (text.substr (begin, end - begin));
}

int parsePosition (std::string_view text) noexcept
{
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace (text[begin]))
        ++begin;
    while (end > begin && isSpace (text[end - 1]))
        --end;
    const size_t length = end - begin;
    // Six digits at most keep the value at or below 999999, so the sum below cannot overflow an
    // int.
    if (length < 1 || length > 6)
        return -1;
    int value = 0;
    for (size_t i = begin; i < end; ++i)
    {
        // Signs, decimal points and inner spaces are refused too: "-5" and "5.5" both give -1.
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string defaultValueOf (const device::Control& control)
{
    if (control.values.empty())
        return {};
    if (control.role == device::roleBoost)
    {
        for (const auto& value : control.values)
        {
            // The test uses a trimmed lower-case copy, but the value is returned as written,
            // because captures are matched on the exact text. A blank value counts as off.
            const auto word = lowerAscii (trimmed (value));
            if (word == "0" || word == "no" || word == "off" || word == "false" || word.empty())
                return value;
        }
        return control.values.front();
    }
    if (control.role == device::roleGain)
    {
        int lo = 0, hi = 0;
        bool any = false;
        for (const auto& value : control.values)
            if (const int p = parsePosition (value); p >= 0)
            {
                lo = any ? std::min (lo, p) : p;
                hi = any ? std::max (hi, p) : p;
                any = true;
            }
        if (! any)
            return control.values.front();
        // Half the sweep, or the middle of the numeric values when there is no sweep. Values "0",
        // "3" and "10" with sweep 0 give target 5 and distances 5, 2 and 5, so "3" is chosen.
        const int target = control.sweep > 0 ? control.sweep / 2 : (lo + hi) / 2;
        const std::string* best = nullptr;
        int bestDistance = 0;
        for (const auto& value : control.values)
        {
            const int p = parsePosition (value);
            if (p < 0)
                continue;
            const int distance = std::abs (p - target);
            // The strict comparison keeps the earlier value on a tie: for target 5, "4" listed
            // before "6" wins.
            if (best == nullptr || distance < bestDistance)
            {
                best = &value;
                bestDistance = distance;
            }
        }
        // Not null here: at least one value parsed, or the function would have returned at the
        // check above.
        return *best;
    }
    return control.values.front();
}

const device::CaptureFile* findExactCapture (const std::vector<device::CaptureFile>& files, const CaptureSettings& settings)
{
    // Whole maps are compared, so a capture with one key more or less than the settings is no
    // match.
    for (const auto& file : files)
        if (file.settings == settings)
            return &file;
    return nullptr;
}

const device::CaptureFile* turnControl (const device::CaptureSet& set, CaptureSettings& settings,
                                        const device::Control& control, const std::string& value)
{
    if (set.files.empty())
        return nullptr;
    // Kept as an optional so that a failed turn can tell a control that was absent from one set to
    // empty text.
    std::optional<std::string> before;
    if (const auto* had = find (settings, control.name))
        before = *had;
    settings[control.name] = value;

    if (const auto* exact = findExactCapture (set.files, settings))
        return exact;

    CaptureSettings defaults;
    for (const auto& k : set.controls)
        defaults[k.name] = defaultValueOf (k);

    const device::CaptureFile* best = nullptr;
    int bestScore = -1, bestHits = -1;
    // Stands in for a missing key, so a control absent on both sides counts as equal.
    static const std::string none;
    for (const auto& file : set.files)
    {
        const auto* at = find (file.settings, control.name);
        if (at == nullptr || *at != value)
            continue;
        int score = 0, hits = 0;
        for (const auto& k : set.controls)
        {
            if (k.name == control.name)
                continue;
            const auto* f = find (file.settings, k.name);
            const auto* c = find (settings, k.name);
            const auto* d = find (defaults, k.name);
            const std::string& fv = f ? *f : none;
            const std::string& cv = c ? *c : none;
            const std::string& dv = d ? *d : none;
            // Agreeing with the current settings weighs 4, falling back to a default 1. One kept
            // setting (4) beats three defaults (3) but ties with four defaults, and then the hits
            // decide.
            if (fv == cv)
                score += 4;
            else if (fv == dv)
                score += 1;
            // Counted even where the value also equals the current one, so equal scores go to the
            // capture nearer the defaults.
            if (fv == dv)
                ++hits;
        }
        // Both bests start at -1, so a capture scoring 0 can still be picked; on a full tie the
        // first one stays.
        if (score > bestScore || (score == bestScore && hits > bestHits))
        {
            best = &file;
            bestScore = score;
            bestHits = hits;
        }
    }

    if (best != nullptr)
    {
        // Replaces the whole map, so other controls may move as well. This waits until the loop is
        // over because scoring reads the old settings.
        settings = best->settings;
        return best;
    }
    if (before)
        settings[control.name] = *before;
    else
        settings.erase (control.name);
    return nullptr;
}
} // namespace quillmark::rigplayer

namespace quillmark::rigplayer
{
bool knobPosition (int sweep, std::string_view text, double& position) noexcept
{
    if (sweep <= 0)
        return false;
    const int value = parsePosition (text);
    if (value < 0)
        return false;
    // With sweep 10, "5" gives 0.5 and "12" is held at 1.0. On the false returns above, position
    // is left untouched.
    position = std::clamp ((double) value / (double) sweep, 0.0, 1.0);
    return true;
}

int placementCode (const std::string& placement) noexcept
{
    if (placement == "pre")
        return 0;
    if (placement == "post")
        return 1;
    // The text is neither trimmed nor lower-cased, so "pre " with a trailing space has four
    // characters and gives -1.
    return placement.size() == 3 || placement.size() == 4 ? -1 : -2;
}
} // namespace quillmark::rigplayer
