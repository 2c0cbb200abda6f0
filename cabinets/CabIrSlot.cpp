/*
 * Shapes, levels and resamples a cabinet response and hands it to the slot's convolver.
 * prepareCabIr is the centre: it runs under the slot's mutex, which its callers hold, whenever the
 * source or the shaping changes. It measures the loudness gain on the shaped source, then shapes a
 * copy at the device rate, applies the gain, cuts silent ends and sets the impulse. The slot keeps
 * the source and its resampled copy unshaped, so a moved filter knob does not resample again.
 * prepareCabIrSlot comes first and empties the slot, so a response has to be installed after it.
 * When the convolver cannot take the impulse at once, retryCabIrInstall finishes the job and
 * raises newResponse.
 */
#include "cabinets/CabIrSlot.h"

#include "dsp/convolution/ResampleSinc.h"
#include "dsp/fft/ComplexFft.h"
#include "dsp/math/Prewarp.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>

namespace meridian
{
namespace
{
    // 1e-4 is -80 dB; quieter samples at either end of the finished response are cut.
    constexpr float silenceThreshold = 1e-4f;
    constexpr int smallestAnalysis = 256;
    constexpr int largestAnalysis = 2097152;
    // Half of largestAnalysis, so one second at this rate, doubled by zero padding, still fits the
    // largest transform.
    constexpr double longestAnalysedRate = 1048576.0;
    constexpr float gainFloor = 0.031622775f; // -30 dB
    constexpr int edgePadding = 64;

    bool floatsEqual (float a, float b) noexcept
    {
        // The tolerance is relative: about 0.0008 at 7000. The first test covers values at or next
        // to zero.
        const float difference = std::abs (a - b);
        return difference <= 1.1754944e-38f || difference <= 1.1920929e-7f * std::max (std::abs (a), std::abs (b));
    }

    /** One biquad (b2 = a2 = 0 for a first-order section). */
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** A Butterworth pole pair: cosine factor, exponent factor (twice the damping) and Q. */
    struct PolePair
    {
        double r;
        double twoZeta;
        double q;
    };

    Section firstOrderHighPass (double fc, double fs)
    {
        const double k = dsp::dspmath::prewarp (fc, fs);
        Section s;
        // With b1 = -b0 the gain is 0 at DC, and these coefficients give exactly 1 at Nyquist for
        // any k.
        s.b0 = 1.0 / (k + 1.0);
        s.b1 = -s.b0;
        s.a1 = (k - 1.0) / (k + 1.0);
        return s;
    }

    // Matched at DC (gain 1) and at Nyquist (the analog section's gain there).
    Section firstOrderLowPass (double fc, double fs)
    {
        const double v = std::min (0.495 * fs, fc);
        const double ratio = fs / (2.0 * v);
        // For a 12 kHz cutoff at 48 kHz the ratio is 2, and the gain at Nyquist is 1 / sqrt (5),
        // about 0.447.
        const double nyquistGain = 1.0 / std::sqrt (ratio * ratio + 1.0);
        const double w = nyquistGain * nyquistGain / 2.0;
        const double c = std::cos (dsp::dspmath::radiansPerSample (v, fs));
        const double pm = w * (1.0 - c);
        const double qm = (1.0 + c) / 2.0;
        const double k = pm + qm - 0.5;
        const double e = 2.0 * (pm - qm) + c;
        // The pole solves k p^2 + e p + k = 0, the condition for half power at the cutoff. The two
        // roots multiply to 1, and this form picks the one inside the unit circle, which keeps the
        // filter stable. It also avoids dividing by k, which can be near zero.
        const double d = std::sqrt (std::max (e * e - 4.0 * k * k, 0.0)) - e;
        const double pole = d > 1e-12 ? 2.0 * k / d : 0.0;
        Section s;
        s.b0 = ((1.0 - pole) + (1.0 + pole) * nyquistGain) / 2.0;
        s.b1 = ((1.0 - pole) - (1.0 + pole) * nyquistGain) / 2.0;
        s.a1 = -pole;
        return s;
    }

