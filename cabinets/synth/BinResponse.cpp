/*
 * Computes the complex response of a cabinet at one frequency by adding up everything that reaches
 * the microphone. Factors shared by the drivers (box, body, baffle step, coil) multiply a sum over
 * cone points, and the port, open back, horn and baffle edges are added as separate paths with
 * their own delay. The noise tails are then scaled by the level reached so far, so they must
 * follow the direct terms, and the microphone's own filters come last because they act on the
 * whole sum. The driver loop also leaves behind values that the rear and diffuse room terms read
 * later.
 */
#include "cabinets/synth/BinContext.h"

#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>

namespace cabir::synth
{
namespace
{
    constexpr double soundSpeed = 343.0;
    constexpr double pi = meridian::dsp::dspmath::pi;
    const Complex j (0.0, 1.0);

    // Second-order low-pass: 1 far below fc, and of magnitude q exactly at fc, so q = 0.707 is 3
    // dB down there. Both fc and q must be nonzero.
    Complex lp2 (double hz, double fc, double q)
    {
        const double x = hz / fc;
        return 1.0 / Complex (1.0 - x * x, x / q);
    }

    // Shares the denominator of lp2; the numerator is the square of jx, so the result falls to 0
    // at low frequency and tends to 1 far above fc.
    Complex hp2 (double hz, double fc, double q)
    {
        const double x = hz / fc;
        return -(x * x) / Complex (1.0 - x * x, x / q);
    }

    Complex lp1 (double hz, double fc) { return 1.0 / Complex (1.0, hz / fc); }

    // Band-pass that is exactly 1 at f0, where numerator and denominator are both j/q. A mode's
    // gain is therefore what it adds at its peak.
    Complex resonance (double hz, double f0, double q)
    {
        const double x = hz / f0;
        return Complex (0.0, x / q) / Complex (1.0 - x * x, x / q);
    }

    double length (double x, double y, double z) { return std::sqrt (x * x + y * y + z * z); }

    // The circular piston pattern 2 J1(x) / x. It tends to 1 at x = 0, where the formula itself
    // would be 0/0.
    double pistonDirectivity (double x)
    {
        if (std::abs (x) < 1e-6)
            return 1.0;
        return 2.0 * std::cyl_bessel_j (1.0, std::abs (x)) / std::abs (x);
    }

    struct Frame
    {
        double hz = 0.0;
        double omega = 0.0;
        double kappa = 0.0;
    };

