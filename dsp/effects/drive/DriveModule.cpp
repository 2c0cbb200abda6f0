/*
 * Distorts one channel in place, in chunks of up to 64 samples. Each chunk moves the knobs towards
 * their targets, splits the input into a direct and a filtered signal, and oversamples both. The
 * filtered one becomes a current, the diode solver turns it into a voltage, and the sum passes the
 * voicing, tone and level stages before it is decimated and clamped. prepare() must succeed before
 * process() does anything, and the first process() after reset() takes the targets without a
 * glide.
 */
#include "dsp/effects/drive/DriveModule.h"

#include "dsp/math/DspMath.h"
#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
constexpr double inputReference = 0.5;
constexpr double voicingLowpassHz = 600.0;
constexpr double shelfBoostDb = 9.0;
constexpr double gainMinDb = 18.5;
constexpr double gainMaxDb = 38.0;
constexpr double finalLowpassHz = 8500.0;
constexpr double toneShelfDb[11] { -4.6, -3.7, -2.3, -1.2, -0.5, 0.0, 0.6, 2.1, 4.9, 10.2, 13.5 };
constexpr double toneCornerHz[11] { 497, 403, 326, 100, 109, 300, 114, 420, 1063, 3187, 5289 };
constexpr double levelTrimDb[11] { -11.47, -12.7, -13.77, -14.76, -15.59, -16.33, -16.97, -17.53, -18.01, -18.42, -18.76 };

constexpr double seriesR = 4700.0;
constexpr double feedbackC = 5.1e-11;

// The cap at 0.45 of the rate keeps a corner below half the rate, where the tangent of the
// prewarping grows without bound; at 44100 Hz the cap is 19845 Hz.
double coefficient (double hz, double rate) noexcept
{
    const double g = dspmath::prewarp (std::min (hz, 0.45 * rate), rate);
    return g / (1.0 + g);
}
} // namespace

void driveModule::prepare (const StageSpec& spec)
{
    // Stays false on each early return, so process() leaves the samples untouched after a failed
    // prepare.
    ready = false;
    const double fs = spec.sampleRate > 0.0 ? spec.sampleRate : 48000.0;
    // The default keeps the inner rate in a similar range: 48000 x 8, 96000 x 4 and 192000 x 2 all
    // give 384000 Hz.
    const int f = requestedFactor > 0 ? requestedFactor : fs <= 50000.0 ? 8 : fs <= 100000.0 ? 4 : 2;
    if (f < 2 || f > 8)
        return;
    if (! oversampler.design (f, 2, 64))
        return;
    sampleRate = fs;
    factor = f;
    // Knob travel per 64 samples. At 48000 Hz it is 0.667, or 500 units a second, so a full sweep
    // from 0 to 10 takes 20 ms.
    knobStep = static_cast<float> (32000.0 / fs);
    // One-pole smoothing with a 10 ms time constant, taken once per 64 samples; about 0.125 at
    // 48000 Hz.
    volumeCoefficient = 1.0 - std::exp (-64000.0 / (10.0 * fs));
    solveVoltages = detail::chooseDiodeVoltages();
    reset();
    ready = true;
}

void driveModule::setTargets (float g, float t, float v) noexcept
{
    // std::clamp passes a NaN through, and design() would then turn it into a table index.
    gainTarget = std::isnan (g) ? 5.0f : g;
    toneTarget = std::isnan (t) ? 5.0f : t;
    volumeTarget = std::isnan (v) ? 0.0f : v;
}

void driveModule::reset() noexcept
{
    oversampler.clear();
    for (auto* s : sections())
        *s = {};
    // Makes the next process() call design() before filtering, which restores the coefficients
    // wiped with the sections.
    initialised = designedOnce = false;
}

double driveModule::levelFor() const noexcept
{
    const double k = std::isnan (gain) ? 5.0 : std::clamp (static_cast<double> (gain), 0.0, 10.0);
    const int whole = static_cast<int> (std::floor (k));
    const int i = std::min (whole, 9);
    const double u = k - i;
    const double p0 = levelTrimDb[std::max (i - 1, 0)], p1 = levelTrimDb[i], p2 = levelTrimDb[i + 1];
    const double p3 = levelTrimDb[std::min (whole, 8) + 2];
    const double trimDb = p1 + 0.5 * u * ((p2 - p0) + u * ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) + u * (3.0 * (p1 - p2) + p3 - p0)));
    return std::pow (10.0, (trimDb + smoothedVolumeDb) / 20.0);
}