    // Magnitude-matched second-order section.
    Section secondOrder (const PolePair& pair, double u, bool highPass)
    {
        const double zeta = pair.twoZeta / 2.0;
        Section s;
        // The analog pole pair is mapped through exp, which sets a1 and a2; the zeros below are
        // then chosen to match the magnitude.
        s.a1 = -2.0 * std::exp (-zeta * u) * std::cos (pair.r * u);
        s.a2 = std::exp (-pair.twoZeta * u);
        const double sinHalf = std::sin (u / 2.0);
        const double phi1 = sinHalf * sinHalf;
        const double phi0 = 1.0 - phi1;
        const double phi2 = 4.0 * phi0 * phi1;
        const double c = 1.0 + s.a1 + s.a2;
        const double a1Term = (1.0 - s.a1 + s.a2) * (1.0 - s.a1 + s.a2);
        // The squared magnitude of the denominator at the cutoff. Both branches use it to make the
        // section's gain there equal to Q.
        const double r = c * c * phi0 + a1Term * phi1 - 4.0 * s.a2 * phi2;
        if (highPass)
        {
            // A double zero at DC has magnitude 4 * phi1 at the cutoff, hence the divisor. The max
            // keeps a rounding error below zero out of the root.
            s.b0 = std::sqrt (std::max (r, 0.0)) * pair.q / (4.0 * phi1);
            s.b1 = -2.0 * s.b0;
            s.b2 = s.b0;
        }
        else
        {
            s.b0 = (c + std::sqrt (std::max ((r * pair.q * pair.q - c * c * phi0) / phi1, 0.0))) / 2.0;
            // b0 + b1 = c, the denominator's value at DC, so the low-pass gain there is 1.
            s.b1 = c - s.b0;
            s.b2 = 0.0;
        }
        return s;
    }

    // Transposed direct form II in double, states and outputs kept in single precision.
    void runSection (const Section& s, std::span<float> samples) noexcept
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
        for (auto& sample : samples)
        {
            const double x = sample;
            const auto y = static_cast<float> (s.b0 * x + s1);
            s1 = static_cast<float> (s2 + s.b1 * x - s.a1 * y);
            s2 = static_cast<float> (s.b2 * x - s.a2 * y);
            sample = y;
        }
    }

    std::uint64_t binaryGcd (std::uint64_t a, std::uint64_t b) noexcept
    {
        return std::gcd (a, b);
    }

    bool isWhole (double x) noexcept { return std::isfinite (x) && x == std::floor (x); }
} // namespace

// Settings of a switched-off filter count as well, so turning its knob is a change. A field left
// out of this comparison would not trigger a new preparation in applyCabIrShaping.
bool CabIrShaping::sameAs (const CabIrShaping& other) const noexcept
{
    return trimOn == other.trimOn && floatsEqual (trimFraction, other.trimFraction) && hpfOn == other.hpfOn
           && floatsEqual (hpfHz, other.hpfHz) && hpfSlope == other.hpfSlope && lpfOn == other.lpfOn
           && floatsEqual (lpfHz, other.lpfHz) && lpfSlope == other.lpfSlope && invertPolarity == other.invertPolarity;
}

void applyButterworth (std::span<float> samples, double rate, bool highPass, int slope, float cutoffHz)
{
    if (samples.empty() || ! (rate > 0.0))
        return;
    // The cutoff is held between 10 Hz and just below Nyquist: 7000 Hz at a rate of 8000 becomes
    // 3920 Hz.
    const double fc = cutoffHz < 10.0f ? 10.0 : std::min (static_cast<double> (cutoffHz), 0.49 * rate);
    const double u = dsp::dspmath::radiansPerSample (fc, rate);

    static constexpr PolePair order2[] { { 0.70710678, 1.41421356474619, 0.70710678 } };
    static constexpr PolePair order3[] { { 0.8660254037844386, 1.0, 1.0 } };
    static constexpr PolePair order4[] { { 0.3826834317625651, 1.8477590655217213, 0.5411961 },
                                         { 0.9238795319196831, 0.7653668675866948, 1.30656296 } };
    static constexpr PolePair order8[] { { 0.19509033068069703, 1.961570557359481, 0.50979558 },
                                         { 0.5555702393620111, 1.6629392161293661, 0.60134489 },
                                         { 0.8314696110088435, 1.1111404699115273, 0.89997622 },
                                         { 0.980785280437427, 0.3901806436884213, 2.56291545 } };

    // Each 6 dB per octave is one filter order. Odd orders need the first-order section: 18 runs
    // it and then the pair with Q 1. The Q values of a set multiply to 0.707 in the even orders
    // (0.5412 * 1.3066 for 24), so the whole cascade is 3 dB down at the cutoff. A slope not
    // listed below gets the 12 dB pair.
    const bool firstOrder = slope == 6 || slope == 18;
    std::span<const PolePair> pairs = order2;
    if (slope == 6)
        pairs = {};
    else if (slope == 18)
        pairs = order3;
    else if (slope == 24)
        pairs = order4;
    else if (slope == 48)
        pairs = order8;

    if (firstOrder)
        runSection (highPass ? firstOrderHighPass (fc, rate) : firstOrderLowPass (fc, rate), samples);
    for (const auto& pair : pairs)
        runSection (secondOrder (pair, u, highPass), samples);
}

