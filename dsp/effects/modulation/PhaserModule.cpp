/*
 * Runs each sample through a chain of six allpass stages and mixes the result with the input in
 * place. process turns the settings into clamped targets, smooths them sample by sample, solves
 * the feedback loop algebraically and only then updates the stage states. prepare supplies the
 * smoothing coefficients, so it comes before process. snapTo skips the smoothing by placing the
 * smoothed values on their targets. The LFO phase and the stage states carry over from call to
 * call.
 */
#include "dsp/effects/modulation/PhaserModule.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace meridian::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double smooth (double value, double target, double coefficient) noexcept
{
    // The gap shrinks by the coefficient each sample. Within 1e-9 the value lands exactly on the
    // target, so a mix heading for 0 really gets there instead of creeping towards it.
    const double next = target + (value - target) * coefficient;
    return std::abs (next - target) <= 1e-9 ? target : next;
}

double finiteOr (float x, double fallback) noexcept
{
    return std::isfinite (x) ? static_cast<double> (x) : fallback;
}
} // namespace

phaserModule::Targets phaserModule::targetsOf (const Settings& s) noexcept
{
    // Non-finite inputs are replaced before the clamp, because a NaN would pass through clamp and
    // stay in the smoothed values. A stage count other than 6 gives blend 0, the four-stage sound.
    return { std::clamp (finiteOr (s.mix, 0.0), 0.0, 1.0), std::clamp (finiteOr (s.rateHz, 0.05), 0.0, 8.0),
             std::clamp (finiteOr (s.depth, 0.0), 0.0, 1.0), std::clamp (finiteOr (s.feedback, 0.0), 0.0, 0.5),
             s.stages == 6 ? 1.0 : 0.0 };
}

void phaserModule::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 48000.0;
    coefFast = std::exp (-1.0 / (0.02 * sampleRate));
    coefRate = std::exp (-1.0 / (0.05 * sampleRate));
    reset();
}

void phaserModule::reset() noexcept
{
    for (auto& ch : stage)
        std::fill (std::begin (ch), std::end (ch), 0.0);
    // Zero differs from either valid count, so the next process call takes the channel-change
    // branch and clears both rows.
    channels = 0;
    lfoPhase = 0.0;
}

void phaserModule::snapTo (const Settings& settings) noexcept
{
    const auto t = targetsOf (settings);
    mixSm = t.mix;
    rateSm = t.rate;
    depthSm = t.depth;
    feedbackSm = t.feedback;
    blendSm = t.blend;
    for (auto& ch : stage)
        std::fill (std::begin (ch), std::end (ch), 0.0);
    lfoPhase = 0.0;
}

void phaserModule::process (float* const* channelData, int numChannels, int numSamples, const Settings& settings) noexcept
{
    if (numSamples <= 0 || channelData == nullptr || channelData[0] == nullptr)
        return;
    numChannels = std::clamp (numChannels, 1, 2);
    if (numChannels == 2 && channelData[1] == nullptr)
        return;

    if (numChannels != channels)
    {
        // Clears just the rows that were not running before or stop now: 1 to 2 or 2 to 1 clears
        // row 1, while 0 to 2 clears both.
        for (int c = std::min (numChannels, channels); c < 2; ++c)
            std::fill (std::begin (stage[c]), std::end (stage[c]), 0.0);
        channels = numChannels;
    }

    const auto t = targetsOf (settings);
    for (int i = 0; i < numSamples; ++i)
    {
        depthSm = smooth (depthSm, t.depth, coefFast);
        feedbackSm = smooth (feedbackSm, t.feedback, coefFast);
        blendSm = smooth (blendSm, t.blend, coefFast);
        mixSm = smooth (mixSm, t.mix, coefFast);
        rateSm = smooth (rateSm, t.rate, coefRate);

        double fb = feedbackSm;
        // Caps feedback so that the peak gain, (1 - mix) + mix * (1 + fb) / (1 - fb), stays at 2.
        // Mix 1 allows 1/3 and mix 0.75 allows 0.4; at mix 0.5 the cap equals the 0.5 maximum, so
        // it sets in without a jump.
        if (mixSm > 0.5 && feedbackSm > 1.0 / (2.0 * mixSm + 1.0))
            fb = 1.0 / (2.0 * mixSm + 1.0);
        const double w = blendSm;
        const double d = std::clamp (depthSm, 0.0, 1.0);

        for (int c = 0; c < numChannels; ++c)
        {
            double p = lfoPhase + (c == 1 ? 0.25 : 0.0);
            p -= std::floor (p);
            const double lfo = std::clamp (std::sin (twoPi * p), -1.0, 1.0);
            // The cap at 0.45 of the sample rate keeps the tangent below its pole at low rates.
            const double fc = std::min (707.1067811865476 * std::exp2 (lfo * d * 1.8219280948873624), 0.45 * sampleRate);
            const double g = std::tan (M_PI * fc / sampleRate);
            const double G = g / (1.0 + g);
            // Each stage's output is P times its input plus Q times its state, which lets the loop
            // be solved before a state changes.
            const double P = 2.0 * G - 1.0;
            const double Q = 2.0 * (1.0 - G);
            double* s = stage[c];

            const double r4 = ((Q * s[0] * P + Q * s[1]) * P + Q * s[2]) * P + Q * s[3];
            const double r6 = (r4 * P + Q * s[4]) * P + Q * s[5];
            const double p2 = P * P;
            const double p4 = p2 * p2;
            const double K = (1.0 - w) * p4 + w * p4 * p2;
            const double S = (1.0 - w) * r4 + w * r6;

            const double x = channelData[c][i];
            // With y = K * u + S and u = x + fb * y, this is the solution for u. |P| is below 1
            // and fb at most 0.5, so the divisor stays above 0.5.
            const double u = (x + fb * S) / (1.0 - fb * K);
            double v = u, y4 = 0.0;
            // All six stages run even when four are heard, so the last two hold current states
            // when the blend moves.
            for (int k = 0; k < 6; ++k)
            {
                const double vv = (v - s[k]) * G;
                const double lp = s[k] + vv;
                s[k] = lp + vv;
                v = 2.0 * lp - v;
                if (k == 3)
                    y4 = v;
            }
            const double y = (1.0 - w) * y4 + w * v;
            channelData[c][i] = static_cast<float> (x + mixSm * (y * (1.0 + fb) - x));
        }
        lfoPhase += rateSm / sampleRate;
        lfoPhase -= std::floor (lfoPhase);
    }

    for (int c = 0; c < numChannels; ++c)
        for (auto& s : stage[c])
            if (! std::isfinite (s) || std::abs (s) < 1e-15)
                s = 0.0;
}
} // namespace meridian::dsp
