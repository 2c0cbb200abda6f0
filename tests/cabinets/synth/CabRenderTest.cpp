/*
 * Renders impulse responses at 48 kHz from merged cabinet sections and checks them against physics
 * and worked numbers. Most render tests build a model with guitarCab, change a few fields, render,
 * and compare energies in frequency bands, mostly as differences between two bands so that overall
 * loudness cancels. The later tests check the building blocks alone: room images, time shift,
 * arrival time, noise tails, microphone pattern and box response.
 */
#include "cabinets/synth/BinContext.h"
#include "cabinets/synth/CabRender.h"
#include "cabinets/synth/CabSynth.h"
#include "cabinets/synth/SectionMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace cabir::synth;

namespace
{
// The request fills the model through the section merge, and the microphone view is made from the
// same request, so that both describe one box. Tests may change the returned model before
// rendering.
Cab guitarCab (const std::string& box, int back = -1, double x = 0.0, double distance = 0.03, double angle = 0.0)
{
    cabir::State request;
    request.box = box;
    request.back = back;
    cabir::Mic mic { true, "sm57", x, 0.0, distance, angle };
    Cab cab;
    mergeCabSections (cab, guitarSections(), request, makeMicView (request, mic));
    return cab;
}

/** Energy of the response in [lowHz, highHz), dB. */
double bandDb (const std::vector<double>& ir, double lowHz, double highHz)
{
    // The transform length is the next power of two, with zeros after the response: 4800 samples
    // use 8192 points.
    std::size_t n = 1;
    while (n < ir.size())
        n <<= 1;
    std::vector<Complex> data (n);
    for (std::size_t i = 0; i < ir.size(); ++i)
        data[i] = ir[i];
    fftInPlace (data, false);
    // The tiny start value keeps the logarithm finite: a band that holds no bin comes out at -300
    // dB.
    double sum = 1e-30;
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        const double hz = static_cast<double> (k) * 48000.0 / static_cast<double> (n);
        if (hz >= lowHz && hz < highHz)
            sum += std::norm (data[k]);
    }
    return 10.0 * std::log10 (sum);
}

// Highs against mids of the same response, so a quieter render does not count as a duller one.
double tilt (const std::vector<double>& ir) { return bandDb (ir, 3000, 8000) - bandDb (ir, 300, 1000); }
} // namespace

TEST (CabRender, LengthsAndEmptyModels)
{
    // Without drivers the result is silence of full length, even with a room width set: 1000 ms
    // would be 48,000 samples, cut to the limit of 16,384.
    Cab empty;
    empty.roomWidthM = 4.0;
    empty.lengthMs = 1000.0;
    EXPECT_EQ (render (empty, 16384), std::vector<double> (16384, 0.0));

    auto cab = guitarCab ("1x12-open");
    // 100 ms at 48 kHz is 4800 samples, below the limit of 8192. The 1000 ms set further down run
    // into that limit.
    cab.lengthMs = 100.0;
    cab.tailFadeMs = 15.0;
    const auto ir = render (cab, 8192);
    ASSERT_EQ (ir.size(), 4800u);
    for (const double v : ir)
        ASSERT_TRUE (std::isfinite (v));
    cab.lengthMs = 1000.0;
    EXPECT_EQ (render (cab, 8192).size(), 8192u);
}

TEST (CabRender, BitIdenticalForAnyWorkerCount)
{
    auto cab = guitarCab ("4x12-closed", -1, 0.4, 0.03, 15.0);
    // The room is switched on so that its reflections are part of the work shared out among the
    // workers.
    cab.roomWidthM = 4.0;
    cab.roomLengthM = 5.0;
    cab.roomHeightM = 2.7;
    const auto one = render (cab, 8192, 0, 1);
    const auto four = render (cab, 8192, 0, 4);
    const auto three = render (cab, 8192, 0, 3);
    ASSERT_EQ (one.size(), four.size());
    // Comparing bytes is stricter than comparing values, as it tells 0.0 from -0.0. Floating-point
    // sums depend on their order, so the order of adding must not follow the number of workers.
    EXPECT_EQ (0, std::memcmp (one.data(), four.data(), one.size() * sizeof (double)));
    EXPECT_EQ (0, std::memcmp (one.data(), three.data(), one.size() * sizeof (double)));
}

