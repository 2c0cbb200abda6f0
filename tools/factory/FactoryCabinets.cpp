/*
 * Produces the list of factory cabinet states: the guitar catalogue's 12 presets unchanged,
 * followed by 19 variations. A variation is a copy of one preset with parts replaced from a table
 * row. Position in the list is the cabinet's number, so the order of the table matters as much as
 * its contents.
 */
#include "tools/factory/FactoryCabinets.h"

#include "cabinets/catalogue/BuiltinCabs.h"

#include <stdexcept>
#include <string>

namespace vesper::factory
{
namespace
{
/** A variation: the preset it starts from and what it changes (empty text, negative number:
    keep the preset's). */
struct Variation
{
    // Index into the catalogue, 0 to 11; vary looks it up with at, which throws when it is out of
    // range.
    int preset;
    const char* box;
    const char* speaker;
    int back;
    const char* micModel;
    double micX;
    double micDistance;
    const char* secondModel; // "" turns microphone b off
    double blend;
    double lowPassHz;   // 0: no low-pass
    int lowPassSlope;
    cabir::Bell top;    // the equaliser's third bell; {} is flat
};

// The one number that leaves the preset's back alone; vary copies any other value, -1 included.
constexpr int keep = -2;

// Row i becomes cabinet 12 + i, so a row inserted in the middle renumbers those after it. The row
// marked default is the eighteenth, number 29.
const Variation variations[] = {
    // "Other" 12 … 20
    { 0, "", "mid", keep, "sm57", 0.15, 0.025, "", 0.0, 6000.0, 12, {} },
    { 1, "", "bright", keep, "md421", 0.5, 0.05, "", 0.0, 5500.0, 6, { 8000.0, -6.0, 1.0 } },
    { 2, "", "scoop", 0, "e906", 0.0, 0.02, "ribbon", 0.4, 5000.0, 12, {} },
    { 4, "", "mid", 2, "re20", 0.3, 0.1, "", 0.0, 8500.0, 24, {} },
    { 6, "1x12-open", "flat", keep, "sm57", 0.6, 0.04, "u87", 0.3, 7000.0, 12, {} },
    { 7, "2x10-open", "bright", keep, "e906", 0.2, 0.03, "", 0.0, 5000.0, 6, { 7500.0, -7.0, 2.0 } },
    { 8, "", "snap", keep, "md421", 0.8, 0.02, "sm57", 0.5, 5500.0, 6, { 7500.0, -3.0, 2.0 } },
    { 9, "4x10-open", "mid", keep, "ribbon", 0.1, 0.15, "", 0.0, 0.0, 24, { 8000.0, -3.0, 2.0 } },
    { 11, "", "dark", 1, "sm57", 0.4, 0.06, "e906", 0.35, 9000.0, 24, {} },
    // 2x12 category 21 … 30
    { 5, "2x12-vertical", "mid", 0, "sm57", 0.1, 0.02, "", 0.0, 8500.0, 24, { 6500.0, -1.0, 1.0 } },
    { 5, "2x12-vertical", "scoop", 0, "md421", 0.45, 0.04, "", 0.0, 9500.0, 48, {} },
    { 5, "2x12-open", "bright", 2, "e906", 0.25, 0.03, "ribbon", 0.3, 5000.0, 6, { 7500.0, -2.0, 2.0 } },
    { 5, "2x12-open", "flat", 2, "ribbon", 0.3, 0.2, "", 0.0, 9500.0, 24, {} },
    { 5, "2x12-vertical", "snap", 3, "sm57", 0.7, 0.05, "u87", 0.4, 5000.0, 6, { 7000.0, -4.0, 1.0 } },
    { 5, "2x12-vertical", "dark", 0, "re20", 0.2, 0.08, "", 0.0, 5000.0, 6, {} },
    { 5, "2x12-open", "mid", 2, "md421", 0.9, 0.03, "sm57", 0.5, 7500.0, 6, { 7500.0, -3.0, 2.0 } },
    { 5, "2x12-vertical", "flat", 1, "e906", 0.55, 0.1, "", 0.0, 9000.0, 24, { 6500.0, -1.0, 1.0 } },
    { 5, "2x12-vertical", "mid", 0, "sm57", 0.35, 0.03, "ribbon", 0.3, 10000.0, 24, {} }, // default
    { 5, "2x12-open", "bright", 2, "u87", 0.4, 0.3, "", 0.0, 5000.0, 6, { 7500.0, -6.0, 1.0 } },
};

cabir::State vary (const std::vector<cabir::BuiltinCab>& presets, const Variation& v)
{
    auto state = presets.at (static_cast<std::size_t> (v.preset)).state;
    if (*v.box != 0)
        state.box = v.box;
    if (*v.speaker != 0)
        state.speaker = v.speaker;
    if (v.back != keep)
        state.back = v.back;
    // The first microphone is replaced as a whole, so nothing of the preset's own one remains.
    state.micA = { true, v.micModel, v.micX, -0.1, v.micDistance, 0.0 };
    state.micB.on = *v.secondModel != 0;
    // The second microphone is placed from the first: half as far out on the other side, and
    // further back. With micX 0.6 and micDistance 0.04 it stands at -0.3 and 0.21. When it is off,
    // its other preset values stay.
    if (state.micB.on)
        state.micB = { true, v.secondModel, -v.micX * 0.5, 0.1, v.micDistance * 4.0 + 0.05, 0.0 };
    state.blend = v.blend;
    state.shift = 0.0;
    state.align = true;
    state.eq.on = true;
    state.eq.highPass = 75.0;
    state.eq.highPassSlope = 24;
    state.eq.lowPass = v.lowPassHz;
    state.eq.lowPassSlope = v.lowPassSlope;
    // Only the third bell is replaced; the other bells keep the preset's settings. An empty top
    // clears whatever the preset had here.
    state.eq.bells[2] = v.top;
    return state;
}
} // namespace

std::vector<cabir::State> FactoryCabinets::descriptions()
{
    const auto& presets = cabir::builtinCabs (cabir::guitarCatalogue);
    // The rows refer to presets by index and their cabinet numbers start at 12, so a catalogue of
    // another size stops the run rather than shifting every number.
    if (presets.size() != 12)
        throw std::runtime_error ("the guitar catalogue holds " + std::to_string (presets.size()) + " presets, not 12");

    std::vector<cabir::State> list;
    for (const auto& preset : presets)
        list.push_back (preset.state);
    for (const auto& variation : variations)
        list.push_back (vary (presets, variation));
    return list;
}
} // namespace vesper::factory