void driveModule::design() noexcept
{
    const double g = std::clamp (static_cast<double> (gain), 0.0, 10.0) / 10.0;
    const double gainDb = gainMinDb + (gainMaxDb - gainMinDb) * g;
    // Solved from gain = 1 + R / seriesR. Knob 0 (18.5 dB) gives about 34.8 kOhm and knob 10 (38
    // dB) about 369 kOhm, both inside the range for which DiodePair states its accuracy.
    feedbackResistance = (std::pow (10.0, gainDb / 20.0) - 1.0) * seriesR;

    const double t = std::clamp (static_cast<double> (tone), 0.0, 10.0);
    const int i = std::min (static_cast<int> (std::floor (t)), 9);
    const double u = t - i;
    const double toneDb = toneShelfDb[i] + (toneShelfDb[i + 1] - toneShelfDb[i]) * u;
    // Frequencies are interpolated by ratio, decibels linearly: tone 7.5 gives 3.5 dB at sqrt (420
    // * 1063), about 668 Hz.
    const double toneHz = toneCornerHz[i] * std::pow (toneCornerHz[i + 1] / toneCornerHz[i], u);
    toneGain = std::pow (10.0, toneDb / 20.0);
    toneActive = tone != 5.0f;

    const double fo = sampleRate * factor;
    // These two run before the oversampler and are designed for the base rate; the rest run after
    // it, at fo.
    inputSection.g = coefficient (720.0, sampleRate);
    // The corner falls as gain rises: about 8.5 kHz at knob 10, while the 89.6 kHz of knob 0 is
    // held at the cap in coefficient().
    feedbackSection.g = coefficient (1.0 / (2.0 * dspmath::pi * feedbackResistance * feedbackC), sampleRate);
    voicingSection.g = coefficient (voicingLowpassHz, fo);
    shelfSection.g = coefficient (1500.0, fo);
    toneSection.g = coefficient (toneHz, fo);
    dcSection.g = coefficient (12.0, fo);
    finalActive = finalLowpassHz > 0.0;
    if (finalActive)
        finalSection.g = coefficient (finalLowpassHz, fo);
    shelfFactor = std::pow (10.0, shelfBoostDb / 20.0) - 1.0;

    // The first design has no earlier values to ramp from, so both ends of each ramp are set
    // equal. levelFor() reads smoothedVolumeDb, which must therefore be set first.
    if (! designedOnce)
    {
        previousFeedbackResistance = feedbackResistance;
        smoothedVolumeDb = std::clamp (static_cast<double> (volume), -12.0, 12.0);
        level = previousLevel = levelFor();
        designedOnce = true;
    }
}

// Unlike reset(), this keeps the coefficients and knob positions, so processing goes on without a
// new design.
void driveModule::clearState() noexcept
{
    oversampler.clear();
    for (auto* s : sections())
        s->s = 0.0;
}