TEST (CabRender, OpenBackLosesLowEnd)
{
    const auto closed = render (guitarCab ("2x12-open", 0), 16384);
    const auto open = render (guitarCab ("2x12-open", 2), 16384);
    // Low end relative to the mids of the same render; the open back has to lose at least 3 dB
    // more of it than the closed one.
    const double closedLow = bandDb (closed, 60, 160) - bandDb (closed, 800, 2000);
    const double openLow = bandDb (open, 60, 160) - bandDb (open, 800, 2000);
    EXPECT_LT (openLow, closedLow - 3.0);
}

TEST (CabRender, OffAxisAndOffCapDullTheHighs)
{
    const auto cap = render (guitarCab ("4x12-closed", -1, 0.0, 0.03, 0.0), 16384);
    const auto tilted = render (guitarCab ("4x12-closed", -1, 0.0, 0.03, 45.0), 16384);
    const auto edge = render (guitarCab ("4x12-closed", -1, 0.9, 0.03, 0.0), 16384);
    EXPECT_LT (tilt (tilted), tilt (cap) - 1.0);
    EXPECT_LT (tilt (edge), tilt (cap) - 1.0);
}

TEST (CabRender, PortResonatesNearItsTuning)
{
    cabir::State request;
    request.box = "1x15-classic";   // tuned to 40 Hz in the bass text
    Cab cab;
    mergeCabSections (cab, bassSections(), request, makeMicView (request, request.micA));
    // The steps below read the port position and tuning, so the test stops here if the box has no
    // port.
    ASSERT_TRUE (cab.ported);
    // Microphone in front of the port mouth: the low end peaks at the tuning.
    cab.micX = (cab.portX - cab.driverXy[0].x) / cab.effectiveRadiusM;
    // Microphone offsets count effective cone radii from the first driver, so the distance in
    // metres is divided by the radius.
    cab.micY = (cab.portY - cab.driverXy[0].y) / cab.effectiveRadiusM;
    cab.micDistanceM = 0.03;
    const auto ir = render (cab, 16384);
    double bestHz = 0.0, best = -1e9;
    // Bands grow by 2 % per step. Near 20 Hz a band is 0.4 Hz wide while bins lie at least 2.9 Hz
    // apart, so many bands hold no bin; their -300 dB never beats a band that has signal.
    for (double hz = 20.0; hz < 200.0; hz *= 1.02)
    {
        const double level = bandDb (ir, hz, hz * 1.02);
        if (level > best)
        {
            best = level;
            bestHz = hz;
        }
    }
    EXPECT_NEAR (bestHz, cab.fbHz, 0.25 * cab.fbHz);
}

