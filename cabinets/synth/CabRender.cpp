/*
 * Computes the impulse response of a modelled loudspeaker cabinet at a microphone by filling a
 * half spectrum bin by bin and transforming it back to time. render samples the cones as points,
 * gathers geometry, filters, mode shapes and room data into one BinContext, and only then lets
 * forEachBin run binResponse over the bins on threads that share that context. The inverse
 * transform is cut to the wanted length and faded. renderCached keeps a finished response in a
 * slot under a key, while shiftBySeconds and bandLevel work on finished responses at a fixed 48
 * kHz.
 */
#include "cabinets/synth/CabRender.h"

#include "cabinets/synth/BinContext.h"
#include "dsp/math/DspMath.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>

namespace cabir::synth
{
namespace
{
    constexpr double soundSpeed = 343.0;
    constexpr double pi = meridian::dsp::dspmath::pi;

    // Each step can be undone, so different inputs never give the same output. Zero maps to zero;
    // the seeds in render start at 1, so the first point of the first driver does not fall on it.
    std::uint32_t hashWord (std::uint32_t x) noexcept
    {
        x ^= x >> 16;
        x *= 0x7feb352du;
        x ^= x >> 15;
        x *= 0x846ca68bu;
        x ^= x >> 16;
        return x;
    }

    double distance (const Vec3& a, const Vec3& b) { return std::sqrt ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

    // Covers a cone with 7 rings of 16 points. A weight is the ring's share of the disc area
    // divided by 16, so the 112 weights add up to 1 and weighted sums are area averages: a point
    // gets 1/784 in the inner ring and 13/784 in the outer. render indexes jitter and mode shapes
    // in this point order.
    std::vector<ConePoint> conePoints (const Cab& cab, const XY& centre)
    {
        std::vector<ConePoint> points;
        points.reserve (112);
        const double radius = cab.effectiveRadiusM;
        for (int ring = 0; ring < 7; ++ring)
        {
            const double inner = ring / 7.0, outer = (ring + 1) / 7.0;
            const double r = (2.0 * ring + 1.0) / 14.0;
            const double weight = (outer * outer - inner * inner) / 16.0;
            for (int k = 0; k < 16; ++k)
            {
                // Odd rings are turned by half a step, 11.25 degrees, so points of neighbouring
                // rings do not share a radius line.
                const double theta = (k + 0.5 * (ring % 2)) * 2.0 * pi / 16.0;
                points.push_back ({ centre.x + std::cos (theta) * r * radius, centre.y + std::sin (theta) * r * radius,
                                    -cab.coneDepthFraction * radius * (1.0 - r), weight, r, theta });
            }
        }
        return points;
    }

    // Needs at least one driver; both callers return early without one. micX and micY count in
    // cone radii from the first driver, so 1.0 is its rim. The tilt turns the axis toward that
    // driver's centre line, or toward -x when the microphone sits on the line; at 0 degrees the
    // axis is (0, 0, -1), straight at the baffle.
    MicPose userMic (const Cab& cab)
    {
        const XY first = cab.driverXy.front();
        const double radius = cab.effectiveRadiusM;
        MicPose mic;
        mic.position = { first.x + radius * cab.micX, first.y + radius * cab.micY, cab.micDistanceM };
        const double planar = std::hypot (cab.micX, cab.micY);
        const double ux = planar > 1e-6 ? -cab.micX / planar : -1.0;
        const double uy = planar > 1e-6 ? -cab.micY / planar : 0.0;
        const double angle = cab.micAngleDeg * pi / 180.0;
        mic.axis = { std::sin (angle) * ux, std::sin (angle) * uy, -std::cos (angle) };
        return mic;
    }

    // Derives a minimum-phase response from a magnitude alone: the log magnitude goes to the
    // cepstrum, is folded onto its causal half, transformed back and exponentiated. A corner of 0
    // or less gives a flat response of ones.
    std::vector<Complex> coilResponse (const Cab& cab, std::size_t n)
    {
        std::vector<Complex> coil (n, Complex (1.0, 0.0));
        if (cab.coilCornerHz <= 0.0)
            return coil;
        for (std::size_t k = 0; k <= n / 2; ++k)
        {
            const double ratio = static_cast<double> (k) * cab.sampleRate / static_cast<double> (n) / cab.coilCornerHz;
            // At the corner this is 2^-0.25, about 0.84 or -1.5 dB; far above it the level falls
            // by 3 dB per octave.
            const double magnitude = std::pow (1.0 + ratio * ratio, -0.25);
            coil[k] = std::log (std::max (magnitude, 1e-9));
            if (k > 0 && k < n / 2)
                coil[n - k] = coil[k];
        }
        fftInPlace (coil, true);
        for (auto& c : coil)
            c /= static_cast<double> (n);
        // Indices 0 and n/2 are their own mirror images and keep their value. The others are
        // doubled and their mirrors cleared, which preserves the magnitude and adds the matching
        // phase.
        for (std::size_t i = 1; i < n / 2; ++i)
            coil[i] *= 2.0;
        for (std::size_t i = n / 2 + 1; i < n; ++i)
            coil[i] = 0.0;
        fftInPlace (coil, false);
        for (auto& c : coil)
            c = std::exp (c);
        return coil;
    }

    BiquadList peakSections (const std::vector<EqBand>& bands, double rate)
    {
        BiquadList list;
        for (const auto& band : bands)
            list.push_back (designBiquad ("peak", band.hz, band.q, band.gain, rate));
        return list;
    }

    std::vector<Complex> forwardOf (const std::vector<double>& ir, std::size_t n)
    {
        std::vector<Complex> data (n);
        for (std::size_t i = 0; i < std::min (n, ir.size()); ++i)
            data[i] = ir[i];
        fftInPlace (data, false);
        return data;
    }
} // namespace

unsigned defaultBinWorkers() noexcept
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1u : std::min (hardware, 4u);
}

void forEachBin (std::size_t bins, const std::function<void (std::size_t)>& fn, unsigned workers)
{
    const std::size_t w = workers == 0 ? defaultBinWorkers() : workers;
    if (bins < 2)
        return;
    // This is (bins - 1) / w rounded up, as bin 0 is left out. With 8193 bins and 4 workers it is
    // 2048: the caller takes 1..2048, the last worker 6145..8192. With few bins the later ranges
    // are empty and start no thread.
    const std::size_t chunk = (bins + w - 2) / w;
    std::vector<std::future<void>> futures;
    for (std::size_t i = 1; i < w; ++i)
    {
        const std::size_t begin = 1 + i * chunk, end = std::min (1 + (i + 1) * chunk, bins);
        if (begin >= end)
            continue;
        // Capturing fn by reference holds because a future from std::async waits in its
        // destructor: even if the caller's own chunk throws, the function is not left before the
        // workers end.
        futures.push_back (std::async (std::launch::async, [&fn, begin, end] {
            for (std::size_t k = begin; k < end; ++k)
                fn (k);
        }));
    }
    for (std::size_t k = 1; k < std::min (1 + chunk, bins); ++k)
        fn (k);
    for (auto& future : futures)
        future.get();
}

// Finds the same minimum that render takes as t0 when arrivalOriginS is negative, so a change to
// one search belongs in the other too.
double earliestArrival (const Cab& cab)
{
    if (cab.driverXy.empty())
        return 0.0;
    const Vec3 mic = userMic (cab).position;
    double best = 1e9;
    for (const auto& centre : cab.driverXy)
        for (const auto& point : conePoints (cab, centre))
            best = std::min (best, distance ({ point.x, point.y, point.z }, mic) / soundSpeed);
    return best;
}

std::vector<double> render (const Cab& cab, std::size_t n, std::size_t /*spare*/, unsigned workers)
{
    const double rate = cab.sampleRate;
    const bool hasRoom = cab.roomWidthM > 0.0;
    if (cab.driverXy.empty())
        return std::vector<double> (n, 0.0);
    // Long room renders grow the transform until it holds the response plus 10 percent. At 48 kHz,
    // 200 ms needs 10560 samples and stays at 16384, while 400 ms needs 21120 and goes to 32768. A
    // transform of 8192 is never enlarged.
    if (n > 8192 && hasRoom)
        while (cab.lengthMs * 1.1 * rate / 1000.0 > static_cast<double> (n))
            n *= 2;
    const std::size_t bins = n / 2 + 1;
    std::vector<Complex> spectrum (n);

    BinContext context;
    // The context holds raw pointers to cab and into spectrum, so spectrum must not be resized
    // before the bins are done.
    context.cab = &cab;
    context.n = n;
    context.spectrum = spectrum.data();
    context.mic = userMic (cab);
    const Vec3& p = context.mic.position;
    const XY first = cab.driverXy.front();
    const double radius = cab.effectiveRadiusM;

    for (const auto& centre : cab.driverXy)
        context.cones.push_back (conePoints (cab, centre));
    context.jitterS.resize (cab.driverXy.size());
    if (cab.coneDecoupleFloor > 0.0)
        for (std::size_t d = 0; d < context.cones.size(); ++d)
            for (std::size_t m = 0; m < context.cones[d].size(); ++m)
            {
                // The seed depends only on driver and point index, so the delays repeat from
                // render to render. The hash divided by 2^32 lies in [0, 1), which gives 0 to just
                // under coneFloorJitterMs, stored in seconds.
                const auto seed = static_cast<std::uint32_t> (1u + 7919u * static_cast<std::uint32_t> (d) + 104729u * static_cast<std::uint32_t> (m));
                context.jitterS[d].push_back (static_cast<double> (hashWord (seed)) / 4294967296.0 * cab.coneFloorJitterMs * 0.001);
            }
    context.modeShapes.resize (cab.driverXy.size());
    for (std::size_t d = 0; d < cab.driverXy.size() && d < cab.driverModes.size(); ++d)
        for (const auto& mode : cab.driverModes[d])
        {
            // One factor per cone point, in conePoints order. Angular order 0 has no angular term,
            // so its phase and asymmetry are ignored.
            std::vector<double> shape;
            for (const auto& point : context.cones[d])
                shape.push_back (std::cos (mode.n * pi * point.r + mode.radialPhase)
                                 * (mode.m != 0 ? std::cos (mode.m * point.theta + mode.angularPhase) + mode.asymmetry : 1.0));
            context.modeShapes[d].push_back (std::move (shape));
        }

    double t0 = 1e9;
    for (const auto& cone : context.cones)
        for (const auto& point : cone)
            t0 = std::min (t0, distance ({ point.x, point.y, point.z }, p) / soundSpeed);
    // A negative origin, the default, means unset and keeps the arrival just measured.
    if (cab.arrivalOriginS >= 0.0)
        t0 = cab.arrivalOriginS;
    context.t0 = t0;
    context.coil = coilResponse (cab, n);

    for (const auto& point : context.cones.front())
        context.coneSumMic += point.weight / distance ({ point.x, point.y, point.z }, p);
    const double offset = cab.refMicOffset;
    context.refMic.position = { first.x + radius * offset, first.y, cab.refMicDistanceM };
    // Tilts toward the driver's centre line as userMic does, with -x for a centred microphone.
    const double direction = offset < -1e-6 ? 1.0 : -1.0;
    const double tilt = cab.refMicTiltDeg * pi / 180.0;
    context.refMic.axis = { direction * std::sin (tilt), 0.0, -std::cos (tilt) };
    for (const auto& point : context.cones.front())
        context.coneSumRef += point.weight / distance ({ point.x, point.y, point.z }, context.refMic.position);

    const Vec3& q = context.refMic.position;
    context.hornToRef = { cab.hornX - q.x, cab.hornY - first.y, -cab.hornExtraDepthM - q.z };
    context.hornToRefLength = std::sqrt (context.hornToRef.x * context.hornToRef.x + context.hornToRef.y * context.hornToRef.y
                                         + context.hornToRef.z * context.hornToRef.z);
    // Path difference between a point one radius off the axis and one on it, both at depth v. The
    // default cone and distance give v = 0.07625 m and a difference of about 0.0535 m.
    const double v = cab.coneDepthFraction * radius + cab.micDistanceM;
    context.rimDelta = std::sqrt (v * v + radius * radius) - v;

    context.bodyEq = peakSections (cab.bodyEq, rate);
    context.micEq = peakSections (cab.micPresenceEq, rate);
    context.hornEq = peakSections (cab.hornResponseEq, rate);

    const double w = cab.baffleWidthM, h = cab.baffleHeightM;
    context.baffleStepDepthDb = cab.baffleStepDepthDb;
    context.baffleStepHz = 115.0 / w;
    // Radius of the disc with the baffle's area: 0.6 m by 0.6 m gives about 0.339 m.
    const double baffleRadius = std::sqrt (w * h / pi);
    // The points on the left, right, bottom and top edges straight across from the first driver.
    context.edges = { { { -w / 2.0, first.y }, { w / 2.0, first.y }, { first.x, -h / 2.0 }, { first.x, h / 2.0 } } };
    context.floorY = -h / 2.0 - cab.floorGapM;
    context.pathCount = cab.floorReflection > 0.0 ? 2 : 1;
    context.firstDriver = first;
    context.apexDistance = distance ({ first.x, first.y, -cab.coneDepthFraction * radius }, p);
    context.room = { &cab, baffleRadius, context.mic, t0 };

    std::vector<double> roomNoise;
    if (hasRoom)
    {
        // The room's lower corner lies roomBackM behind the box's rear, and its floor is the one
        // used for the floor reflection.
        const Vec3 low { cab.roomSideM - cab.roomWidthM / 2.0, context.floorY, -cab.boxDepthM - cab.roomBackM };
        const Vec3 high { cab.roomSideM + cab.roomWidthM / 2.0, context.floorY + cab.roomHeightM, low.z + cab.roomLengthM };
        for (const auto& centre : cab.driverXy)
        {
            context.frontImages.push_back (roomImages (low, high, { centre.x, centre.y, 0.0 }, 1.0));
            context.rearImages.push_back (roomImages (low, high, { centre.x, centre.y, -cab.boxDepthM }, -1.0));
        }
        const double width = cab.roomWidthM, len = cab.roomLengthM, height = cab.roomHeightM;
        DiffuseContext diffuse;
        diffuse.volume = width * len * height;
        diffuse.surface = 2.0 * (len * height + width * height + width * len);
        diffuse.earliestS = std::min ({ width, len, height }) / 2.0 / soundSpeed;
        diffuse.latestS = 2.0 * std::max ({ width, len, height }) / soundSpeed;
        diffuse.apexDistance = context.apexDistance;
        diffuse.n = n;
        diffuse.tailLength = static_cast<std::size_t> (std::max (0.0, std::round (cab.lengthMs * rate / 1000.0)));
        diffuse.storedLength = std::min (diffuse.tailLength, n);
        diffuse.cab = &cab;
        // The microphone position enters in rounded quarter metres, so small moves usually keep
        // the same noise: 0.05 m and 0.10 m both round to 0.
        const std::uint32_t words[6] = { seedWord (std::round (4.0 * p.x)), seedWord (std::round (4.0 * p.y)), seedWord (std::round (4.0 * p.z)),
                                         seedWord (width), seedWord (len), seedWord (height) };
        std::uint32_t x = fnv1aWords (words, 6);
        roomNoise.resize (diffuse.tailLength);
        for (auto& value : roomNoise)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Maps the 32-bit state to [-1, 1). Each value depends on the one before, so the order
            // is part of the result.
            value = static_cast<double> (x) / 2147483648.0 - 1.0;
        }
        diffuse.noise = &roomNoise;
        context.diffuseLow = diffuseTail (diffuse, cab.roomAbsorption);
        context.diffuseHigh = diffuseTail (diffuse, cab.roomAbsorptionHigh);
    }