    // Phase of a path of r metres, with time zero moved to t0. A path 0.343 m longer arrives 1 ms
    // later, which is one full turn at 1 kHz.
    Complex arrival (const Frame& frame, double r, double t0)
    {
        return std::exp (Complex (0.0, -frame.omega * (r / soundSpeed - t0)));
    }
} // namespace

// One of three alignments sets the cone's share: fully open back, ported, or closed, which also
// covers a half-open back without a port. An open or half-open back then adds the loading of the
// air column behind the cone.
BoxFactors boxFactors (const Cab& cab, double hz)
{
    const Frame frame { hz, 2.0 * pi * hz, 2.0 * pi * hz / soundSpeed };
    BoxFactors box;
    const double sd = pi * cab.effectiveRadiusM * cab.effectiveRadiusM;
    const double area = cab.baffleWidthM * cab.baffleHeightM;
    const double drivers = static_cast<double> (std::max<std::size_t> (1, cab.driverXy.size()));
    const double omegaS = 2.0 * pi * cab.fsHz;
    const double compliance = cab.chamberDrivers * cab.vasLitres / cab.chamberLitres;
    const Complex s (0.0, frame.omega);

    if (cab.backOpen && ! cab.halfBack)
    {
        box.cone = hp2 (frame.hz, cab.fsHz, cab.qts * cab.openQ);
    }
    else if (cab.ported)
    {
        // Fourth-order vented box. At the tuning frequency s2 and wb * wb cancel in the cone's
        // numerator, leaving only the leakage term, so the cone nearly stops and the port carries
        // the output. Cone and port add up to s2 * s2 / d, a plain fourth-order high-pass, which
        // is why the port has a minus sign.
        const double h = cab.fbHz / cab.fsHz;
        const double ql = cab.portLossQ, qt = cab.qts;
        const double wb = 2.0 * pi * cab.fbHz;
        const double w0 = 2.0 * pi * std::sqrt (cab.fsHz * cab.fbHz);
        const double a1 = (ql + h * qt) / (std::sqrt (h) * ql * qt);
        const double a2 = (h + (compliance + 1.0 + h * h) * ql * qt) / (h * ql * qt);
        const double a3 = (h * ql + qt) / (std::sqrt (h) * ql * qt);
        const Complex s2 = s * s;
        const Complex d = s2 * s2 + a1 * w0 * s2 * s + a2 * w0 * w0 * s2 + a3 * w0 * w0 * w0 * s + w0 * w0 * w0 * w0;
        box.cone = s2 * (s2 + s * wb / ql + wb * wb) / d;
        box.port = -s2 * (wb * wb + s * wb / ql) / d;
    }
    else
    {
        // The air spring raises resonance and Q by the same root: a = 3 doubles both. A half-open
        // back keeps only the closed fraction of that spring.
        const double a = compliance * (cab.halfBack ? cab.halfBackClosedFraction : 1.0);
        const double root = std::sqrt (1.0 + a);
        box.cone = hp2 (frame.hz, cab.fsHz * root, cab.qts * root * cab.boxQ);
    }

    if (cab.backOpen)
    {
        // Treats the open box as a lossy duct whose length is the depth plus an end correction of
        // 0.6 times the radius of a circle with the baffle's area. A nonzero loss keeps cosh away
        // from zero where kl reaches a quarter wave.
        const double kl = frame.kappa * (0.6 * std::sqrt (area / pi) + cab.boxDepthM);
        const Complex gamma (cab.openBackLoss, kl);
        // Rebuilds the driver's mechanical impedance from its parameters: the volume in litres
        // gives the compliance, the mass is chosen to resonate with it at fsHz, and the resistance
        // gives a Q of qts.
        const double cms = (cab.vasLitres / 1000.0) / (141178.8 * sd * sd);
        const double mms = 1.0 / (omegaS * omegaS * cms);
        const double rms = omegaS * mms / cab.qts;
        const Complex zm (rms, frame.omega * mms - 1.0 / (frame.omega * cms));
        const double zc = 411.6 * drivers / area;
        const Complex load = zm / (zm + sd * sd * zc * std::tanh (gamma));
        // Blends between no duct loading at a closed fraction of 1 and the full load at 0.
        box.cone *= cab.halfBack ? 1.0 + (load - 1.0) * (1.0 - cab.halfBackClosedFraction) : load;
        box.back = 1.0 / std::cosh (gamma);
    }
    return box;
}

namespace
{
    // Starts at 1 and adds the resonances in parallel, so a cabinet without modes stays neutral.
    // The body filters and the echo loop then multiply the whole sum.
    Complex bodyFactor (const BinContext& context, const Frame& frame)
    {
        const Cab& cab = *context.cab;
        const bool open = cab.backOpen && ! cab.halfBack;
        const bool half = cab.backOpen && cab.halfBack;
        const double hbf = cab.halfBackClosedFraction;
        Complex u (1.0, 0.0);

        for (const auto& mode : cab.cavityModes)
        {
            double gain = mode.gain;
            if (cab.backOpen)
            {
                // A mode counts as the depth mode when it lies within 8 percent of the half-wave
                // frequency of the depth. A depth of 0.25 m gives 686 Hz, so a mode at 700 Hz
                // qualifies. It needs a closed back: an open one drops it and a half-open one
                // scales it.
                const bool depthMode = std::abs (soundSpeed / (2.0 * cab.boxDepthM) - mode.hz) < 0.08 * mode.hz;
                if (depthMode)
                {
                    if (open)
                        continue;
                    gain = mode.gain * hbf;
                }
                else
                {
                    // For a half-open back the factor runs linearly from the open share to 1. With
                    // a closed fraction of 0.5 and a share of 0.4 it is 1 - 0.5 * 0.6 = 0.7.
                    gain = open ? mode.gain * cab.openBackCavityShare
                                : mode.gain * (1.0 - (1.0 - hbf) * (1.0 - cab.openBackCavityShare));
                }
            }
            u += gain * resonance (frame.hz, mode.hz, mode.q);
        }
        for (const auto& mode : cab.panelModes)
            u += mode.gain * resonance (frame.hz, mode.hz, mode.q);
        u *= evaluate (context.bodyEq, frame.hz, cab.sampleRate);

        const double g = cab.echoGain * (open ? 0.0 : (half ? hbf : 1.0));
        if (g != 0.0)
        {
            const double wb = cab.baffleWidthM, hb = cab.baffleHeightM, db = cab.boxDepthM;
            std::vector<double> paths;
            // One path is the depth alone, seven add the face and space diagonals, and any other
            // count falls back to the three box dimensions.
            if (cab.echoPaths == 1)
                paths = { db };
            else if (cab.echoPaths == 7)
                paths = { db, wb, hb, std::sqrt (db * db + wb * wb), std::sqrt (db * db + hb * hb), std::sqrt (wb * wb + hb * hb),
                          std::sqrt (db * db + wb * wb + hb * hb) };
            else
                paths = { db, wb, hb };
            Complex a (0.0, 0.0);
            // Each echo travels its path there and back, hence the factor 2. Dividing by the count
            // afterwards keeps the average at magnitude 1 or less, so the loop gain does not grow
            // with the number of paths.
            for (const double p : paths)
                a += std::exp (Complex (0.0, -frame.omega * 2.0 * p / soundSpeed));
            a /= static_cast<double> (paths.size());
            const Complex band = hp2 (frame.hz, cab.echoLowHz, 0.707) * lp2 (frame.hz, cab.echoHighHz, 0.707);
            // With a single path only the band's magnitude is used, so the filter adds no phase to
            // the round-trip delay.
            const Complex b = paths.size() == 1 ? g * std::abs (band) * a : g * band * a;
            // Closed form of the endless echo series 1 + b + b * b and so on, which converges
            // while b stays below 1 in magnitude.
            u /= (1.0 - b);
        }
        return u;
    }