void driveModule::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    float* samples = numChannels > 0 && channels != nullptr ? channels[0] : nullptr;
    if (! ready || numSamples <= 0 || samples == nullptr)
        return;
    if (! initialised)
    {
        gain = gainTarget;
        tone = toneTarget;
        volume = volumeTarget;
        initialised = true;
        design();
    }

    for (int done = 0; done < numSamples;)
    {
        const int m = std::min (64, numSamples - done);
        // Scales the knob and volume steps for a short chunk, so the glide hardly depends on the
        // block size.
        const float w = static_cast<float> (m) / 64.0f;
        // Taken before design() and levelFor() change them: these are the starting points of the
        // ramps below.
        previousFeedbackResistance = feedbackResistance;
        previousLevel = level;

        const float step = knobStep * w;
        auto approach = [step] (float& value, float target) {
            const float distance = target - value;
            if (! (std::abs (distance) >= 1e-6f))
                return false;
            value = std::abs (distance) <= step ? target : value + (distance > 0.0f ? step : -step);
            return true;
        };
        const bool gainMoved = approach (gain, gainTarget);
        const bool toneMoved = approach (tone, toneTarget);
        if (gainMoved || toneMoved)
            design();
        volume = volumeTarget;
        const double v = std::clamp (static_cast<double> (volumeTarget), -12.0, 12.0);
        if (std::abs (v - smoothedVolumeDb) <= 1e-4)
            smoothedVolumeDb = v;
        else
            smoothedVolumeDb += w * (v - smoothedVolumeDb) * volumeCoefficient;
        level = levelFor();

        float* x = samples + done;
        for (int i = 0; i < m; ++i)
        {
            // A NaN or infinity would stay in the filter memories, so it enters as 0.
            const double in = std::isfinite (x[i]) ? x[i] / inputReference : 0.0;
            base[0][i] = static_cast<float> (in);
            const double h = in - inputSection.lowpass (in);
            base[1][i] = static_cast<float> (feedbackSection.lowpass (h));
        }
        const float* ins[] { base[0], base[1] };
        float* outs[] { high[0], high[1] };
        oversampler.interpolate (ins, 2, m, outs);

        const int total = factor * m;
        // The voltages first, each sample's solve on its own and side by side, then the filters
        // after the clipper.
        const double perSample = 1.0 / total;
        for (int k = 0; k < total; ++k)
        {
            // Runs from 1 / total to 1, so the last sample reaches the new value exactly and the
            // next chunk carries on from it.
            const double r = static_cast<double> (k + 1) * perSample;
            solve.resistances[k] = previousFeedbackResistance + (feedbackResistance - previousFeedbackResistance) * r;
            solve.currents[k] = high[1][k] * (1.0 / seriesR);
        }
        solveVoltages (solve.currents, solve.resistances, solve.voltages, total);
        for (int k = 0; k < total; ++k)
        {
            const double r = static_cast<double> (k + 1) * perSample;
            // Input plus feedback voltage: without diode conduction this is in * (1 + R / seriesR)
            // for signals the two base-rate filters leave alone.
            double y = high[0][k] + solve.voltages[k];
            y = y - dcSection.lowpass (y);
            const double a = voicingSection.lowpass (y);
            const double b = shelfSection.lowpass (a);
            y = a + (a - b) * shelfFactor;
            // Runs even when the tone shelf is off, so its memory is current when the knob leaves
            // 5.
            const double c = toneSection.lowpass (y);
            if (toneActive)
                y = c + (y - c) * toneGain;
            if (finalActive)
                y = finalSection.lowpass (y);
            auto out = static_cast<float> ((previousLevel + (level - previousLevel) * r) * y * inputReference);

            const float magnitude = std::abs (out);
            if (magnitude > 0.7498942f)
            {
                // Soft knee with slope 1 at the threshold and slope 0 at q = 3, where it reaches
                // its ceiling of 0.7498942 + 0.08788162 = 0.8377758. At q = 1 the curve gives 28 /
                // 36, so a magnitude of 0.8377758 becomes 0.8182466.
                const float q = std::clamp ((magnitude - 0.7498942f) / 0.08788162f, -3.0f, 3.0f);
                const float shaped = q * (q * q + 27.0f) / (9.0f * q * q + 27.0f) * 0.08788162f + 0.7498942f;
                out = std::copysign (shaped, out);
            }
            high[0][k] = out;
        }
        oversampler.decimate (0, high[0], m, x);
        for (int i = 0; i < m; ++i)
            if (std::abs (x[i]) > 0.8912509f)
                x[i] = std::copysign (0.8912509f, x[i]);
        done += m;
    }

    // Recursive filters keep a NaN or infinity for good, so one bad memory clears them all,
    // together with the oversampler.
    bool healthy = true;
    for (auto* s : sections())
        healthy = healthy && std::isfinite (s->s);
    if (! healthy)
        clearState();
    else
    {
        for (auto* s : sections())
            if (std::abs (s->s) < 1e-25)
                s->s = 0.0;
    }
}
} // namespace meridian::dsp
