/*
 * Works out, as plain data, where a device's knobs, switches, captions and panel go on the face.
 * The caller first gets a switch assignment from faceSwitches and then hands it to faceLayout with
 * the same device, which pairs row centres with assignment entries by index. Both rows go through
 * layoutRow, which may return fewer centres than items, so the loops run over the centres. Nothing
 * is kept between calls: equal input gives an equal layout, and ChannelSection compares layouts to
 * decide whether the picture's cache must go.
 */
#include "face/console/ChannelFace.h"

#include "face/console/ValueWords.h"

#include <algorithm>
#include <cmath>

namespace meridian::face
{
namespace
{
// Shares the full width out in equal cells. With width 300, pitch 100 and minScale 0.8, four items
// would need scale 0.75, so the count drops to floor (3.75) = 3 and the centres land 50, 150 and
// 250 from row.x at scale 0.8. One item is kept even when none fits.
RowLayout spreadRow (const RowSpec& row, int n)
{
    RowLayout out;
    out.scale = std::min (1.0f, row.width / (row.pitch * static_cast<float> (n)));
    if (row.minScale > out.scale)
    {
        const auto fit = std::max (0, static_cast<int> (std::floor (row.width / (row.pitch * row.minScale) + 1e-4f)));
        n = std::max (1, std::min (n, fit));
        out.scale = row.minScale;
    }
    const auto cell = row.width / static_cast<float> (n);
    for (int i = 0; i < n; ++i)
        out.centres.push_back ({ row.x + (static_cast<float> (i) + 0.5f) * cell, row.y + row.height / 2.0f });
    return out;
}

// Keeps the items at their pitch around the row's middle and shrinks both together. With width
// 200, pitch 50, itemSize 40 and minScale 0.8, six items span 290 and would need scale 0.69, so
// five are kept, 40 apart, taking 4 * 40 + 32 = 192.
RowLayout packedRow (const RowSpec& row, int n)
{
    RowLayout out;
    const auto span = static_cast<float> (n - 1) * row.pitch + row.itemSize;
    const auto fitScale = row.width + 0.001f >= span ? 1.0f : row.width / span;
    out.scale = std::max (row.minScale, fitScale);
    // Dividing the width by minScale measures the row in unscaled units; the added 1 is the first
    // item, which needs its size but no pitch. The result can be 0, and then the row gets no
    // centres.
    const auto fitCount = std::max (0, static_cast<int> (std::floor ((row.width / row.minScale - row.itemSize) / row.pitch + 1e-4f)) + 1);
    if (row.minScale > fitScale && fitCount < n)
        n = fitCount;
    auto step = row.pitch * out.scale;
    // Puts the outer items where those of a full row would stand. With minScale 1 and room for six
    // at pitch 50, three items get a step of 50 * 5 / 2 = 125.
    if (out.scale >= 1.0f && row.stretch && n > 1 && n < fitCount)
        step = row.pitch * static_cast<float> (fitCount - 1) / static_cast<float> (n - 1);
    for (int i = 0; i < n; ++i)
        out.centres.push_back ({ row.x + row.width / 2.0f - step * static_cast<float> (n - 1) / 2.0f + static_cast<float> (i) * step,
                                 row.y + row.height / 2.0f });
    return out;
}

int firstOffWord (const juce::StringArray& values)
{
    for (int i = 0; i < values.size(); ++i)
        if (isOffWord (values[i]))
            return i;
    return -1;
}

std::vector<FaceSwitch> namedSwitches (const std::vector<DeviceSwitch>& switches, const juce::StringArray& names)
{
    std::vector<FaceSwitch> out;
    for (int q = 0; q < 6 && q < names.size(); ++q)
    {
        FaceSwitch entry;
        entry.slot = q + 2;
        entry.label = names[q];
        const auto wanted = names[q].trim();
        const auto found = std::find_if (switches.begin(), switches.end(), [&] (const DeviceSwitch& s) {
            return ! s.hidden && s.values.size() > 1 && s.name.trim().equalsIgnoreCase (wanted);
        });
        if (found == switches.end())
        {
            // An unmatched name keeps its slot, so the names after it do not move up.
            entry.placeholder = true;
        }
        else
        {
            entry.param = found->param;
            // Without an off word, value 0 counts as off. If value 1 is the first off word, on is
            // 0 and off is 1; the size test above ensures that both values exist.
            entry.offValue = std::max (0, firstOffWord (found->values));
            entry.onValue = entry.offValue == 0 ? 1 : 0;
            entry.name = found->name;
        }
        out.push_back (entry);
    }
    return out;
}

// Hands out slots in switch order. A switch that needs more keys than remain is passed over whole,
// and a later, smaller one may still fit: after a four-valued switch, a three-valued one is
// skipped and an on/off switch takes slot 6.
std::vector<FaceSwitch> automaticSwitches (const std::vector<DeviceSwitch>& switches)
{
    std::vector<FaceSwitch> out;
    for (const auto& s : switches)
    {
        if (s.hidden)
            continue;
        const auto left = 6 - static_cast<int> (out.size());
        const auto k = s.values.size();
        const auto offCount = std::count_if (s.values.begin(), s.values.end(), [] (const juce::String& v) { return isOffWord (v); });
        if (k == 2 && offCount == 1)
        {
            if (left < 1)
                continue;
            const auto zeroIsOff = isOffWord (s.values[0]);
            out.push_back ({ 8 - left, s.param, zeroIsOff ? 1 : 0, zeroIsOff ? 0 : 1, s.name, s.name, {}, false });
            continue;
        }
        if (k <= 0 || k > left)
            continue;
        const auto allSwitchWords = std::all_of (s.values.begin(), s.values.end(), [] (const juce::String& v) { return isSwitchWord (v); });
        for (int v = 0; v < k; ++v)
        {
            // An off value of -1 marks a radio member: ChannelSection::switchToggled writes
            // nothing for it, so the value changes by lighting another key of the group.
            FaceSwitch entry { 8 - left + v, s.param, v, -1, s.name, {}, {}, false };
            if (allSwitchWords)
            {
                entry.label = s.values[v].trim();
                entry.caption = s.name.trim();
            }
            else
            {
                entry.label = isSwitchWord (s.values[v]) ? s.name + " " + s.values[v] : s.values[v];
            }
            out.push_back (entry);
        }
    }
    return out;
}

// Squared magnitude of a second-order section, where w is the frequency over the band's own and a
// to the fourth is the power gain. The low shelf gives the full gain far below w = 1, half of it
// in dB at w = 1 and 0 dB far above; the high shelf mirrors that, and the bell peaks at w = 1.
// Shape 3 gets its offset in bandMagnitudeDb.
double shelfOrBell (int shape, double w, double a, double q)
{
    const auto c = std::pow (std::sqrt (a) * w / q, 2.0);
    const auto w2 = w * w;
    double numerator = 0.0, denominator = 0.0;
    switch (shape)
    {
        case 0: numerator = a * a * ((a - w2) * (a - w2) + c); denominator = (1.0 - a * w2) * (1.0 - a * w2) + c; break;
        case 1:
            numerator = (1.0 - w2) * (1.0 - w2) + std::pow (w * a / q, 2.0);
            denominator = (1.0 - w2) * (1.0 - w2) + std::pow (w / (a * q), 2.0);
            break;
        case 2:
        case 3: numerator = a * a * ((1.0 - a * w2) * (1.0 - a * w2) + c); denominator = (a - w2) * (a - w2) + c; break;
        default: return 0.0;
    }
    // The negated tests also catch NaN.
    if (! (numerator > 0.0) || ! (denominator > 0.0))
        return 0.0;
    return 10.0 * std::log10 (numerator / denominator);
}

double frequencyOf (int k) { return 30.0 * std::pow (533.3333, static_cast<double> (k) / 39.0); }
} // namespace

std::vector<DeviceSwitch> deviceSwitchesOf (const std::vector<channels::Channels::Selector>& selectors)
{
    std::vector<DeviceSwitch> out;
    for (const auto& s : selectors)
        out.push_back ({ s.index, s.name, s.options, s.forced });
    return out;
}

ToneKnobDescription toneDescriptionOf (const device::Tone& tone)
{
    ToneKnobDescription out;
    for (const auto& section : tone.sections)
        out.bands.push_back ({ section.shape, section.hz, section.q, section.rangeDb[0], section.rangeDb[1], section.pivot });
    for (const auto& position : tone.positions)
    {
        ToneKnobDescription::Step step;
        // The zero second gain makes bandMagnitudeDb use gainDb.
        for (const auto& band : position.bands)
            step.bands.push_back ({ band.shape, band.hz, band.q, band.gainDb, 0.0, band.pivot });
        step.sweepDb = position.db;
        out.steps.push_back (std::move (step));
    }
    out.lowHz = tone.grid.fLo;
    out.highHz = tone.grid.fHi;
    return out;
}

RowLayout layoutRow (const RowSpec& row, int count)
{
    if (count <= 0 || row.pitch <= 0.0f || row.itemSize <= 0.0f)
        return {};
    return row.spread ? spreadRow (row, count) : packedRow (row, count);
}

std::vector<FaceSwitch> faceSwitches (const std::vector<DeviceSwitch>& switches,
                                      const std::vector<juce::StringArray>& switchNames, int deviceIndex)
{
    if (switchNames.empty())
        return automaticSwitches (switches);
    // The empty case must be handled first, because clamp needs an upper bound of at least 0. A
    // device past the last list uses the last one: with two lists, index 3 reads list 1.
    const auto which = std::clamp (deviceIndex, 0, static_cast<int> (switchNames.size()) - 1);
    return namedSwitches (switches, switchNames[static_cast<std::size_t> (which)]);
}

double bandMagnitudeDb (const ToneBand& band, double hz)
{
    if (! (band.hz > 0.0) || ! (band.q > 0.0))
        return 0.0;
    const auto gain = std::abs (band.secondGainDb) > 1e-6 ? band.secondGainDb : band.gainDb;
    const auto a = std::pow (10.0, gain / 40.0);
    const auto value = shelfOrBell (band.shape, hz / band.hz, a, band.q);
    // With gain 6 and tilt 0.5, the high shelf's 0 to 6 dB becomes -3 to 3 and crosses zero at
    // band.hz.
    return band.shape == 3 ? value - gain * band.tilt : value;
}

std::vector<float> toneCurve (const ToneKnobDescription& description)
{
    const std::vector<ToneBand>* bands = &description.bands;
    const std::vector<double>* sweep = nullptr;
    if (bands->empty())
    {
        if (description.steps.empty())
            return {};
        bands = &description.steps.back().bands;
        sweep = &description.steps.back().sweepDb;
    }

    std::array<double, 40> values {};
    if (! bands->empty())
    {
        for (int k = 0; k < 40; ++k)
            for (const auto& band : *bands)
                values[static_cast<std::size_t> (k)] += bandMagnitudeDb (band, frequencyOf (k));
    }
    else if (sweep != nullptr && sweep->size() >= 2)
    {
        const auto low = description.lowHz > 0.0 ? description.lowHz : 20.0;
        const auto high = description.highHz > low ? description.highHz : 20000.0;
        const auto last = static_cast<double> (sweep->size() - 1);
        for (int k = 0; k < 40; ++k)
        {
            // Frequencies outside the sweep hold its end values. With three readings from 100 Hz
            // to 10 kHz, 1 kHz gives position 1, the middle reading.
            const auto position = std::clamp (std::log (frequencyOf (k) / low) / std::log (high / low), 0.0, 1.0) * last;
            // At the top end position equals last; holding lower one below it keeps lower + 1
            // inside the sweep, and t becomes 1.
            const auto lower = std::min (static_cast<std::size_t> (position), sweep->size() - 2);
            const auto t = position - static_cast<double> (lower);
            values[static_cast<std::size_t> (k)] = (*sweep)[lower] + t * ((*sweep)[lower + 1] - (*sweep)[lower]);
        }
    }

    const auto [lowest, highest] = std::minmax_element (values.begin(), values.end());
    const auto range = *highest - *lowest;
    std::vector<float> curve (40, 0.5f);
    // Only the shape survives: a 3 dB rise and a 12 dB rise both fill 0 to 1. The threshold also
    // keeps a flat curve from dividing by zero.
    if (range >= 0.1)
        for (int k = 0; k < 40; ++k)
            curve[static_cast<std::size_t> (k)] = static_cast<float> ((values[static_cast<std::size_t> (k)] - *lowest) / range);
    return curve;
}

FaceLayout faceLayout (const ChannelFacePlaces& places, const FaceDevice& device, const std::vector<FaceSwitch>& assignment)
{
    FaceLayout layout;
    layout.knobLabelSize = places.knobLabelSize;

    const auto knobs = layoutRow (places.knobRow, device.knobNames.size());
    layout.knobScale = knobs.scale;
    for (std::size_t i = 0; i < knobs.centres.size(); ++i)
    {
        const auto centre = knobs.centres[i];
        const auto side = places.knobSize * knobs.scale;
        const auto labelWidth = knobs.scale * places.knobRow.pitch - 8.0f;
        KnobPlace place;
        place.knob = { centre.x - side / 2.0f, centre.y - side / 2.0f, side, side };
        place.label = { centre.x - labelWidth / 2.0f, places.knobLabelY + places.knobLabelDrop - 14.0f, labelWidth, 28.0f };
        place.name = device.knobNames[static_cast<int> (i)];
        place.index = static_cast<int> (i);
        place.paramId = device.knobParamIds[static_cast<int> (i)];
        if (i < device.knobCurves.size())
            place.curve = toneCurve (device.knobCurves[i]);
        layout.knobPlaces.push_back (std::move (place));
    }

    if (places.hasCabFilters)
    {
        const auto w = places.cabFilterWidth > 0.0f ? places.cabFilterWidth : places.keySize;
        const auto h = places.cabFilterHeight > 0.0f ? places.cabFilterHeight : places.keySize;
        const char* texts[] = { "HPF", "LPF" };
        for (int k = 0; k < 2; ++k)
        {
            const auto c = places.keys[static_cast<std::size_t> (k)];
            const juce::Rectangle<float> box { c.x - w / 2.0f, c.y - h / 2.0f, w, h };
            layout.switchPlaces.push_back ({ box, box, texts[k], true, true });
        }
    }
    // The filter keys, when present, take the first two places, so this is 2 with them and 0
    // without. It indexes switchPlaces and is not a slot number.
    layout.firstDeviceSwitch = static_cast<int> (layout.switchPlaces.size());

    const auto row = layoutRow (places.switchRow, static_cast<int> (assignment.size()));
    layout.switchScale = row.scale;
    const auto side = places.keySize * row.scale;
    for (std::size_t i = 0; i < row.centres.size(); ++i)
    {
        const auto c = row.centres[i];
        const auto& entry = assignment[i];
        const juce::Rectangle<float> box { c.x - side / 2.0f, c.y - side / 2.0f, side, side };
        auto label = box;
        if (! places.labelsOnButtons)
        {
            // A captioned key stays on the lower line, because its group's caption may take the
            // upper one.
            const auto upper = places.staggerLabels && (i % 2) == 1 && entry.caption.isEmpty();
            const auto line = upper ? places.upperTextY : places.lowerTextY;
            label = { c.x - places.switchLabelWidth / 2.0f, line - 10.0f, places.switchLabelWidth, 20.0f };
        }
        layout.switchPlaces.push_back ({ box, label, entry.label, ! entry.placeholder, places.labelsOnButtons });
    }

    // Walks runs of neighbours with the same parameter and caption, so a group gets one caption
    // over those of its keys that were placed. Three keys at pitch 60 and scale 1 give a width of
    // 120 + 60 = 180.
    for (std::size_t first = 0; first < row.centres.size();)
    {
        auto last = first;
        while (last + 1 < row.centres.size() && assignment[last + 1].param == assignment[first].param
               && assignment[last + 1].caption == assignment[first].caption)
            ++last;
        if (assignment[first].caption.isNotEmpty())
        {
            const auto x1 = row.centres[first].x, y1 = row.centres[first].y, x2 = row.centres[last].x;
            const auto width = row.scale * places.switchRow.pitch + (x2 - x1);
            const auto top = places.upperTextY > 0.0f && ! places.labelsOnButtons ? places.upperTextY - 10.0f
                                                                                  : y1 - side / 2.0f - 12.0f - 10.0f;
            layout.captions.push_back ({ { (x1 + x2) / 2.0f - width / 2.0f, top, width, 20.0f }, assignment[first].caption });
        }
        first = last + 1;
    }

    if (places.panelHeight > 0.0f && ! row.centres.empty())
    {
        const auto p = places.switchRow.pitch;
        const auto s = row.scale;
        const auto x = row.centres.front().x - s * (p / 2.0f + places.panelPadLeft);
        const auto right = row.centres.back().x + s * (p / 2.0f + places.panelPadRight);
        const auto height = places.panelHeight * s;
        layout.panel = { x, places.switchRow.y + places.switchRow.height / 2.0f - height / 2.0f, right - x, height };
    }
    return layout;
}
} // namespace meridian::face
