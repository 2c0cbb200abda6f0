/*
 * Turns a map of text settings into a filled Cab, including randomly drawn cone modes for its
 * drivers. Small parsers turn text into numbers, lists, ranges, pairs and triples, and supply
 * defaults for absent keys. readCab runs through the settings in an order that matters, because
 * some defaults are taken from fields set earlier. It ends by calling drawConeModes, which takes
 * its random values from one seeded stream, so equal settings give equal modes.
 */
#include "cabinets/synth/CabModel.h"

#include "dsp/math/DspMath.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace cabir::synth
{
namespace
{
    // The pointer refers into the map and lasts as long as that entry does. Null means the key is
    // absent, which callers tell apart from an empty value.
    const std::string* find (const SectionMap& map, const std::string& key)
    {
        const auto it = map.find (key);
        return it == map.end() ? nullptr : &it->second;
    }

    // The fallback covers an absent or empty value. Text that atof cannot read yields 0.0 instead,
    // and reading stops at the first unusable character, so "0.5,3" gives 0.5.
    double number (const SectionMap& map, const std::string& key, double fallback)
    {
        const auto* value = find (map, key);
        if (value == nullptr || value->empty())
            return fallback;
        return std::atof (value->c_str());
    }

    std::string word (const SectionMap& map, const std::string& key)
    {
        const auto* value = find (map, key);
        return value == nullptr ? std::string() : *value;
    }

    // The fallback replaces an absent key, not a short or empty list, so callers still have to
    // check the size.
    std::vector<double> listOrDefault (const SectionMap& map, const std::string& key, const char* fallback)
    {
        const auto* value = find (map, key);
        return parseNumbers (value == nullptr ? std::string (fallback) : *value);
    }

    // One next() uses up two generator words. The results therefore depend on how many calls came
    // before, not just on the seed.
    class Draws
    {
    public:
        explicit Draws (std::uint32_t seed) : generator (seed) {}

        double next()
        {
            // Two statements fix which word is drawn first; as arguments of one call, their order
            // would be unspecified.
            const auto a = static_cast<std::uint32_t> (generator());
            const auto b = static_cast<std::uint32_t> (generator());
            return uniformFromWords (a, b);
        }

    private:
        std::mt19937 generator;
    };
} // namespace

// The second word is the high half: 0 and 2147483648 give 0.5. Two words at their maximum round to
// exactly 1.0, so the upper end can be reached.
double uniformFromWords (std::uint32_t first, std::uint32_t second) noexcept
{
    return (static_cast<double> (second) * 4294967296.0 + static_cast<double> (first)) / 18446744073709551616.0;
}

// Runs of separators add no entries, so "0.6, 0.6/0.4" gives three numbers. An unreadable item
// becomes 0.0 and keeps its place in the list.
std::vector<double> parseNumbers (const std::string& text)
{
    std::vector<double> numbers;
    std::string item;
    // The added comma flushes the last item, which would otherwise stay in the buffer.
    const std::string padded = text + ",";
    for (const char c : padded)
    {
        if (c == ' ' || c == ',' || c == '/')
        {
            if (! item.empty())
                numbers.push_back (std::atof (item.c_str()));
            item.clear();
        }
        else
        {
            item.push_back (c);
        }
    }
    return numbers;
}

// A leftover odd number is dropped: "0,0,0.2" yields one pair.
std::vector<XY> readPairs (const SectionMap& map, const std::string& key)
{
    std::vector<XY> pairs;
    const auto* value = find (map, key);
    if (value == nullptr)
        return pairs;
    const auto numbers = parseNumbers (*value);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        pairs.push_back ({ numbers[i], numbers[i + 1] });
    return pairs;
}

// Reads "low..high". A single number becomes both ends, which turns a random spread into a fixed
// value. The ends are not sorted.
std::pair<double, double> readRange (const SectionMap& map, const std::string& key, double low, double high)
{
    const auto* value = find (map, key);
    if (value == nullptr)
        return { low, high };
    const auto dots = value->find ("..");
    if (dots == std::string::npos)
    {
        const double v = std::atof (value->c_str());
        return { v, v };
    }
    return { std::atof (value->substr (0, dots).c_str()), std::atof (value->substr (dots + 2).c_str()) };
}

// "none" gives the same empty list as an absent key, and an incomplete last triple is dropped.
std::vector<EqBand> readTriples (const SectionMap& map, const std::string& key)
{
    std::vector<EqBand> bands;
    const auto* value = find (map, key);
    if (value == nullptr || *value == "none")
        return bands;
    const auto numbers = parseNumbers (*value);
    for (std::size_t i = 0; i + 2 < numbers.size(); i += 3)
        bands.push_back ({ numbers[i], numbers[i + 1], numbers[i + 2] });
    return bands;
}

Cab readCab (const SectionMap& map)
{
    Cab cab;
    cab.driverXy = readPairs (map, "driver_xy");
    cab.effectiveRadiusM = number (map, "effective_radius_m", 0.105);
    cab.coneDepthFraction = number (map, "cone_depth_fraction_of_radius", 0.25);

    const auto baffle = listOrDefault (map, "baffle", "0.6,0.6,0.4");
    // A short list keeps the values it has: "0.8" sets the width and leaves height and depth at
    // 0.6 and 0.4.
    cab.baffleWidthM = baffle.size() >= 1 ? baffle[0] : 0.6;
    cab.baffleHeightM = baffle.size() >= 2 ? baffle[1] : 0.6;
    cab.boxDepthM = baffle.size() >= 3 ? baffle[2] : 0.4;

    const auto alignment = word (map, "alignment");
    // "half" counts as open-backed as well as half-backed. An unrecognised or absent word leaves
    // all three flags false.
    cab.ported = alignment == "ported";
    cab.backOpen = alignment == "open" || alignment == "half";
    cab.halfBack = alignment == "half";
    cab.openBackLowpassHz = number (map, "open_back_lowpass_hz", 150.0);
    cab.openBackLoss = number (map, "open_back_loss", 0.48);
    cab.halfBackClosedFraction = number (map, "half_back_closed_fraction", 0.5);
    cab.halfBackQ = number (map, "half_back_Q", 1.2);
    cab.openBackFullBelowStep = number (map, "open_back_full_below_step", 0.0) > 0.0;
    cab.backWallM = number (map, "back_wall_m", 0.0);
    cab.backWallReflection = number (map, "back_wall_reflection", 0.0);
    cab.openBackCavityShare = number (map, "open_back_cavity_share", 1.0);
    cab.boxQ = number (map, "box_q_factor", 1.0);
    cab.openQ = number (map, "open_q_factor", 1.0);

    if (const auto* echoText = find (map, "box_echo"))
    {
        const auto echo = parseNumbers (*echoText);
        // With fewer than three values the echo fields keep what Cab gave them.
        if (echo.size() >= 3)
        {
            cab.echoGain = echo[0];
            cab.echoLowHz = echo[1];
            cab.echoHighHz = echo[2];
            cab.echoPaths = 3;
            // Snaps the optional fourth value to 1, 3 or 7 paths: 1.5 gives 1, 5 gives 3 and 9
            // gives 7.
            if (echo.size() >= 4)
                cab.echoPaths = echo[3] >= 7.0 ? 7 : (echo[3] >= 2.0 ? 3 : 1);
        }
    }

    const auto ts = listOrDefault (map, "ts", "50,0.4,30");
    // All or nothing: a list with one or two numbers leaves Cab's initial values in place, not the
    // default text above.
    if (ts.size() >= 3)
    {
        cab.fsHz = ts[0];
        cab.qts = ts[1];
        cab.vasLitres = ts[2];
    }
    const auto chamber = listOrDefault (map, "chamber", "60,1,1");
    if (! chamber.empty())
    {
        cab.chamberLitres = chamber[0];
        cab.chamberDrivers = chamber.size() >= 2 ? chamber[1] : 1.0;
        cab.chamberCount = chamber.size() >= 3 ? chamber[2] : 1.0;
    }

    cab.fbHz = number (map, "fb_hz", 45.0);
    cab.portLossQ = number (map, "port_loss_Q", 8.0);
    cab.portRear = word (map, "port_face") == "rear";
    // Presence is recorded separately because number() hides whether a fallback was used. The horn
    // level below depends on it.
    cab.hornAtMicGiven = find (map, "horn_at_mic_db") != nullptr;
    cab.coneFixedMassFraction = number (map, "cone_fixed_mass_fraction", 0.0);
    cab.coilCornerHz = number (map, "coil_corner_hz", 0.0);
    cab.proximityStrength = number (map, "proximity_strength", 1.0);
    cab.proximityCornerHz = number (map, "proximity_corner_hz", 0.0);
    cab.micTopCornerHz = number (map, "mic_top_corner_hz", 0.0);
    cab.micFigure8 = word (map, "mic_pattern") == "figure8";

    const auto port = readPairs (map, "equivalent_port_xy");
    if (! port.empty())
    {
        cab.portX = port[0].x;
        cab.portY = port[0].y;
    }
    // Needs portRear to be set already. A rear port at the default area counts as 150 * 0.35 =
    // 52.5.
    cab.portAreaCm2 = number (map, "equivalent_port_area_cm2", 150.0) * (cab.portRear ? 0.35 : 1.0);
    cab.portLeakLowpassHz = number (map, "port_high_frequency_leakage_lowpass_hz", 700.0);
    cab.wooferLowpassHz = number (map, "woofer_lowpass_hz", 5000.0);
    cab.wooferEnvelopeQ = number (map, "woofer_envelope_Q", 0.707);
    // Without its own key, the decoupling frequency follows the low end of the breakup range that
    // drawConeModes also reads.
    cab.coneDecoupleHz = number (map, "cone_decouple_hz", readRange (map, "breakup_hz", 1200.0, 7000.0).first);

    if (const auto* second = find (map, "woofer_lowpass_second"))
    {
        const auto values = parseNumbers (*second);
        if (values.size() >= 2)
        {
            cab.wooferLowpass2Hz = values[0];
            cab.wooferLowpass2Q = values[1];
        }
    }
    if (const auto* cap = find (map, "cap_top"))
    {
        const auto values = parseNumbers (*cap);
        // The first value is in decibels and is stored as an amplitude factor: -6 becomes about
        // 0.501. The other three pass through unchanged.
        if (values.size() >= 4)
            cab.capTop = { std::pow (10.0, values[0] / 20.0), values[1], values[2], values[3] };
    }
    if (const auto* top = find (map, "top_tail"))
    {
        const auto values = parseNumbers (*top);
        if (values.size() >= 3)
            cab.tailTop = { std::pow (10.0, values[0] / 20.0), values[1], values[2] };
    }
    if (const auto* box = find (map, "box_tail"))
    {
        const auto values = parseNumbers (*box);
        // The stored order differs from the text: the first and fifth values, both in decibels,
        // come first as amplitudes, followed by the second to fourth.
        if (values.size() >= 5)
            cab.boxTail = { std::pow (10.0, values[0] / 20.0), std::pow (10.0, values[4] / 20.0), values[1], values[2], values[3] };
    }

    cab.coneDecoupleFloor = number (map, "cone_decouple_floor", 0.0);
    cab.coneFloorJitterMs = number (map, "cone_floor_jitter_ms", 0.3);
    const double floorLowpass = number (map, "cone_floor_lowpass_hz", 0.0);
    // Zero or less means "same as the woofer", so wooferLowpassHz has to be read before this.
    cab.coneFloorLowpassHz = floorLowpass > 0.0 ? floorLowpass : cab.wooferLowpassHz;

    cab.bodyEq = readTriples (map, "body_eq");
    // Appended to the same list, so code that walks bodyEq sees both sets, body bands first.
    for (const auto& band : readTriples (map, "top_eq"))
        cab.bodyEq.push_back (band);
    cab.cavityModes = readTriples (map, "cavity_modes");
    // Also reached when cavity_modes is "none", so that word does not suppress the per-chamber
    // list.
    if (cab.cavityModes.empty())
        cab.cavityModes = readTriples (map, "cavity_modes_per_chamber");
    cab.panelModes = readTriples (map, "panel_modes");

    const auto horn = readPairs (map, "horn_xy");
    const auto* hornWord = find (map, "horn");
    // A position is required; a missing "horn" word does not rule the horn out, but "absent" does.
    cab.hasHorn = (hornWord == nullptr || *hornWord != "absent") && ! horn.empty();
    if (cab.hasHorn)
    {
        cab.hornX = horn[0].x;
        cab.hornY = horn[0].y;
    }
    cab.hornCrossoverHz = number (map, "horn_crossover_hz", 4000.0);
    cab.hornFilterQ = number (map, "horn_filter_Q", 0.707);
    // A level given at the microphone replaces the sum of sensitivity and attenuator, which with
    // both defaults is 6 - 6 = 0 dB.
    cab.hornLevelDb = cab.hornAtMicGiven
                        ? number (map, "horn_at_mic_db", -10.0)
                        : number (map, "horn_sensitivity_relative_one_woofer_db", 6.0) + number (map, "horn_attenuator_db", -6.0);
    cab.hornLowpassHz = number (map, "horn_lowpass_hz", 17000.0);
    cab.hornExtraDepthM = number (map, "horn_extra_acoustic_depth_m", 0.04);
    cab.hornResponseEq = readTriples (map, "horn_response_eq");
    cab.diffractionDb = number (map, "diffraction_total_amplitude_db", -24.0);
    cab.diffractionLowpassHz = number (map, "diffraction_lowpass_hz", 4000.0);
    cab.micHighpassHz = number (map, "mic_highpass_hz", 35.0);
    cab.micLowpassHz = number (map, "mic_lowpass_hz", 12000.0);
    cab.proximityShelfHz = number (map, "proximity_shelf_hz", 140.0);
    cab.proximityGainAt50mmDb = number (map, "proximity_gain_at_50mm_db", 2.5);
    cab.proximityMaxDb = number (map, "proximity_max_db", 6.0);
    cab.micExtraLossDb = number (map, "mic_extra_loss_at_6k_45deg_db", 4.0);
    if (const auto* offAxis = find (map, "mic_off_axis"))
    {
        const auto values = parseNumbers (*offAxis);
        if (values.size() >= 2)
        {
            cab.micOffAxisDb = values[0];
            cab.micOffAxisHz = values[1];
        }
    }
    cab.micPresenceEq = readTriples (map, "mic_presence_eq");

    // The second key is a fallback for the first, and 0.05 applies when neither has a value.
    cab.micDistanceM = number (map, "mic_distance_m", number (map, "mic_distance_from_cap_plane_m", 0.05));
    cab.micX = number (map, "mic_radial_offset_fraction", 0.0);
    cab.micY = 0.0;
    cab.micAngleDeg = number (map, "mic_axis_tilt_deg", 0.0);
    // Copies of the microphone placement as loaded; they must follow the assignments above and do
    // not track later changes to those fields.
    cab.refMicDistanceM = cab.micDistanceM;
    cab.refMicOffset = cab.micX;
    cab.refMicTiltDeg = cab.micAngleDeg;

    cab.baffleStepDepthDb = number (map, "baffle_step_depth_db", 0.5);
    cab.floorGapM = number (map, "floor_gap_m", 0.0);
    cab.floorReflection = number (map, "floor_reflection", 0.0);
    cab.roomWidthM = number (map, "room_width_m", 0.0);
    cab.roomLengthM = number (map, "room_length_m", 0.0);
    cab.roomHeightM = number (map, "room_height_m", 0.0);
    cab.roomBackM = number (map, "room_back_m", 1.0);
    cab.roomSideM = number (map, "room_side_m", 0.0);
    cab.roomAbsorption = number (map, "room_absorption", 0.3);
    // Defaults to the absorption just read, which makes it equal at both ends unless the key says
    // otherwise.
    cab.roomAbsorptionHigh = number (map, "room_absorption_high", cab.roomAbsorption);
    cab.roomTail = number (map, "room_tail", 1.0);
    cab.lengthMs = number (map, "length_ms", 200.0);
    cab.tailFadeMs = number (map, "tail_fade_ms", 30.0);
    cab.arrivalOriginS = -1.0;
    cab.sampleRate = 48000.0;

    // One mode list and one gain come back per driver position, so without driver_xy both are
    // empty.
    auto drawn = drawConeModes (map, cab.driverXy.size());
    cab.driverModes = std::move (drawn.driverModes);
    cab.driverGains = std::move (drawn.driverGains);
    return cab;
}

// Builds one base set of modes, then a slightly detuned copy for each driver. The sequence of
// draws is part of the result: adding, removing or reordering one shifts the values that follow
// it.
DrawnModes drawConeModes (const SectionMap& map, std::size_t drivers)
{
    // Drops any fraction, then wraps modulo 2^32, so a seed of -1 becomes 4294967295.
    const auto seed = static_cast<std::uint32_t> (static_cast<std::int64_t> (number (map, "seed", 1.0)));
    const auto [breakLo, breakHi] = readRange (map, "breakup_hz", 1200.0, 7000.0);
    const auto [qLo, qHi] = readRange (map, "mode_Q", 3.0, 9.0);
    const auto [resLo, resHi] = readRange (map, "mode_residue_abs", 0.08, 0.4);
    const auto count = static_cast<long long> (number (map, "mode_count", 16.0));
    const double modeGain = number (map, "mode_gain", 1.0);
    const double jitter = number (map, "mode_spacing_jitter_fraction", 0.2);
    // The presence of this one key selects the level-based path; the "rest" key alone changes
    // nothing.
    const bool levelPath = find (map, "mode_level_rel_piston_db_first3") != nullptr;
    const auto first3 = readRange (map, "mode_level_rel_piston_db_first3", 4.0, 8.0);
    const auto rest = readRange (map, "mode_level_rel_piston_db_rest", -2.0, 4.0);
    const double axisymmetricShare = number (map, "mode_axisymmetric_share", 0.25);
    const double eps = number (map, "mode_asymmetry_eps", 0.0);
    const auto [fLo, fHi] = readRange (map, "driver_mode_frequency_spread_percent", -1.5, 1.5);
    const auto [rLo, rHi] = readRange (map, "driver_mode_residue_spread_db", -1.0, 1.0);
    const auto [sLo, sHi] = readRange (map, "driver_sensitivity_spread_db", -0.5, 0.5);

    Draws draws (seed);
    const double span = std::log (breakHi / breakLo);
    // Even spacing in log frequency. For 16 modes from 1200 to 7000 the step is about 0.1176, a
    // ratio near 1.125 between neighbours. The test also avoids dividing by zero for a single
    // mode.
    const double step = count >= 3 ? span / static_cast<double> (count - 1) : span;
    const double qRatio = qHi / qLo;
    const double residueSpan = resHi - resLo;
    constexpr double twoPi = meridian::dsp::dspmath::twoPi;

    std::vector<ConeMode> base;
    for (long long i = 0; i < count; ++i)
    {
        ConeMode mode;
        const double u1 = draws.next();
        // Jitter is a fraction of one step either way, so the first mode can fall below breakLo:
        // with the defaults, down to about 1172.
        mode.hz = breakLo * std::exp (((2.0 * u1 - 1.0) * jitter + static_cast<double> (i)) * step);
        const double u2 = draws.next();
        // Interpolates by ratio, not linearly: a draw of 0.5 between 3 and 9 gives about 5.2.
        mode.q = qLo * std::pow (qRatio, u2);
        const double u3 = draws.next();
        mode.residue = (resLo + u3 * residueSpan) * modeGain;
        if (draws.next() < 0.5)
            mode.residue = -mode.residue;
        // Truncation gives 0 to 6. The factor stays below 7 so that a draw of exactly 1.0 cannot
        // produce 7.
        mode.n = static_cast<std::int32_t> (draws.next() * 6.999);
        // Drawn here on both paths, though the level path ignores it, so the two phase draws keep
        // their place within the mode.
        const double u6 = draws.next();
        mode.angularPhase = draws.next() * twoPi;
        mode.radialPhase = draws.next() * meridian::dsp::dspmath::pi;
        if (! levelPath)
        {
            mode.m = static_cast<std::int32_t> (u6 * 3.999);
            mode.asymmetry = 0.0;
        }
        else
        {
            const auto& range = i < 3 ? first3 : rest;
            const double level = range.first + draws.next() * (range.second - range.first);
            // Replaces the residue drawn earlier. Adding 1 gives back the level ratio: 6 dB stores
            // about 0.995, 0 dB stores 0, and -2 dB stores about -0.206.
            mode.residue = std::pow (10.0, level / 20.0) - 1.0;
            // The draw is skipped when the level is not positive, so the number of draws per mode
            // varies with the level.
            if (level > 0.0 && draws.next() < 0.3)
                mode.residue = -mode.residue;
            if (axisymmetricShare > draws.next())
                mode.m = 0;
            else
                mode.m = 1 + static_cast<std::int32_t> (draws.next() * 2.999);
            // The draw is made even when eps is zero, so changing eps leaves the later values
            // alone.
            mode.asymmetry = draws.next() < 0.5 ? -eps : eps;
        }
        base.push_back (mode);
    }

    DrawnModes result;
    for (std::size_t d = 0; d < drivers; ++d)
    {
        // Starting from the base keeps one driver's spread from building on another's. Drivers are
        // drawn in turn, so adding one at the end leaves the earlier ones unchanged.
        auto copy = base;
        for (auto& mode : copy)
        {
            // The spread is in percent, hence the 0.01: a draw at 1.5 multiplies the frequency by
            // 1.015.
            mode.hz = mode.hz * (1.0 + (fLo + draws.next() * (fHi - fLo)) * 0.01);
            mode.residue = mode.residue * std::pow (10.0, (rLo + draws.next() * (rHi - rLo)) / 20.0);
        }
        result.driverModes.push_back (std::move (copy));
        // Drawn after all of this driver's modes, and converted from decibels to amplitude: 0.5 dB
        // gives about 1.059.
        result.driverGains.push_back (std::pow (10.0, (sLo + draws.next() * (sHi - sLo)) / 20.0));
    }
    return result;
}
} // namespace cabir::synth