    double floorFactor (const Cab& cab, int path) { return path == 0 ? 1.0 : cab.floorReflection; }
    // Path 0 is direct; the other mirrors the height in the floor. With the floor at -0.5, a
    // source at 0.1 has its image at -1.1.
    double pathY (const BinContext& context, double y, int path) { return path == 0 ? y : 2.0 * context.floorY - y; }

    /** A point source radiated over the direct path and, when there is one, the floor image. */
    Complex pointPaths (const BinContext& context, const Frame& frame, double x, double y, double z)
    {
        const Cab& cab = *context.cab;
        const Vec3& p = context.mic.position;
        Complex sum (0.0, 0.0);
        for (int path = 0; path < context.pathCount; ++path)
        {
            const double dx = x - p.x, dy = pathY (context, y, path) - p.y, dz = z - p.z;
            const double r = length (dx, dy, dz);
            sum += floorFactor (cab, path) * micResponse (cab, context.mic, dx, dy, dz, frame.hz) * arrival (frame, r, context.t0) / r;
        }
        return sum;
    }

    struct DriverSums
    {
        Complex direct;
        Complex farField;
        double pistonK = 0.0;
    };

    // Sums one driver over its cone points. The first pass finds how much of the cone still
    // follows the coil, which the second needs before it can scale any point. The scratch vector
    // belongs to the caller, so its storage is reused from driver to driver.
    DriverSums driverSum (const BinContext& context, const Frame& frame, std::size_t driver, const Complex& woofer, const Complex& cap,
                          bool hasCap, std::vector<Complex>& modeScratch)
    {
        const Cab& cab = *context.cab;
        const auto& points = context.cones[driver];
        modeScratch.clear();
        if (driver < cab.driverModes.size())
            for (const auto& mode : cab.driverModes[driver])
                modeScratch.push_back (mode.residue * resonance (frame.hz, mode.hz, mode.q));

        double total = 0.0, weights = 0.0;
        for (const auto& point : points)
        {
            const double ratio = point.r * frame.hz / cab.coneDecoupleHz;
            // The outer cone lets go first: at coneDecoupleHz a rim point keeps half its weight
            // while the centre keeps all of it.
            total += point.weight / (1.0 + ratio * ratio);
            weights += point.weight;
        }
        // The drive of the part of the cone that still follows the coil. The piston and its modes
        // take the envelope's roll-off (cd); the decoupled cone's break-up only its own low-pass.
        const double coupled = (1.0 - cab.coneFixedMassFraction) * total / weights + cab.coneFixedMassFraction;
        // With a fraction of 0, coupled equals total / weights and both forms mean the same drive.
        // A positive fraction keeps coupled from falling below it, which limits how far the drive
        // can rise at high frequency.
        const bool fixedMass = cab.coneFixedMassFraction > 0.0;
        const double drive = fixedMass ? 1.0 / coupled : weights / total;
        const Complex cd = fixedMass ? woofer / coupled : woofer * weights / total;
        const double floorRoll = cab.coneDecoupleFloor / (1.0 + (frame.hz / cab.coneFloorLowpassHz) * (frame.hz / cab.coneFloorLowpassHz));

        DriverSums sums;
        for (std::size_t m = 0; m < points.size(); ++m)
        {
            const auto& point = points[m];
            const double ratio = point.r * frame.hz / cab.coneDecoupleHz;
            const double xm = ratio * ratio;
            Complex a (1.0 / (1.0 + xm), 0.0);
            // The scratch holds one entry per driver mode in model order, so modeShapes must use
            // that same order for k and the cone point order for m.
            for (std::size_t k = 0; k < modeScratch.size(); ++k)
                a += context.modeShapes[driver][k][m] * modeScratch[k];
            Complex v = a * cd;
            // The share xm / (1 + xm) is exactly what the coupled part lost at this point. Its
            // separate delay per point keeps the break-up from adding in step across the cone.
            if (cab.coneDecoupleFloor > 0.0)
                v += (xm / (1.0 + xm)) * floorRoll * drive * std::exp (Complex (0.0, -frame.omega * context.jitterS[driver][m]));
            sums.direct += v * point.weight * pointPaths (context, frame, point.x, point.y, point.z);
            // Feeds only the room terms, so it is skipped without a room. It carries depth phase
            // but no distance or microphone, since roomImageSum applies those for each image.
            if (context.cab->roomWidthM > 0.0)
                sums.farField += v * point.weight * std::exp (Complex (0.0, frame.kappa * point.z));
        }
        if (hasCap)
        {
            const auto& centre = cab.driverXy[driver];
            sums.direct += cap * pointPaths (context, frame, centre.x, centre.y, -cab.coneDepthFraction * cab.effectiveRadiusM);
        }
        // The radiating radius shrinks with the coupled area: when a quarter of the weight remains
        // coupled, it is halved.
        sums.pistonK = frame.kappa * cab.effectiveRadiusM * std::sqrt (total / weights);
        return sums;
    }

