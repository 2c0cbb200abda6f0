#pragma once

#include "cabinets/synth/SectionTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cabir::synth
{
/** A point in the baffle plane, metres, origin at the baffle centre, y upwards. */
struct XY
{
    double x = 0.0;
    double y = 0.0;
};

/** One filter triple: Hz, Q and a gain (dB for equaliser keys, signed amplitude for modes). */
struct EqBand
{
    double hz = 0.0;
    double q = 0.0;
    double gain = 0.0;
};

/** One drawn break-up mode of a cone. */
struct ConeMode
{
    double hz = 0.0;
    double q = 0.0;
    double residue = 0.0;
    std::int32_t n = 0;   // radial order 0..6
    std::int32_t m = 0;   // angular order 0..3
    double angularPhase = 0.0;
    double radialPhase = 0.0;
    double asymmetry = 0.0;
};

/** Everything the synthesiser needs to draw one cabinet seen from one microphone.
    A plain value; lengths in metres, times in ms where the name says so. */
struct Cab
{
    std::vector<XY> driverXy;
    double effectiveRadiusM = 0.105;
    double coneDepthFraction = 0.25;
    double baffleWidthM = 0.6;
    double baffleHeightM = 0.6;
    bool ported = false;
    bool backOpen = false;
    double openBackLowpassHz = 150.0;
    double openBackLoss = 0.48;
    bool halfBack = false;
    double halfBackClosedFraction = 0.5;
    double halfBackQ = 1.2;
    bool openBackFullBelowStep = false;
    double backWallM = 0.0;
    double backWallReflection = 0.0;
    double openBackCavityShare = 1.0;
    double boxQ = 1.0;
    double openQ = 1.0;
    double echoGain = 0.0;
    double echoLowHz = 300.0;
    double echoHighHz = 3000.0;
    std::int32_t echoPaths = 3;
    double fsHz = 50.0;
    double qts = 0.4;
    double vasLitres = 30.0;
    double chamberLitres = 60.0;
    double chamberDrivers = 1.0;
    double chamberCount = 1.0;
    double fbHz = 45.0;
    double portLossQ = 8.0;
    bool portRear = false;
    bool hornAtMicGiven = false;
    double coneFixedMassFraction = 0.0;
    double coilCornerHz = 0.0;
    double proximityStrength = 1.0;
    double proximityCornerHz = 0.0;
    double micTopCornerHz = 0.0;
    double boxDepthM = 0.4;
    bool micFigure8 = false;
    double portX = 0.0;
    double portY = 0.0;
    double portAreaCm2 = 150.0;
    double portLeakLowpassHz = 700.0;
    double wooferLowpassHz = 5000.0;
    double wooferEnvelopeQ = 0.707;
    double coneDecoupleHz = 1200.0;
    double wooferLowpass2Hz = 0.0;
    double wooferLowpass2Q = 0.707;
    std::array<double, 4> capTop { 0.0, 8500.0, 11000.0, 0.707 };        // gain, fromHz, toHz, q
    std::array<double, 3> tailTop { 0.0, 4000.0, 12.0 };                 // gain, fromHz, decayMs
    std::array<double, 5> boxTail { 0.0, 0.0, 400.0, 2000.0, 12.0 };     // closed, open, lowHz, highHz, decayMs
    double coneDecoupleFloor = 0.0;
    double coneFloorJitterMs = 0.3;
    double coneFloorLowpassHz = 5000.0;
    std::vector<std::vector<ConeMode>> driverModes;
    std::vector<double> driverGains;
    std::vector<EqBand> bodyEq;
    std::vector<EqBand> cavityModes;
    std::vector<EqBand> panelModes;
    bool hasHorn = false;
    double hornX = 0.0;
    double hornY = 0.0;
    double hornCrossoverHz = 4000.0;
    double hornFilterQ = 0.707;
    double hornLevelDb = 0.0;
    double hornLowpassHz = 17000.0;
    double hornExtraDepthM = 0.04;
    std::vector<EqBand> hornResponseEq;
    double diffractionDb = -24.0;
    double diffractionLowpassHz = 4000.0;
    double micHighpassHz = 35.0;
    double micLowpassHz = 12000.0;
    double proximityShelfHz = 140.0;
    double proximityGainAt50mmDb = 2.5;
    double proximityMaxDb = 6.0;
    double micExtraLossDb = 4.0;
    double micOffAxisDb = 4.0;
    double micOffAxisHz = 8000.0;
    std::vector<EqBand> micPresenceEq;
    double micDistanceM = 0.05;
    double micX = 0.0;
    double micY = 0.0;
    double micAngleDeg = 0.0;
    double refMicDistanceM = 0.05;
    double refMicOffset = 0.0;
    double refMicTiltDeg = 0.0;
    double baffleStepDepthDb = 0.5;
    double floorGapM = 0.0;
    double floorReflection = 0.0;
    double roomWidthM = 0.0;
    double roomLengthM = 0.0;
    double roomHeightM = 0.0;
    double roomBackM = 1.0;
    double roomSideM = 0.0;
    double roomAbsorption = 0.3;
    double roomAbsorptionHigh = 0.3;
    double roomTail = 1.0;
    double lengthMs = 200.0;
    double tailFadeMs = 30.0;
    double arrivalOriginS = -1.0;
    double sampleRate = 48000.0;
};

/** Number list: items split at spaces, commas and slashes; empty items skipped. */
[[nodiscard]] std::vector<double> parseNumbers (const std::string& text);
[[nodiscard]] std::vector<XY> readPairs (const SectionMap& map, const std::string& key);
/** "lo..hi", or one number for both ends; ends are not sorted. */
[[nodiscard]] std::pair<double, double> readRange (const SectionMap& map, const std::string& key, double low, double high);
/** Hz/Q/gain triples; "none" is the empty list. */
[[nodiscard]] std::vector<EqBand> readTriples (const SectionMap& map, const std::string& key);

/** Reads a merged section map into a model, drawing the cone modes last. Never fails on content. */
[[nodiscard]] Cab readCab (const SectionMap& map);

struct DrawnModes
{
    std::vector<std::vector<ConeMode>> driverModes;
    std::vector<double> driverGains;
};

/** Seeded, bit-for-bit repeatable draw of every driver's modes and sensitivity. */
[[nodiscard]] DrawnModes drawConeModes (const SectionMap& map, std::size_t drivers);

/** Uniform number in [0, 1] from two raw 32-bit outputs, the first in the low half. */
[[nodiscard]] double uniformFromWords (std::uint32_t first, std::uint32_t second) noexcept;
} // namespace cabir::synth