TEST (CabRender, RoomImagesArriveAtTheirGeometricDelays)
{
    // The source at z = 0 is mirrored at the low wall z = -3, giving 2 * -3 - 0 = -6, and the
    // mirrored source faces the other way.
    const Vec3 low { -2.0, -1.0, -3.0 }, high { 2.0, 1.7, 2.0 };
    const auto images = roomImages (low, high, { 0.5, 0.2, 0.0 }, 1.0);
    ASSERT_EQ (images.size(), 23u);
    EXPECT_DOUBLE_EQ (images.front().x, 0.5);   // first candidate set: x direct, y direct, z low wall
    EXPECT_DOUBLE_EQ (images.front().z, -6.0);
    EXPECT_EQ (images.front().facing, -1.0);

    // A room adds reflections: the extra response starts at the nearest image's path length.
    auto cab = guitarCab ("1x12-open", 0, 0.0, 0.5, 0.0);
    // The other reflections and tails are set to 0 before the dry render, so that the difference
    // between the two renders is the room alone.
    cab.backWallM = 0.0;
    cab.tailTop[0] = 0.0;
    cab.boxTail[0] = 0.0;
    cab.floorReflection = 0.0;
    const auto dry = render (cab, 16384);
    cab.roomWidthM = 6.0;
    cab.roomLengthM = 8.0;
    cab.roomHeightM = 3.0;
    cab.roomBackM = 2.0;
    // Without the diffuse tail the room adds just its discrete images, whose delays can be worked
    // out.
    cab.roomTail = 0.0;
    const auto wet = render (cab, 16384);

    // The nearest image that the floor does not silence sets the first extra arrival.
    const double floorY = -cab.baffleHeightM / 2.0;
    // The same box in model coordinates: 6 m wide around x = 0, floor at the lower edge of the
    // baffle, one wall 2 m behind the rear of the cabinet and the opposite one 8 m further on.
    const Vec3 roomLow { -3.0, floorY, -cab.boxDepthM - 2.0 }, roomHigh { 3.0, floorY + 3.0, -cab.boxDepthM - 2.0 + 8.0 };
    const Vec3 mic { cab.driverXy[0].x, cab.driverXy[0].y, 0.5 };
    double nearest = 1e9;
    for (const auto& image : roomImages (roomLow, roomHigh, { cab.driverXy[0].x, cab.driverXy[0].y, 0.0 }, 1.0))
        if (image.floorCount == 0)
            nearest = std::min (nearest, std::sqrt ((image.x - mic.x) * (image.x - mic.x) + (image.y - mic.y) * (image.y - mic.y)
                                                    + (image.z - mic.z) * (image.z - mic.z)));
    // Time 0 of a render is the earliest direct arrival, so that is taken off the travel time
    // before converting to samples. One sample is about 7 mm of path.
    const double expected = (nearest / 343.0 - earliestArrival (cab)) * 48000.0;

    std::size_t first = 0;
    double peak = 0.0;
    for (std::size_t i = 0; i < dry.size(); ++i)
        peak = std::max (peak, std::abs (wet[i] - dry[i]));
    // With a peak of 0 the strict comparison below would never be met and the index would stay 0.
    ASSERT_GT (peak, 0.0);
    // The first sample above 3 % of the largest difference counts as the arrival, so faint ripple
    // ahead of the onset is passed over. Both renders have the same length setting and limit, so
    // one index serves both.
    for (std::size_t i = 0; i < dry.size(); ++i)
        if (std::abs (wet[i] - dry[i]) > 0.03 * peak)
        {
            first = i;
            break;
        }
    EXPECT_NEAR (static_cast<double> (first), expected, 30.0) << nearest;   // within 0.6 ms, the band-limited onset
}

TEST (CabRender, ShiftAndBandLevel)
{
    std::vector<double> impulse (64, 0.0);
    impulse[10] = 1.0;
    // A shift of one sample period moves the 1 from index 10 to 11. A shift as small as 1e-13 s
    // must return the input unchanged.
    const auto moved = shiftBySeconds (impulse, 1.0 / 48000.0);
    EXPECT_NEAR (moved[11], 1.0, 1e-12);
    EXPECT_NEAR (moved[10], 0.0, 1e-12);
    EXPECT_EQ (shiftBySeconds (impulse, 1e-13), impulse);
    EXPECT_TRUE (shiftBySeconds ({}, 0.01).empty());

    // A single 1 has magnitude 1 in each bin, so the level is the root of the number of bins. From
    // 500 to 2000 Hz these are bins 85 to 341, both included: 257, with a root of 16.03.
    std::vector<double> unit (1, 1.0);
    const std::size_t n = 8192;
    const double bins = std::floor (n * 2000.0 / 48000.0) - std::floor (n * 500.0 / 48000.0) + 1.0;
    EXPECT_NEAR (bandLevel (n, unit), std::sqrt (bins), 1e-9);
}

TEST (CabRender, EarliestArrivalAndNoiseTails)
{
    auto cab = guitarCab ("1x12-open", -1, 0.0, 0.03);
    EXPECT_GT (earliestArrival (cab), 0.03 / 343.0);
    EXPECT_LT (earliestArrival (cab), 0.08 / 343.0);
    EXPECT_EQ (earliestArrival (Cab {}), 0.0);

    // The noise repeats exactly for equal input, and changes with the third argument as well as
    // with the number of drivers.
    const auto a = noiseTail (cab, 1024, 0, 12.0);
    EXPECT_EQ (a, noiseTail (cab, 1024, 0, 12.0));
    EXPECT_NE (a, noiseTail (cab, 1024, 0x9e3779b9u, 12.0));
    auto more = cab;
    more.driverXy.push_back ({ 0.1, 0.1 });
    EXPECT_NE (a, noiseTail (more, 1024, 0, 12.0));
    EXPECT_TRUE (noiseTail (cab, 0, 0, 12.0).empty());
}