    Complex portTerm (const BinContext& context, const Frame& frame, const BoxFactors& box, const Complex& coil)
    {
        const Cab& cab = *context.cab;
        const Vec3& p = context.mic.position;
        const double sd = pi * cab.effectiveRadiusM * cab.effectiveRadiusM;
        const Complex leak = lp2 (frame.hz, cab.portLeakLowpassHz, 0.707);
        Complex sum (0.0, 0.0);
        for (int path = 0; path < context.pathCount; ++path)
        {
            const double phi = floorFactor (cab, path);
            const double dx = cab.portX - p.x, dy = pathY (context, cab.portY, path) - p.y, dz = -p.z;
            const double r = length (dx, dy, dz);
            const Complex mic = micResponse (cab, context.mic, dx, dy, dz, frame.hz);
            // Two level models: one refers the port's volume flow to the cone's sum at the
            // microphone, the other takes the ratio of port area to cone area, with square
            // centimetres turned into square metres. Both include apexDistance themselves.
            if (cab.coneFixedMassFraction > 0.0)
            {
                // A rear port keeps its straight-line direction, but its sound travels half the
                // width and the depth further, which lengthens both delay and spreading.
                const double detour = cab.portRear ? cab.baffleWidthM / 2.0 + cab.boxDepthM : 0.0;
                const double share = cab.portRear ? 0.35 : 1.0;
                const double rr = r + detour;
                const Complex strength = context.coneSumMic * context.apexDistance * share * cab.chamberDrivers * cab.chamberCount * sd
                                         / (2.0 * pi * rr * context.rimDelta) * phi * box.port * coil * leak;
                sum += strength * mic * arrival (frame, rr, context.t0);
            }
            else
            {
                const Complex strength = cab.chamberDrivers * (cab.portAreaCm2 / (10000.0 * sd)) * phi * box.port * leak;
                sum += strength * mic * (context.apexDistance / r) * arrival (frame, r, context.t0);
            }
        }
        return sum;
    }
} // namespace

Complex micResponse (const Cab& cab, const MicPose& mic, double dx, double dy, double dz, double hz)
{
    const double r = length (dx, dy, dz);
    // Rounding can push the quotient just past 1, where acos would give NaN. The offset must not
    // be zero, as r divides here.
    const double cosTheta = std::clamp ((dx * mic.axis.x + dy * mic.axis.y + dz * mic.axis.z) / r, -1.0, 1.0);
    const double kappa = 2.0 * pi * hz / soundSpeed;
    Complex proximity = (0.55 * cab.proximityStrength) / (j * kappa * (r + 0.02));
    if (cab.proximityCornerHz > 0.0)
    {
        // Proximity grows as 1 / hz; this first-order high-pass cancels that growth below the
        // corner, so the bass boost levels off.
        const Complex ratio (0.0, hz / cab.proximityCornerHz);
        proximity *= ratio / (1.0 + ratio);
    }
    if (cab.micFigure8)
        return cosTheta * (1.0 + proximity);

    const double degrees = std::acos (cosTheta) * 180.0 / pi;
    // Piecewise linear loss that meets without steps: 0 at the axis, 2.5 at 60 degrees, 4 at 90
    // and 6 at 180. Dividing by 4 below makes micOffAxisDb the loss at 90 degrees once w reaches 1
    // at micOffAxisHz.
    const double t = degrees <= 60.0 ? 2.5 * degrees / 60.0
                                     : (degrees <= 90.0 ? 2.5 + 1.5 * (degrees - 60.0) / 30.0 : 4.0 + 2.0 * (degrees - 90.0) / 90.0);
    const double w = std::clamp (std::log2 (hz / 1000.0) / std::log2 (cab.micOffAxisHz / 1000.0), 0.0, 1.0);
    const double loss = std::pow (10.0, -t * (cab.micOffAxisDb / 4.0) * w / 20.0);
    return (0.5 + 0.5 * cosTheta * (1.0 + proximity)) * loss;
}

std::vector<RoomImage> roomImages (const Vec3& low, const Vec3& high, const Vec3& source, double facing)
{
    struct Candidate
    {
        double position;
        int lowCount;
        int highCount;
    };
    const auto candidates = [] (double a, double lo, double hi) {
        // Mirrors one coordinate in its two walls, with the number of hits on each. For walls at 0
        // and 4 and a source at 1, the positions are 1, -1, 7, 9 and -7.
        return std::array<Candidate, 5> { { { a, 0, 0 }, { 2.0 * lo - a, 1, 0 }, { 2.0 * hi - a, 0, 1 }, { a + 2.0 * (hi - lo), 1, 1 },
                                            { a - 2.0 * (hi - lo), 1, 1 } } };
    };
    const auto xs = candidates (source.x, low.x, high.x);
    const auto ys = candidates (source.y, low.y, high.y);
    const auto zs = candidates (source.z, low.z, high.z);
    std::vector<RoomImage> images;
    for (const auto& cx : xs)
        for (const auto& cy : ys)
            for (const auto& cz : zs)
            {
                const int fl = cy.lowCount, ce = cy.highCount;
                const int sx = cx.lowCount + cx.highCount, sz = cz.lowCount + cz.highCount;
                const int v = fl + ce + sx + sz;
                // Leaves out the source itself, third and higher orders, and the lone floor
                // bounce, which pointPaths handles as its second path. Six first-order and 18
                // second-order images less that one give 23.
                if (v == 0 || v >= 3 || (fl == 1 && ce == 0 && sx == 0 && sz == 0))
                    continue;
                // An odd number of reflections along z turns the source round. Floor hits are
                // counted apart because they use their own reflection factor.
                images.push_back ({ cx.position, cy.position, cz.position, (sz % 2 == 1) ? -facing : facing, sx + ce + sz, fl });
            }
    return images;
}

Complex roomImageSum (const RoomImageContext& context, const std::vector<RoomImage>& images, double pistonK, double hz)
{
    const Cab& cab = *context.cab;
    // Absorption moves on a log scale from its low value at 1 kHz to its high value at 4 kHz, and
    // is halfway at 2 kHz.
    const double alpha = cab.roomAbsorption + (cab.roomAbsorptionHigh - cab.roomAbsorption) * std::clamp (std::log2 (hz / 1000.0) / 2.0, 0.0, 1.0);
    // Absorption is a share of energy, so pressure keeps the square root of the rest: 0.36 leaves
    // 0.8 per wall.
    const double rho = alpha < 0.0 ? 1.0 : std::sqrt (1.0 - std::min (alpha, 0.99));
    const double kappa = 2.0 * pi * hz / soundSpeed;
    const double rear = pistonDirectivity (pistonK) / std::sqrt (1.0 + (kappa * context.baffleRadiusM) * (kappa * context.baffleRadiusM));
    const Frame frame { hz, 2.0 * pi * hz, kappa };
    const Vec3& p = context.mic.position;
    Complex sum (0.0, 0.0);
    for (const auto& image : images)
    {
        const double dx = image.x - p.x, dy = image.y - p.y, dz = image.z - p.z;
        const double t = length (dx, dy, dz);
        // Cosine between the image's facing and the direction to the microphone; negative means
        // the microphone is behind it, where one angle-independent value is used.
        const double u = -dz * image.facing / t;
        const double directivity = u >= 0.0 ? pistonDirectivity (pistonK * std::sqrt (std::max (0.0, 1.0 - u * u))) : rear;
        sum += micResponse (cab, context.mic, dx, dy, dz, hz) * directivity * std::pow (cab.floorReflection, image.floorCount)
               * std::pow (rho, image.wallCount) / t * arrival (frame, t, context.t0);
    }
    return sum;
}

Complex binResponse (const BinContext& context, std::size_t k)
{
    const Cab& cab = *context.cab;
    const double hz = static_cast<double> (k) * cab.sampleRate / static_cast<double> (context.n);
    const Frame frame { hz, 2.0 * pi * hz, 2.0 * pi * hz / soundSpeed };
    const Vec3& p = context.mic.position;
    const Complex coil = context.coil[k];
    const bool hasRoom = cab.roomWidthM > 0.0;

    const BoxFactors box = boxFactors (cab, hz);
    const Complex body = bodyFactor (context, frame);
    // Full cut in dB far below baffleStepHz, half of it at that frequency and none far above. A
    // depth of 6 dB gives 3 dB, a factor of about 0.71, at the step.
    const double baffleStep = std::pow (10.0, -cab.baffleStepDepthDb / 20.0 / (1.0 + (hz / context.baffleStepHz) * (hz / context.baffleStepHz)));

    Complex woofer = lp2 (hz, cab.wooferLowpassHz, cab.wooferEnvelopeQ);
    if (cab.wooferLowpass2Hz > 0.0)
        woofer *= lp2 (hz, cab.wooferLowpass2Hz, cab.wooferLowpass2Q);
    const bool hasCap = cab.capTop[0] > 0.0;
    const Complex cap = hasCap ? cab.capTop[0] * hp2 (hz, cab.capTop[1], 0.707) * hp2 (hz, cab.capTop[1], 0.707) * lp2 (hz, cab.capTop[2], cab.capTop[3])
                               : Complex (0.0, 0.0);

    Complex total (0.0, 0.0);
    Complex roomSources (0.0, 0.0);
    double pistonK = 0.0;
    std::vector<Complex> modeScratch;
    // The woofer low-pass is left out on purpose of this product: driverSum applies it to the
    // cone, and the cap must not be darkened by it.
    const Complex shared = box.cone * body * baffleStep * coil;
    for (std::size_t i = 0; i < cab.driverXy.size(); ++i)
    {
        const double gain = i < cab.driverGains.size() ? cab.driverGains[i] : 1.0;
        const auto sums = driverSum (context, frame, i, woofer, cap, hasCap, modeScratch);
        // The last driver's value remains after the loop and serves the rear images and the
        // diffuse tail.
        pistonK = sums.pistonK;
        total += sums.direct * gain * shared;
        if (hasRoom)
        {
            const Complex source = sums.farField * gain * shared;
            total += source * roomImageSum (context.room, context.frontImages[i], pistonK, hz);
            roomSources += source;
        }
    }
    // Turns the 1 / r sums into levels relative to apexDistance. Terms added below bring that
    // factor themselves, so they must stay after this line.
    total *= context.apexDistance;

    if (cab.ported)
        total += portTerm (context, frame, box, coil);

    double rearPower = 0.0;
    if (cab.backOpen)
    {
        const double wb = cab.baffleWidthM, hb = cab.baffleHeightM, db = cab.boxDepthM;
        Complex backLowpass;
        if (cab.halfBack)
        {
            // The opening and the box volume act as a resonator whose frequency rises with the
            // open area and falls with volume and neck length. The neck grows with the radius of
            // the opening.
            const double openArea = wb * hb * (1.0 - cab.halfBackClosedFraction);
            const double radius = std::sqrt (openArea / pi);
            const double neck = 1.7 * radius + 0.015;
            const double fh = 54.5901454805201 * std::sqrt (openArea / (db * wb * hb * neck));
            backLowpass = lp2 (hz, fh, cab.halfBackQ);
        }
        else
        {
            backLowpass = lp1 (hz, cab.openBackLowpassHz);
        }
        const double rb = std::sqrt (wb * hb / pi);
        const double dm = std::max (0.005, cab.micDistanceM);
        const double sigma = (rb - dm * std::atan (rb / dm)) * 2.0 / pi;
        // Goes from 1 at low frequency to 0 at high, so mu runs from 1 down to 0.5. With a shadow
        // of 0.4 at baffleStepHz the full weight is (0.4 + 0.6 * 0.5) * 0.75 = 0.525.
        const double lambda = 1.0 / (1.0 + (hz / context.baffleStepHz) * (hz / context.baffleStepHz));
        const double mu = 0.5 + 0.5 * lambda;
        const Complex rearShared = box.cone * box.back * coil * backLowpass;

        for (std::size_t i = 0; i < cab.driverXy.size(); ++i)
        {
            const double gain = i < cab.driverGains.size() ? cab.driverGains[i] : 1.0;
            const auto& centre = cab.driverXy[i];
            for (int path = 0; path < context.pathCount; ++path)
            {
                const double phi = floorFactor (cab, path);
                const double sy = pathY (context, centre.y, path);
                {
                    const double dx = centre.x - p.x, dy = sy - p.y, dz = -db - p.z;
                    const double r = length (dx, dy, dz);
                    const double shadow = std::clamp (1.0 - sigma * r / (db * db), 0.2, 1.0);
                    const double weight = cab.openBackFullBelowStep ? (shadow + (1.0 - shadow) * lambda) * mu : 0.5 * shadow;
                    // Subtracted because the back of the cone moves air in the opposite sense to
                    // its front.
                    total -= (context.apexDistance / r) * weight * phi * rearShared * gain * micResponse (cab, context.mic, dx, dy, dz, hz)
                             * arrival (frame, r, context.t0);
                }
                if (cab.backWallM > 0.0)
                {
                    // The wall stands backWallM behind the rear panel at -db, so mirroring the
                    // panel in it gives -db - 2 * backWallM.
                    const double dx = centre.x - p.x, dy = sy - p.y, dz = -2.0 * cab.backWallM - db - p.z;
                    const double r = length (dx, dy, dz);
                    const double shadow = std::clamp (1.0 - sigma * r / (db * db), 0.2, 1.0);
                    const double weight = (shadow + (1.0 - shadow) * lambda) * mu;
                    total -= (context.apexDistance / r) * weight * phi * cab.backWallReflection * rearShared * gain
                             * micResponse (cab, context.mic, dx, dy, dz, hz) * arrival (frame, r, context.t0);
                }
            }
        }
        if (hasRoom)
        {
            for (std::size_t i = 0; i < cab.driverXy.size(); ++i)
            {
                const double gain = i < cab.driverGains.size() ? cab.driverGains[i] : 1.0;
                const Complex bi = gain * rearShared * (cab.openBackFullBelowStep ? mu : 0.5);
                total -= context.apexDistance * bi * roomImageSum (context.room, context.rearImages[i], pistonK, hz);
                // Rear sources are summed as power, without phase, for the level of the diffuse
                // tail.
                rearPower += std::norm (bi);
            }
        }
    }

    if (cab.hasHorn)
    {
        Complex horn = std::pow (10.0, cab.hornLevelDb / 20.0) * hp2 (hz, cab.hornCrossoverHz, cab.hornFilterQ) * lp2 (hz, cab.hornLowpassHz, 0.707)
                       * evaluate (context.hornEq, hz, cab.sampleRate);
        const Complex refResponse = cab.hornAtMicGiven ? micResponse (cab, context.refMic, context.hornToRef.x, context.hornToRef.y,
                                                                      context.hornToRef.z, hz)
                                                       : Complex (1.0, 0.0);
        for (int path = 0; path < context.pathCount; ++path)
        {
            const Complex a = horn * floorFactor (cab, path);
            const double dx = cab.hornX - p.x, dy = pathY (context, cab.hornY, path) - p.y, dz = -cab.hornExtraDepthM - p.z;
            const double r = length (dx, dy, dz);
            const Complex mic = micResponse (cab, context.mic, dx, dy, dz, hz);
            // Level relative to the reference microphone: when the microphone stands in that pose,
            // the two quotients cancel and coneSumRef sets the level. Only magnitudes are
            // compared, so phase comes from the arrival alone.
            if (cab.hornAtMicGiven)
                total += a * context.coneSumRef * context.apexDistance * (std::abs (mic) / r) / (std::abs (refResponse) / context.hornToRefLength)
                         * arrival (frame, r, context.t0);
            else
                total += a * mic * context.apexDistance / r * arrival (frame, r, context.t0);
        }
    }

    {
        // Each of the four edge points takes a quarter of the level. The delay below covers the
        // way from the first driver to the edge and on to the microphone.
        const Complex edge = std::pow (10.0, cab.diffractionDb / 20.0) * 0.25 * box.cone * woofer * coil * lp2 (hz, cab.diffractionLowpassHz, 0.707);
        for (const auto& e : context.edges)
        {
            const double along = std::hypot (e.x - context.firstDriver.x, e.y - context.firstDriver.y);
            const double dx = e.x - p.x, dy = e.y - p.y, dz = -p.z;
            const double r = length (dx, dy, dz);
            total -= edge * micResponse (cab, context.mic, dx, dy, dz, hz) * std::exp (Complex (0.0, -frame.omega * ((along + r) / soundSpeed - context.t0)));
        }
    }

    // Taken once before the tails, so neither tail raises the level of the other.
    const double level = std::abs (total);
    if (cab.tailTop[0] > 0.0 && ! context.topTail.empty())
        total += cab.tailTop[0] * level * context.topTail[k] * hp2 (hz, cab.tailTop[1], 0.707);
    // Only the magnitude of the band filter is applied, which leaves the phases of the stored
    // noise unchanged.
    if (cab.boxTail[0] > 0.0 && ! context.boxTail.empty())
        total += level * context.boxTail[k] * context.boxTailWeight
                 * std::abs (hp2 (hz, cab.boxTail[2], 0.707) * lp2 (hz, cab.boxTail[3], 0.707));

    if (hasRoom && ! context.diffuseLow.empty())
    {
        static constexpr double offsets[6][3] = { { 3, 0, 0 }, { -3, 0, 0 }, { 0, 3, 0 }, { 0, -3, 0 }, { 0, 0, 3 }, { 0, 0, -3 } };
        double power = 0.0;
        // Averages the microphone's power over six directions, giving its sensitivity to sound
        // from all around.
        for (const auto& d : offsets)
            power += std::norm (micResponse (cab, context.mic, d[0], d[1], d[2], hz));
        const double sensitivity = std::sqrt (power / 6.0);
        const double sourceLevel = cab.backOpen ? std::sqrt (std::norm (roomSources) + rearPower) : std::abs (roomSources);
        // Crossfades from the low tail at 500 Hz to the high tail at 4 kHz; 1 kHz takes one third
        // of the high one.
        const double mixLevel = std::clamp (std::log2 (hz / 500.0) / 3.0, 0.0, 1.0);
        // Tends to 1 for a small piston, where the subtraction would lose its digits, hence the
        // shortcut below 0.05.
        const double psi = pistonK < 0.05 ? 1.0 : std::sqrt (2.0 * (1.0 - std::cyl_bessel_j (1.0, 2.0 * pistonK) / pistonK)) / pistonK;
        total += sensitivity * sourceLevel * (mixLevel * context.diffuseHigh[k] + (1.0 - mixLevel) * context.diffuseLow[k]) * psi;
    }

    const Complex top = cab.micTopCornerHz > 0.0 ? lp1 (hz, cab.micTopCornerHz) : lp2 (hz, cab.micLowpassHz, 0.707);
    total *= hp2 (hz, cab.micHighpassHz, 0.707) * top * evaluate (context.micEq, hz, cab.sampleRate);

    context.spectrum[k] = total;
    return total;
}
} // namespace cabir::synth