void shapeCabIr (const CabIrSlot& slot, std::vector<float>& samples, double rate)
{
    const auto& shape = slot.shaping;
    const std::size_t n = samples.size();
    std::size_t kept = n;
    // The trim is a share of the length, so it means the same at the source rate and the device
    // rate. At least 64 samples stay, and a shorter response is not trimmed.
    if (shape.trimOn && n >= 64)
    {
        const float wanted = std::nearbyint (static_cast<float> (n) * shape.trimFraction);
        kept = std::min (n, static_cast<std::size_t> (std::max (64.0f, wanted)));
    }
    samples.resize (kept);

    if (kept < n)
    {
        const auto fourMs = static_cast<std::size_t> (std::max (0.0, std::nearbyint (rate * 0.004)));
        // A cut end would click, so it is faded over 4 ms (192 samples at 48 kHz) or a quarter of
        // what is kept, whichever is shorter: 400 kept samples fade over 100. The last factor is
        // 0.
        const std::size_t fade = std::min (kept / 4, fourMs);
        for (std::size_t i = 0; i < fade; ++i)
        {
            const float phase = static_cast<float> (dsp::dspmath::pi) * static_cast<float> (i + 1) / static_cast<float> (fade);
            samples[kept - fade + i] *= 0.5f * std::cos (phase) + 0.5f;
        }
    }
    if (shape.hpfOn)
        applyButterworth (samples, rate, true, shape.hpfSlope, shape.hpfHz);
    if (shape.lpfOn)
        applyButterworth (samples, rate, false, shape.lpfSlope, shape.lpfHz);
    if (shape.invertPolarity)
        for (auto& sample : samples)
            sample = -sample;
}

// Returns the gain that brings the weighted mean power of the response's first second to 1,
// limited to 30 dB either way. An empty response, a bad rate or near silence gives 1.
float cabIrLoudnessGain (std::span<const float> samples, double rate, bool bassWeighting)
{
    if (samples.empty() || ! (rate > 0.0))
        return 1.0f;
    double oneSecond = std::round (rate);
    if (! bassWeighting && rate > longestAnalysedRate)
        oneSecond = longestAnalysedRate;
    const auto analysed = static_cast<std::size_t> (std::min (static_cast<double> (samples.size()), oneSecond));
    // Zero padding to twice the length, then up to a power of two: 48000 samples give 96000 and a
    // transform of 131072.
    const auto target = static_cast<std::size_t> (std::min<double> (2.0 * static_cast<double> (analysed), largestAnalysis));
    std::size_t size = smallestAnalysis;
    while (size < target)
        size <<= 1;

    std::vector<std::complex<float>> bins (size);
    // The transform size is capped, and with bass weighting the analysed length is not, so it can
    // exceed the bins.
    const std::size_t taken = std::min (analysed, size);
    for (std::size_t i = 0; i < taken; ++i)
        bins[i] = { samples[i], 0.0f };
    dsp::complexFft (bins.data(), static_cast<int> (size), false);

    const std::size_t half = size / 2;
    double weighted = 0.0;
    double weights = 0.0;
    // Bin 0 (DC) is left out of both sums, and the bass weighting also leaves out Nyquist.
    const std::size_t last = bassWeighting ? half - 1 : half;
    for (std::size_t k = 1; k <= last; ++k)
    {
        const double f = static_cast<double> (k) * rate / static_cast<double> (size);
        double w;
        if (bassWeighting)
        {
            const double high = f / 120.0;
            const double low = 40.0 / f;
            // The bass weight passes roughly 40 to 120 Hz; the other weight falls to one half at 2
            // kHz.
            w = 1.0 / ((1.0 + high * high * high * high) * (1.0 + low * low * low * low));
        }
        else
        {
            const double x = f / 2000.0;
            w = 1.0 / (1.0 + x * x);
        }
        const double re = bins[k].real();
        const double im = bins[k].imag();
        weighted += w * (re * re + im * im);
        weights += w;
    }
    const double power = weights > 0.0 ? weighted / weights : 0.0;
    // Below -60 dB there is no level worth matching, and a power of 0 would break the logarithm.
    if (power < 1e-6)
        return 1.0f;
    // Power 4 gives about -6 dB and a gain of 0.5; power 0.25 gives a gain of 2.
    const auto d = static_cast<float> (-10.0 * std::log10 (power));
    if (d < -30.0f)
        return gainFloor;
    return std::pow (10.0f, std::min (d, 30.0f) / 20.0f);
}

