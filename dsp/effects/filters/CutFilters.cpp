#include "dsp/effects/filters/CutFilters.h"

#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
cutFilters::cutFilters() noexcept
{
    hp.isHighPass = true;
    lp.isHighPass = false;
    prepare (StageSpec { 48000.0, 0, 0 });
}

void cutFilters::prepare (const StageSpec& spec) noexcept
{
    const double rate = spec.sampleRate;
    sampleRate = rate;
    fadeStep = static_cast<float> (1000.0 / (15.0 * rate));
    glide = std::exp (-32.0 / (0.03 * rate / 4.6));
    initialised = false;
}

void cutFilters::reset() noexcept
{
    initialised = false;
}

void cutFilters::design (CutFilter& f) const noexcept
{
    const double corner = f.frequency < 1.0 ? 1.0 : std::min (f.frequency, 0.45 * sampleRate);
    const double w = dspmath::radiansPerSample (corner, sampleRate);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double cw = std::cos (w);
    if (f.isHighPass)
    {
        f.b0 = (1.0 + cw) / 2.0 / a0;
        f.b1 = -(1.0 + cw) / a0;
    }
    else
    {
        f.b0 = (1.0 - cw) / 2.0 / a0;
        f.b1 = (1.0 - cw) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
}

void cutFilters::process (float* const* channels, int numChannels, int numSamples, const CutSettings& s) noexcept
{
    if (numSamples <= 0)
        return;
    numChannels = std::clamp (numChannels, 0, 2);
    if (channels == nullptr)
        numChannels = 0;
    if (! initialised)
    {
        for (auto* f : { &hp, &lp })
        {
            const bool on = f->isHighPass ? s.hpOn : s.lpOn;
            f->mix = on ? 1.0f : 0.0f;
            f->frequency = f->isHighPass ? s.hpHz : s.lpHz;
            design (*f);
            for (int c = 0; c < 2; ++c)
                f->z1[c] = f->z2[c] = 0.0;
            f->blockPhase = 0;
        }
        initialised = true;
        // No fade or glide on the set-up call.
        runFilter (hp, channels, numChannels, numSamples, s.hpOn, hp.frequency);
        runFilter (lp, channels, numChannels, numSamples, s.lpOn, lp.frequency);
        return;
    }
    runFilter (hp, channels, numChannels, numSamples, s.hpOn, s.hpHz);
    runFilter (lp, channels, numChannels, numSamples, s.lpOn, s.lpHz);
}

void cutFilters::runFilter (CutFilter& f, float* const* channels, int numChannels, int numSamples, bool on, double target) noexcept
{
    if (! on && f.mix <= 0.0f)
    {
        if (target != f.frequency)
        {
            f.frequency = target;
            design (f);
        }
        f.blockPhase = (f.blockPhase + numSamples) % 32;
        return;
    }

    const float mixTarget = on ? 1.0f : 0.0f;
    int done = 0;
    while (done < numSamples)
    {
        const int chunk = std::min (32 - f.blockPhase, numSamples - done);
        if (f.blockPhase == 0)
        {
            // At its target a filter takes no logarithm: the glide only starts where they differ.
            if (target != f.frequency)
            {
                const double before = f.frequency;
                if (std::abs (std::log (target / f.frequency)) > 0.001)
                    f.frequency = std::exp ((std::log (f.frequency) - std::log (target)) * glide + std::log (target));
                else
                    f.frequency = target;
                if (f.frequency != before)
                    design (f);
            }
        }

        const float startMix = f.mix;
        float endMix = startMix;
        for (int c = 0; c < numChannels; ++c)
        {
            float* x = channels[c] + done;
            double z1 = f.z1[c], z2 = f.z2[c];
            float mix = startMix;
            for (int i = 0; i < chunk; ++i)
            {
                const double in = x[i];
                const double y = f.b0 * in + z1;
                z1 = f.b1 * in - f.a1 * y + z2;
                z2 = f.b2 * in - f.a2 * y;
                if (mix == mixTarget)
                    x[i] = on ? static_cast<float> (y) : x[i]; // faded out: the input untouched
                else
                {
                    mix = on ? std::min (mix + fadeStep, 1.0f) : std::max (mix - fadeStep, 0.0f);
                    x[i] = static_cast<float> (in + (y - in) * mix);
                }
            }
            if (! std::isfinite (z1) || ! std::isfinite (z2))
                z1 = z2 = 0.0;
            f.z1[c] = z1;
            f.z2[c] = z2;
            endMix = mix;
        }
        if (numChannels == 0 && startMix != mixTarget)
        {
            const float change = fadeStep * static_cast<float> (chunk);
            endMix = on ? std::min (startMix + change, 1.0f) : std::max (startMix - change, 0.0f);
        }
        f.mix = endMix;
        done += chunk;
        f.blockPhase = (f.blockPhase + chunk) % 32;
        if (! on && f.mix <= 0.0f)
        {
            for (int c = 0; c < 2; ++c)
                f.z1[c] = f.z2[c] = 0.0;
            f.blockPhase = (f.blockPhase + (numSamples - done)) % 32;
            return;
        }
    }
}
} // namespace meridian::dsp