    if (cab.tailTop[0] > 0.0)
        context.topTail = noiseTail (cab, n, 0u, cab.tailTop[2]);
    if (cab.boxTail[0] > 0.0)
        context.boxTail = noiseTail (cab, n, 0x9e3779b9u, cab.boxTail[4]);
    const double closed = cab.boxTail[0], open = cab.boxTail[1], f = cab.halfBackClosedFraction;
    // A half-open back blends both gains by its closed fraction: open 0.6, closed 0.2 and f = 0.25
    // give 0.5.
    context.boxTailWeight = ! cab.backOpen ? closed : (! cab.halfBack ? open : open * (1.0 - f) + closed * f);

    // The context must be complete here, since the workers share it by reference.
    forEachBin (bins, [&context] (std::size_t k) { binResponse (context, k); }, workers);

    // forEachBin skips bin 0, so the response has no DC. The conjugate mirror makes the inverse
    // transform real; bin n/2 is its own mirror.
    spectrum[0] = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k)
        spectrum[n - k] = std::conj (spectrum[k]);
    fftInPlace (spectrum, true);

    const auto length = std::min (static_cast<std::size_t> (std::max (0.0, std::round (cab.lengthMs * rate / 1000.0))), n);
    const auto fade = static_cast<long long> (std::round (rate * cab.tailFadeMs / 1000.0));
    std::vector<double> out (length);
    // Signed, because a fade longer than the response starts before sample 0 and then enters part
    // way down. At 48 kHz the default 200 ms and 30 ms give 9600 samples with the fade from 8160.
    const long long fadeStart = static_cast<long long> (length) - fade;
    for (std::size_t i = 0; i < length; ++i)
    {
        double value = spectrum[i].real() / static_cast<double> (n);
        const auto index = static_cast<long long> (i);
        if (fade > 0 && index >= fadeStart)
            value *= 0.5 + 0.5 * std::cos (pi * static_cast<double> (index - fadeStart) / static_cast<double> (fade));
        out[i] = value;
    }
    return out;
}

