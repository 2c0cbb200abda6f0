/*
 * Turns the "tone" array of a stage into checked Tone records. A fault confined to one tone drops
 * that tone, while a contradiction in the format throws RigFormatError and ends the reading. Along
 * the way StageLists collects named tones and "hz_by" references, dropped tones included, and the
 * checks across tones start from these lists once the whole array is read. Their order matters:
 * references are checked first, then links to dropped selectors are cleared and frequencies
 * compared, and last the selectors that no remaining section names are removed.
 */
#include "capture/devices/RigReader.h"
#include "capture/devices/detail/JsonReads.h"

#include <algorithm>
#include <cmath>

namespace meridian::device::detail
{
namespace
{
// Which key a tone's positions carry: "db", "hz" or "sections". With none, no position is stored,
// because an empty curve cannot match a grid of one or more points.
enum class PositionKind { none, curve, selector, band };

// Every named tone object read, and every "hz_by" read, stored or dropped alike.
struct SelectorEntry
{
    std::string name;
    bool isSelector = false;
    bool carriesQ = false;
};

// One section's "hz_by": name is the tone it points to, not the tone that holds the section.
struct ReferenceEntry
{
    std::string name;
    bool hasQAt = false;
};

// Filled by readTone before it can drop a tone and read by checkReferences, so a dropped tone
// still counts as a name and as a user.
struct StageLists
{
    std::vector<SelectorEntry> selectors;
    std::vector<ReferenceEntry> references;
};

/** Thrown inside one tone's reading: only that tone is dropped. */
struct DroppedTone
{
};

// Takes the optional itself, so an absent member and a bad value fail in one test. NaN fails the
// comparison with zero, and infinity fails isfinite.
bool positiveFinite (const std::optional<double>& v) { return v && *v > 0.0 && std::isfinite (*v); }

std::optional<PositionKind> kindOfPosition (const Json& position)
{
    // Presence counts, whatever the value: {"hz": null, "db": [1, 2]} counts two keys and throws.
    const int count = (int) holds (position, "db") + (int) holds (position, "hz") + (int) holds (position, "sections");
    if (count > 1)
        throw RigFormatError ("a tone position holds more than one of db, hz and sections");
    if (holds (position, "db")) return PositionKind::curve;
    if (holds (position, "hz")) return PositionKind::selector;
    if (holds (position, "sections")) return PositionKind::band;
    return std::nullopt;
}

struct Classification
{
    PositionKind kind = PositionKind::none;
    bool carriesQ = false;
};

// Scans the whole array before any position is read, because readPositions needs the kind and the
// q rule from the first element on. Positions without a kind are passed over: {hz}, {}, {db}
// throws at the third, not the second.
Classification classifyPositions (const Json* positions)
{
    Classification result;
    if (positions == nullptr)
        return result;

    for (const auto& position : *positions)
    {
        if (! position.is_object())
            continue;
        const auto kind = kindOfPosition (position);
        // One position with both keys sets the flag for the whole tone; readPositions then demands
        // a valid q from each position object.
        if (holds (position, "hz") && holds (position, "q"))
            result.carriesQ = true;
        // These four keys belong to the objects readSection reads. In a position's band they
        // reject the whole rig, although readBand would not look at them.
        if (const auto* bands = readArray (position, "sections"))
            for (const auto& band : *bands)
                if (band.is_object()
                    && (holds (band, "range_db") || holds (band, "hz_at") || holds (band, "q_at") || holds (band, "hz_by")))
                    throw RigFormatError ("a band holds a section key");
        if (! kind)
            continue;
        if (result.kind != PositionKind::none && result.kind != *kind)
            throw RigFormatError ("a tone mixes position kinds");
        result.kind = *kind;
    }
    return result;
}

// The gain may be zero or negative but must be finite, while hz and q must be above zero. One bad
// band throws away the whole tone, not just its position.
Band readBand (const Json& object)
{
    if (! object.is_object())
        throw DroppedTone {};
    const auto shape = parseBandShape (readString (object, "type"));
    const auto hz = readOptionalNumber (object, "hz");
    const auto q = readOptionalNumber (object, "q");
    const auto gainDb = readOptionalNumber (object, "gain_db");
    if (! shape || ! positiveFinite (hz) || ! positiveFinite (q) || ! gainDb || ! std::isfinite (*gainDb))
        throw DroppedTone {};

    Band band { *shape, *hz, *q, *gainDb, 0.5 };
    // Other shapes keep 0.5 whatever the file says; for a tilt, a pivot of 1.7 becomes 1.0.
    if (*shape == shapeTilt)
        band.pivot = std::clamp (readNumber (object, "pivot", 0.5), 0.0, 1.0);
    return band;
}

// Appends to tone.positions in file order. The caller must have set tone.grid, which gives the
// curve length, and must discard the tone after a throw, since it may be half filled.
void readPositions (const Json& positions, const Classification& kinds, bool isSweep, Tone& tone)
{
    for (const auto& element : positions)
    {
        if (! element.is_object())
            continue;
        TonePosition position;
        position.value = readString (element, "value");
        position.label = readString (element, "label");
        if (isSweep)
            position.norm = readNumber (element, "norm", 0.0);

        // A position without a value is still checked below and only then left out, so a bad "hz"
        // in it drops the tone all the same.
        bool store = ! position.value.empty();
        switch (kinds.kind)
        {
            case PositionKind::selector:
            {
                const auto hz = readOptionalNumber (element, "hz");
                if (! positiveFinite (hz))
                    throw DroppedTone {};
                position.hz = *hz;
                if (kinds.carriesQ)
                {
                    const auto q = readOptionalNumber (element, "q");
                    if (! positiveFinite (q))
                        throw DroppedTone {};
                    position.q = *q;
                }
                if (isSweep)
                {
                    const auto norm = readOptionalNumber (element, "norm");
                    // Starting from -1.0 lets the first norm be 0. Norms must rise strictly: 0,
                    // 0.5, 0.5 drops the tone. The comparison is with the last stored position, so
                    // one left out for lack of a value does not count.
                    const double previous = tone.positions.empty() ? -1.0 : tone.positions.back().norm;
                    if (! norm || ! std::isfinite (*norm) || *norm < 0.0 || *norm > 1.0 || ! (*norm > previous))
                        throw DroppedTone {};
                }
                break;
            }
            case PositionKind::band:
            {
                const auto* bands = readArray (element, "sections");
                if (bands == nullptr)
                    throw DroppedTone {};
                // An empty array passes and stores a position without bands.
                for (const auto& band : *bands)
                    position.bands.push_back (readBand (band));
                break;
            }
            case PositionKind::curve:
            case PositionKind::none:
                position.levelDb = readNumber (element, "level_db", 0.0);
                position.db = readNumbers (element, "db");
                // A curve of the wrong length loses only its own position, not the tone. With 128
                // grid points, a "db" array holding one non-number yields 127 values and is left
                // out.
                store = store && position.db.size() == (std::size_t) std::max (0, tone.grid.points);
                break;
        }
        if (store)
            tone.positions.push_back (std::move (position));
    }
}

// None means the key is absent or not an array. An array that is not two positive finite numbers
// drops the tone instead.
std::optional<std::array<double, 2>> readPositivePair (const Json& object, const char* key)
{
    const auto* pair = readArray (object, key);
    if (pair == nullptr)
        return std::nullopt;
    if (pair->size() != 2 || ! (*pair)[0].is_number() || ! (*pair)[1].is_number())
        throw DroppedTone {};
    const std::array<double, 2> values { (*pair)[0].get<double>(), (*pair)[1].get<double>() };
    if (! positiveFinite (values[0]) || ! positiveFinite (values[1]))
        throw DroppedTone {};
    return values;
}

// Reads one section, throwing DroppedTone when a required member is missing or out of range. The
// range_db ends may come in either order, as only finiteness is checked.
ToneSection readSection (const Json& object)
{
    if (! object.is_object())
        throw DroppedTone {};
    const auto shape = parseBandShape (readString (object, "type"));
    const auto hz = readOptionalNumber (object, "hz");
    const auto q = readOptionalNumber (object, "q");
    const auto* range = readArray (object, "range_db");
    if (! shape || ! positiveFinite (hz) || ! positiveFinite (q) || range == nullptr || range->size() != 2
        || ! (*range)[0].is_number() || ! (*range)[1].is_number())
        throw DroppedTone {};

    ToneSection section;
    section.shape = *shape;
    section.hz = *hz;
    section.q = *q;
    section.rangeDb = { (*range)[0].get<double>(), (*range)[1].get<double>() };
    if (! std::isfinite (section.rangeDb[0]) || ! std::isfinite (section.rangeDb[1]))
        throw DroppedTone {};
    if (*shape == shapeTilt)
        section.pivot = readNumber (object, "pivot", 0.5);
    // An end equal to the section's own hz is stored as 0.0: hz 1000 with hz_at [1000, 2500] gives
    // {0, 2500}. Zero cannot be confused with a frequency, because readPositivePair refuses it.
    // The q ends below follow the same rule.
    if (const auto hzAt = readPositivePair (object, "hz_at"))
        for (int i = 0; i < 2; ++i)
            section.hzAt[(size_t) i] = (*hzAt)[(size_t) i] == section.hz ? 0.0 : (*hzAt)[(size_t) i];
    if (const auto qAt = readPositivePair (object, "q_at"))
        for (int i = 0; i < 2; ++i)
            section.qAt[(size_t) i] = (*qAt)[(size_t) i] == section.q ? 0.0 : (*qAt)[(size_t) i];
    // recordReferences has already refused a non-string or empty "hz_by", so an empty hzBy here
    // means the key is absent.
    section.hzBy = readString (object, "hz_by");
    return section;
}

// Works on the raw JSON rather than on ToneSection, so references are recorded even from a tone
// whose sections later fail. An element that is not an object has no "hz_by" and is passed over.
void recordReferences (const Json& sections, StageLists& lists)
{
    for (const auto& section : sections)
    {
        const auto* hzBy = member (section, "hz_by");
        if (hzBy == nullptr)
            continue;
        if (! hzBy->is_string())
            throw RigFormatError ("hz_by is not a string");
        // An empty name would look the same as no reference once stored in hzBy.
        if (hzBy->get<std::string>().empty())
            throw RigFormatError ("hz_by is empty");
        if (holds (section, "hz_at"))
            throw RigFormatError ("hz_by stands beside hz_at");
        lists.references.push_back ({ hzBy->get<std::string>(), holds (section, "q_at") });
    }
}

// Covers the space and the ASCII control characters from tab to carriage return. Unlike
// std::isspace, it does not depend on the locale and accepts negative char values.
bool isAsciiBlank (char c) { return c == ' ' || (c >= 9 && c <= 13); }

/** One to six ASCII digits once trimmed, else none. */
std::optional<int> referenceStep (const std::string& text)
{
    auto begin = text.begin();
    auto end = text.end();
    while (begin != end && isAsciiBlank (*begin)) ++begin;
    while (end != begin && isAsciiBlank (*(end - 1))) --end;
    const auto length = end - begin;
    // Six digits keep the result at 999999 or less, so the sum below cannot overflow an int. " 07
    // " gives 7, while "-1", "1.5" and blank text give none.
    if (length < 1 || length > 6 || ! std::all_of (begin, end, [] (char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (auto it = begin; it != end; ++it)
        value = value * 10 + (*it - '0');
    return value;
}

bool hasPositionValue (const Tone& tone, const std::string& value)
{
    return std::any_of (tone.positions.begin(), tone.positions.end(),
                        [&value] (const TonePosition& p) { return p.value == value; });
}

// Compares values as exact text and ignores empty ones, which are never stored. It runs on the
// JSON before the positions are read, so a repeat rejects the rig even when the tone would have
// been dropped.
void checkDuplicateValues (const Json& positions)
{
    std::vector<std::string> seen;
    for (const auto& position : positions)
    {
        if (! position.is_object())
            continue;
        auto value = readString (position, "value");
        if (value.empty())
            continue;
        if (std::find (seen.begin(), seen.end(), value) != seen.end())
            throw RigFormatError ("a selector tone repeats a position value");
        seen.push_back (std::move (value));
    }
}

// Empty result: the tone is dropped. Fatal faults throw RigFormatError.
std::optional<Tone> readTone (const Json& object, StageLists& lists)
{
    if (holds (object, "positions") && holds (object, "sections"))
        throw RigFormatError ("a tone holds both positions and sections");

    Tone tone;
    tone.name = readString (object, "name");
    tone.sweep = readInt (object, "sweep", 0);
    tone.placement = readString (object, "placement", "post");
    tone.reference = readString (object, "reference");
    tone.defaultValue = readString (object, "default");
    tone.operatingPoint = readTextMap (object, "operating_point");
    tone.trusted = readTrusted (object);
    tone.grid = readGrid (object);

    const auto* positions = readArray (object, "positions");
    const auto kinds = classifyPositions (positions);
    // A sweep of zero, a negative one and a missing one all mean the tone is not swept.
    const bool isSweep = tone.sweep >= 1;

    // Must come before the returns below that drop the tone: checkReferences needs the names of
    // dropped tones to tell a reference to a dropped selector from one to nothing.
    if (! tone.name.empty())
        lists.selectors.push_back ({ tone.name, kinds.kind == PositionKind::selector, kinds.carriesQ });

    // What the file says about a selector's placement, grid and trusted range is overwritten, so
    // this has to follow the reads above.
    if (kinds.kind == PositionKind::selector)
    {
        if (! tone.name.empty() && positions != nullptr)
            checkDuplicateValues (*positions);
        tone.placement = "post";
        tone.grid = Grid {};
        tone.trusted = Trusted {};
    }

    bool dropped = false;
    if (positions != nullptr)
    {
        // The key must be present on each position object of a swept tone and on none otherwise.
        // With sweep 0, even "norm": 0 rejects the rig.
        for (const auto& position : *positions)
            if (position.is_object() && holds (position, "norm") != isSweep)
                throw RigFormatError ("a tone position's norm does not match the sweep");
        if (kinds.kind == PositionKind::band && isSweep)
            throw RigFormatError ("band positions in a swept tone");

        // A curve tone without grid points has no length to check against, so its positions stay
        // unread and the minimum of two positions below drops it.
        const bool build = kinds.kind == PositionKind::selector || kinds.kind == PositionKind::band
                           || tone.grid.points >= 1;
        if (build)
        {
            try { readPositions (*positions, kinds, isSweep, tone); }
            catch (const DroppedTone&) { dropped = true; }
        }
    }

    if (const auto* sections = readArray (object, "sections"))
    {
        // Stands outside the try so that format faults throw and references are counted even when
        // readSection then drops the tone.
        recordReferences (*sections, lists);
        try
        {
            for (const auto& section : *sections)
                tone.sections.push_back (readSection (section));
        }
        catch (const DroppedTone&) { dropped = true; }
    }

    if (dropped)
        return std::nullopt;

    // For a tone with sections, the reference is a step from 0 to sweep: with sweep 10, "10" is
    // accepted and "11" drops the tone.
    if (! tone.sections.empty())
    {
        const auto step = referenceStep (tone.reference);
        if (! step || tone.sweep < 1 || *step > tone.sweep)
            return std::nullopt;
    }
    // For a tone with positions, the reference must be the value of a stored position. An empty
    // reference never matches, since positions without a value are not stored.
    if (! tone.positions.empty() && ! hasPositionValue (tone, tone.reference))
        return std::nullopt;
    // A default that names no stored position is cleared without dropping the tone. A swept tone
    // keeps its default as written.
    if (tone.sweep <= 0 && ! tone.defaultValue.empty() && ! hasPositionValue (tone, tone.defaultValue))
        tone.defaultValue.clear();
    if (tone.sections.empty() && tone.positions.size() < 2)
        return std::nullopt;
    // Unnamed tones are dropped only here, so their format faults have already had the chance to
    // throw.
    if (tone.name.empty() || tone.positions.empty() == tone.sections.empty())
        return std::nullopt;
    return tone;
}

// Needs the complete lists, because a section may name a tone that comes later in the array. Tones
// are counted by name whether or not they were kept.
void checkReferences (const StageLists& lists)
{
    const auto selectorsNamed = [&lists] (const std::string& name) {
        return std::count_if (lists.selectors.begin(), lists.selectors.end(),
                              [&name] (const SelectorEntry& s) { return s.name == name; });
    };

    for (const auto& reference : lists.references)
    {
        if (selectorsNamed (reference.name) != 1)
            throw RigFormatError ("hz_by names no single tone");
        // The count of exactly one above guarantees that find_if finds an entry.
        const auto& selector = *std::find_if (lists.selectors.begin(), lists.selectors.end(),
                                              [&reference] (const SelectorEntry& s) { return s.name == reference.name; });
        if (! selector.isSelector)
            throw RigFormatError ("hz_by names a tone that is not a selector");
        if (reference.hasQAt && selector.carriesQ)
            throw RigFormatError ("q_at beside a selector that carries q");
    }

    // Each named selector needs exactly one section in the stage: if two sections name it, or none
    // does, the rig is rejected.
    for (const auto& selector : lists.selectors)
    {
        if (! selector.isSelector)
            continue;
        const auto uses = std::count_if (lists.references.begin(), lists.references.end(),
                                         [&selector] (const ReferenceEntry& r) { return r.name == selector.name; });
        if (uses != 1)
            throw RigFormatError ("a selector tone is not named exactly once");
    }
}

// readPositions writes hz only for selectors, where it is above zero. The test relies on other
// positions keeping a default hz that is not above zero.
bool isStoredSelector (const Tone& tone)
{
    return ! tone.positions.empty() && tone.sections.empty() && tone.positions.front().hz > 0.0;
}

void checkFrequencyAgreement (std::vector<Tone>& tones)
{
    for (auto& tone : tones)
    {
        for (auto& section : tone.sections)
        {
            if (section.hzBy.empty())
                continue;
            const Tone* selector = nullptr;
            for (const auto& candidate : tones)
                if (candidate.name == section.hzBy && isStoredSelector (candidate))
                    selector = &candidate;
            if (selector == nullptr)
            {
                // checkReferences has passed, so the name belongs to a selector that was dropped.
                // The section stays and keeps its own fixed hz.
                section.hzBy.clear();
                continue;
            }
            const auto it = std::find_if (selector->positions.begin(), selector->positions.end(),
                                          [selector] (const TonePosition& p) { return p.value == selector->reference; });
            // The selector's reference position must repeat the section's hz exactly, and its q
            // too when it has one. With section hz 1000, a reference position at 1000 passes and
            // one at 1000.5 rejects the rig.
            if (it == selector->positions.end() || it->hz != section.hz || (it->q > 0.0 && it->q != section.q))
                throw RigFormatError ("a selector's reference frequency disagrees with its section");
        }
    }
}

void pruneUnusedSelectors (std::vector<Tone>& tones)
{
    // Holds copies of the names, so moving tones out in the loop below does not disturb the
    // search.
    std::vector<std::string> namedBySections;
    for (const auto& tone : tones)
        for (const auto& section : tone.sections)
            if (! section.hzBy.empty())
                namedBySections.push_back (section.hzBy);

    std::vector<Tone> kept;
    kept.reserve (tones.size());
    // A selector can lose its only user when that user's tone was dropped; it goes here. Other
    // tones stay, in their order.
    for (auto& tone : tones)
        if (! isStoredSelector (tone)
            || std::find (namedBySections.begin(), namedBySections.end(), tone.name) != namedBySections.end())
            kept.push_back (std::move (tone));
    tones = std::move (kept);
}
} // namespace

// Appends to tones. The last two steps work on the whole vector, so entries already in it are
// checked and pruned as well.
void readTones (const Json& stageObject, std::vector<Tone>& tones)
{
    const auto* array = readArray (stageObject, "tone");
    if (array == nullptr)
        return;

    StageLists lists;
    for (const auto& element : *array)
        if (element.is_object())
            if (auto tone = readTone (element, lists))
                tones.push_back (std::move (*tone));

    checkReferences (lists);
    checkFrequencyAgreement (tones);
    pruneUnusedSelectors (tones);
}
} // namespace meridian::device::detail