// Returns round (n * ratio) samples, at least one, with the start of the source still at index 0.
// The source is padded with zeros so the kernel has room at both ends, and the leading padding is
// skipped again in the output.
std::vector<float> resampleCabIrSource (std::span<const float> source, double sourceRate, double deviceRate)
{
    const double n = static_cast<double> (source.size());
    const double ratio = deviceRate / sourceRate;
    const auto length = static_cast<std::size_t> (std::max (1.0, std::isfinite (ratio) ? std::round (n * ratio) : 1.0));

    std::size_t padding = edgePadding;
    if (isWhole (sourceRate) && isWhole (deviceRate) && deviceRate <= 16000000.0 && sourceRate > 0.0 && deviceRate > 0.0
        && sourceRate <= 16000000.0)
    {
        const auto from = static_cast<std::uint64_t> (sourceRate);
        const auto to = static_cast<std::uint64_t> (deviceRate);
        // After o source samples the two rates line up again. The padding becomes the smallest
        // multiple of o that is at least 64, so it maps to a whole number of output samples: from
        // 48000 to 44100, o is 160, the padding 160 and the skip exactly 147. Otherwise the skip
        // is rounded and the response can shift by part of a sample.
        const std::uint64_t o = from / binaryGcd (from, to);
        if (o <= 65536)
            padding = static_cast<std::size_t> (o + 63 - ((o + 63) % o));
    }

    std::vector<float> padded (padding + source.size() + edgePadding, 0.0f);
    std::copy (source.begin(), source.end(), padded.begin() + static_cast<std::ptrdiff_t> (padding));
    std::vector<float> output;
    // The resampler takes a 32-bit length. A longer source leaves the output empty and returns
    // zeros.
    if (padded.size() <= static_cast<std::size_t> (std::numeric_limits<std::int32_t>::max()))
        dsp::resampleSinc (output, padded.data(), static_cast<std::int32_t> (padded.size()), sourceRate, deviceRate,
                           dsp::SincSpec { 32, 8.0, 0.95 });

    std::vector<float> result (length, 0.0f);
    if (output.empty())
        return result;
    const auto skip = static_cast<std::size_t> (std::round (static_cast<double> (padding) * ratio));
    // A convolution sums over samples, so twice the rate would double the level; from 48 to 96 kHz
    // each sample is halved.
    const auto scale = static_cast<float> (sourceRate / deviceRate);
    for (std::size_t i = 0; i < length && skip + i < output.size(); ++i)
        result[i] = output[skip + i] * scale;
    return result;
}