TEST (MicResponse, PatternEdges)
{
    Cab cab;
    cab.proximityStrength = 0.0;
    cab.micOffAxisHz = 8000.0;
    cab.micOffAxisDb = 4.0;
    // The microphone looks along -z. The three coordinates passed to micResponse run from the
    // microphone to the source, so (0, 0, -0.1) is straight ahead and (0, 0, 0.1) straight behind.
    const MicPose mic { { 0, 0, 0.1 }, { 0, 0, -1 } };
    EXPECT_NEAR (std::abs (micResponse (cab, mic, 0, 0, -0.1, 2000) - Complex (1.0, 0.0)), 0.0, 1e-12);
    const double side = std::abs (micResponse (cab, mic, 0.1, 0, 0, 4000));
    // Dividing by 0.5 removes the sideways factor of a cardioid, (1 + cos 90°) / 2. What remains
    // is the extra off-axis loss, 4 * 2 / 3 = 2.67 dB at 4000 Hz.
    EXPECT_NEAR (20.0 * std::log10 (side / 0.5), -4.0 * 2.0 / 3.0, 1e-6);
    EXPECT_NEAR (std::abs (micResponse (cab, mic, 0, 0, 0.1, 500)), 0.0, 1e-12);
    // The figure-of-eight pattern follows the cosine of the angle: full level ahead, nothing from
    // the side.
    cab.micFigure8 = true;
    EXPECT_NEAR (std::abs (micResponse (cab, mic, 0, 0, -0.1, 2000)), 1.0, 1e-12);
    EXPECT_NEAR (std::abs (micResponse (cab, mic, 0.1, 0, 0, 2000)), 0.0, 1e-12);
}

TEST (BoxFactors, AlignmentWorkedExamples)
{
    // Four drivers of 60 litres each against a chamber of 120 litres give the ratio 60 * 4 / 120 =
    // 2, and both frequency and Q rise by the root of 1 + 2.
    Cab sealed;
    sealed.fsHz = 85.0;
    sealed.qts = 0.9;
    sealed.vasLitres = 60.0;
    sealed.chamberLitres = 120.0;
    sealed.chamberDrivers = 4.0;
    sealed.boxQ = 0.65;
    // alpha = 2: a second-order high-pass at 85 * sqrt 3 = 147.2 Hz with Q 0.9 * sqrt 3 * 0.65 = 1.013.
    const double corner = 85.0 * std::sqrt (3.0);
    // At its corner frequency a second-order high-pass has a magnitude equal to its Q, so one
    // point checks both numbers.
    EXPECT_NEAR (std::abs (boxFactors (sealed, corner).cone), 0.9 * std::sqrt (3.0) * 0.65, 1e-9);
    EXPECT_EQ (boxFactors (sealed, corner).port, Complex (0.0, 0.0));

    auto vented = sealed;
    vented.ported = true;
    vented.fbHz = 55.0;
    vented.portLossQ = 7.0;
    // The two shares add up to the fourth-order vented response: 1 far above, 24 dB per octave far below.
    const auto total = [&] (double hz) { return std::abs (boxFactors (vented, hz).cone + boxFactors (vented, hz).port); };
    EXPECT_NEAR (total (2000.0), 1.0, 0.01);
    EXPECT_NEAR (total (4.0) / total (2.0), 16.0, 0.5);
    EXPECT_LT (std::abs (boxFactors (vented, 55.0).cone), std::abs (boxFactors (vented, 55.0).port));

    auto open = sealed;
    open.backOpen = true;
    open.openBackLoss = 2.0;
    open.baffleWidthM = 0.5;
    open.baffleHeightM = 0.5;
    open.boxDepthM = 0.3;
    // The path from cone to rear opening is 0.6 * 0.282 + 0.3 = 0.469 m, and a quarter wave of
    // that length lies at 343 / (4 * 0.469) = 183 Hz.
    const double length = 0.6 * std::sqrt (0.25 / std::numbers::pi) + 0.3;
    const double quarterWaveHz = (std::numbers::pi / 2.0) / length * 343.0 / (2.0 * std::numbers::pi);
    // At the quarter wave the magnitude comes to 1 / sinh(loss): 1 / sinh(2) = 0.2757, and 1 /
    // sinh(0.48) = 2.005 below, where a low loss lets the cavity resonate.
    EXPECT_NEAR (std::abs (boxFactors (open, quarterWaveHz).back), 0.2757, 1e-4);
    open.openBackLoss = 0.48;
    EXPECT_NEAR (std::abs (boxFactors (open, quarterWaveHz).back), 2.005, 1e-3);
}