const std::vector<double>& renderCached (RenderSlot& slot, const std::string& key, const Cab& cab, std::size_t n, unsigned workers)
{
    // Only the key is compared, so it must cover whatever changes the response, including n. An
    // empty key always renders.
    if (slot.key == key && ! slot.key.empty())
        return slot.response;
    // The slot is changed only after the render returns, so an exception leaves its old key and
    // response together. The returned reference shows new data once the slot is rendered again.
    auto response = render (cab, n, 0, workers);
    slot.key = key;
    slot.response = std::move (response);
    return slot.response;
}

std::vector<double> shiftBySeconds (const std::vector<double>& ir, double seconds)
{
    if (std::abs (seconds) < 1e-12 || ir.empty())
        return ir;
    // At least twice the length, so a moderate delay runs into the zero padding instead of
    // wrapping to the start: 9600 samples use 32768.
    std::size_t c = 1;
    while (c < 2 * ir.size())
        c <<= 1;
    auto data = forwardOf (ir, c);
    // A linear phase is a pure delay; 1/48000 s moves the response by exactly one sample.
    for (std::size_t k = 0; k <= c / 2; ++k)
        data[k] *= std::exp (Complex (0.0, -2.0 * pi * 48000.0 * static_cast<double> (k) * seconds / static_cast<double> (c)));
    for (std::size_t k = 1; k < c / 2; ++k)
        data[c - k] = std::conj (data[k]);
    // The bin at half the sample rate has no mirror partner and must be real for a real output.
    data[c / 2] = Complex (data[c / 2].real(), 0.0);
    fftInPlace (data, true);
    std::vector<double> out (ir.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = data[i].real() / static_cast<double> (c);
    return out;
}

double bandLevel (std::size_t n, const std::vector<double>& ir)
{
    const auto data = forwardOf (ir, n);
    // The tiny start value keeps the result above zero for silence.
    double sum = 1e-30;
    // Both ends are rounded down and included: n = 8192 sums bins 85 to 341. The sum is not
    // divided by n, so levels compare only at equal n.
    const auto from = static_cast<std::size_t> (static_cast<double> (n) * 500.0 / 48000.0);
    const auto to = static_cast<std::size_t> (static_cast<double> (n) * 2000.0 / 48000.0);
    for (std::size_t k = from; k <= to && k < n; ++k)
        sum += std::norm (data[k]);
    return std::sqrt (sum);
}
} // namespace cabir::synth