void prepareCabIr (CabIrSlot& slot)
{
    std::vector<float> work = slot.source;
    shapeCabIr (slot, work, slot.sourceRate);
    // Measured at the source rate, so the level does not depend on the device rate.
    const float gain = cabIrLoudnessGain (work, slot.sourceRate, slot.bassWeighting);
    slot.durationSeconds = static_cast<float> (static_cast<double> (work.size()) / std::max (slot.sourceRate, 1.0));

    const bool sameRate = std::abs (slot.sourceRate - slot.deviceRate) <= std::max (slot.sourceRate, slot.deviceRate) * 1e-6;
    if (! sameRate)
    {
        // The cached copy is reused while it is filled, so whoever changes the source or the
        // device rate must clear it.
        if (slot.resampled.empty())
            slot.resampled = resampleCabIrSource (slot.source, slot.sourceRate, slot.deviceRate);
        work = slot.resampled;
        shapeCabIr (slot, work, slot.deviceRate);
    }
    for (auto& sample : work)
        sample *= gain;

    // A source set directly (not read from a file) may still overflow; it then plays silence.
    if (! std::all_of (work.begin(), work.end(), [] (float s) { return std::isfinite (s); }))
        work.clear();
    const auto loud = [] (float s) { return std::abs (s) >= silenceThreshold; };
    const auto first = std::find_if (work.begin(), work.end(), loud);
    std::vector<float> response;
    // With nothing audible and a convolver that has had no impulse since prepareCabIrSlot, there
    // is nothing to replace. Once it has been fed, a single zero has to go in, or the old response
    // would keep playing.
    if (first == work.end() && ! slot.convolverFed)
        return;
    if (first == work.end())
        response.assign (1, 0.0f);
    else
    {
        // The base of the reverse iterator is one past the last loud sample. Quiet samples in
        // between stay: 0, 0.5, 0, 0.2, 0 becomes 0.5, 0, 0.2.
        const auto last = std::find_if (work.rbegin(), work.rend(), loud).base();
        response.assign (first, last);
    }

    slot.convolver.setImpulse (response.data(), static_cast<int> (response.size()), slot.deviceRate);
    slot.convolverFed = true;
    // While the impulse is pending the flag stays as it is; retryCabIrInstall raises it once the
    // impulse is in.
    if (! slot.convolver.pending())
        slot.newResponse.store (true);
}

// Empties the slot for a new rate or layout but keeps its shaping, which the next installed
// response then gets.
void prepareCabIrSlot (CabIrSlot& slot, double rate, int channels, int largestBlock, bool bassWeighting)
{
    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.deviceRate = rate;
    slot.convolver.prepare (rate, channels, largestBlock, dsp::IrStage::maxIrLengthFor (dsp::IrStage::cabinetIrSeconds, rate));
    slot.bassWeighting = bassWeighting;
    slot.source.clear();
    slot.resampled.clear();
    slot.convolverFed = false;
    slot.newResponse.store (false);
}

// In a bass edition the trim and both filters read as off, while the polarity switch still
// applies.
CabIrShaping cabIrShapingFrom (juce::AudioProcessorValueTreeState& parameters, bool bassEdition)
{
    const auto value = [&parameters] (const char* id, float fallback)
    {
        const auto* raw = parameters.getRawParameterValue (id);
        return raw != nullptr ? raw->load() : fallback;
    };
    const int slopeCount = static_cast<int> (std::size (slopeDbPerOctave));
    CabIrShaping shaping;
    shaping.trimOn = ! bassEdition && value (ids::cabTrimOn, 0.0f) > 0.5f;
    shaping.trimFraction = value (ids::cabTrim, 1.0f);
    shaping.hpfOn = ! bassEdition && value (ids::cabHpfOn, 0.0f) > 0.5f;
    shaping.hpfHz = value (ids::cabHpfHz, 80.0f);
    shaping.hpfSlope = slopeDbPerOctave[choiceIndex (value (ids::cabHpfSlope, 1.0f), slopeCount)];
    shaping.lpfOn = ! bassEdition && value (ids::cabLpfOn, 0.0f) > 0.5f;
    shaping.lpfHz = value (ids::cabLpfHz, 7000.0f);
    shaping.lpfSlope = slopeDbPerOctave[choiceIndex (value (ids::cabLpfSlope, 1.0f), slopeCount)];
    shaping.invertPolarity = value (ids::cabPhase, 0.0f) > 0.5f;
    return shaping;
}

// True when the shaping changed, even with no source to prepare; it is stored and used at the next
// install.
bool applyCabIrShaping (CabIrSlot& slot, const CabIrShaping& shaping)
{
    const std::lock_guard<std::mutex> lock (slot.mutex);
    if (slot.shaping.sameAs (shaping))
        return false;
    slot.shaping = shaping;
    if (! slot.source.empty())
        prepareCabIr (slot);
    return true;
}

// True when nothing is left to install, false when the caller has to try again later.
bool retryCabIrInstall (CabIrSlot& slot)
{
    const std::lock_guard<std::mutex> lock (slot.mutex);
    if (! slot.convolver.pending())
        return true;
    if (! slot.convolver.tryInstall())
        return false;
    slot.newResponse.store (true);
    return true;
}
} // namespace meridian
