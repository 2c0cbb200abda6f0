/*
 * Turns equaliser settings into second-order section coefficients and filters audio in place
 * through them. A changed setting makes update call redesign, which refills a fixed array of
 * thirteen sections; process then runs the enabled ones over the block in array order, each
 * feeding the next. The design functions are pure and take the rate as an argument, so prepare has
 * to store the rate before it redesigns. Filter memory sits in the sections beside the
 * coefficients and outlives a redesign.
 */
#include "dsp/effects/filters/Equaliser.h"

#include <algorithm>
#include <cmath>

namespace meridian::dsp
{
namespace
{
// Matched second-order sections after M. Vicanek, "Matched Second Order Digital
// Filters" (2016): impulse-invariant poles, numerator solved from the analogue
// magnitude: the cuts at DC and the corner, the peak at
// DC and in value and slope at its centre. Nyquist is not held by the low-pass or the peak.
struct Coefficients
{
    // Already divided by the leading denominator term, so five numbers suffice; the defaults pass
    // the signal unchanged.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Corner in radians per sample, with phi0 = cos^2(omega / 2) and phi1 = sin^2(omega / 2), which
// sum to 1. The squared magnitude of a second-order polynomial is then X0 * phi0 + X1 * phi1 + 4 *
// X2 * phi0 * phi1, the form the designs below solve.
struct Warp
{
    double omega, phi0, phi1;
};

Warp warp (double hz, double fs) noexcept
{
    const double f = std::clamp (hz, 10.0, 0.49 * fs);
    const double w = 2.0 * M_PI * f / fs;
    const double s = std::sin (w / 2.0);
    return { w, 1.0 - s * s, s * s };
}

void poles (double zeta, double w, double& a1, double& a2) noexcept
{
    // Up to zeta 1 the poles are a complex pair and give a cosine; above 1 they are real and need
    // cosh, as the other square root would be NaN.
    const double decay = std::exp (-zeta * w);
    a1 = zeta <= 1.0 ? -2.0 * decay * std::cos (std::sqrt (1.0 - zeta * zeta) * w)
                     : -2.0 * decay * std::cosh (std::sqrt (zeta * zeta - 1.0) * w);
    a2 = std::exp (-2.0 * zeta * w);
}

Coefficients secondOrder (bool highPass, double hz, double zeta, double fs) noexcept
{
    const auto [w, phi0, phi1] = warp (hz, fs);
    const double q = 1.0 / (2.0 * zeta);
    Coefficients c;
    poles (zeta, w, c.a1, c.a2);
    // A0 and A1 are the squared denominator at DC and at Nyquist, R the squared denominator at the
    // corner.
    const double A0 = (1.0 + c.a1 + c.a2) * (1.0 + c.a1 + c.a2);
    const double A1 = (1.0 - c.a1 + c.a2) * (1.0 - c.a1 + c.a2);
    const double R = A0 * phi0 + A1 * phi1 - 16.0 * c.a2 * phi0 * phi1;
    if (highPass)
    {
        // The numerator b0 * (1 - 1/z)^2 has magnitude 4 * b0 * phi1 at the corner, so this b0
        // makes the gain there exactly q.
        c.b0 = q * std::sqrt (std::max (R, 0.0)) / (4.0 * phi1);
        c.b1 = -2.0 * c.b0;
        c.b2 = c.b0;
    }
    else
    {
        // With b2 at 0, b0 + b1 = sqrt(A0) gives unity gain at DC, and b0 - b1 = sqrt(B1) is
        // solved for a corner gain of q. The max keeps a negative B1 from becoming NaN.
        const double B1 = (R * q * q - A0 * phi0) / phi1;
        c.b0 = (std::sqrt (std::max (B1, 0.0)) + std::sqrt (A0)) / 2.0;
        c.b1 = std::sqrt (A0) - c.b0;
        c.b2 = 0.0;
    }
    return c;
}

Coefficients firstOrder (bool highPass, double hz, double fs) noexcept
{
    const double f = std::clamp (hz, 10.0, 0.49 * fs);
    Coefficients c;
    if (highPass)
    {
        // Bilinear transform with a prewarped corner, unlike the second-order sections: zero at
        // DC, gain 1 at Nyquist. At f = fs / 4, K is 1, so b0 is 0.5 and a1 is 0.
        const double K = std::tan (M_PI * f / fs);
        c.b0 = 1.0 / (1.0 + K);
        c.b1 = -c.b0;
        c.a1 = (K - 1.0) / (K + 1.0);
    }
    else
    {
        const double w = 2.0 * M_PI * f / fs;
        // C is the analogue one-pole magnitude at Nyquist. The numerator below yields gain 1 at DC
        // and C at Nyquist whatever the pole p is.
        const double C = 1.0 / std::sqrt ((fs / (2.0 * f)) * (fs / (2.0 * f)) + 1.0);
        const double h = C * C / 2.0;
        const double cw = std::cos (w);
        const double S0 = (1.0 + cw) / 2.0;
        // Half power at the corner leads to S * p^2 + V * p + S = 0. The two roots multiply to 1,
        // and 2 * S / U is the one inside the unit circle, found without dividing by S, which
        // crosses zero as the corner rises.
        const double V = 2.0 * (h * (1.0 - cw) - S0) + cw;
        const double S = S0 + h * (1.0 - cw) - 0.5;
        const double U = std::sqrt (std::max (V * V - 4.0 * S * S, 0.0)) - V;
        const double p = U > 1e-12 ? 2.0 * S / U : 0.0;
        c.b0 = (C * (1.0 + p) + 1.0 - p) / 2.0;
        c.b1 = (1.0 - p - C * (1.0 + p)) / 2.0;
        c.a1 = -p;
    }
    return c;
}

Coefficients peakingBoost (double hz, double q, double g, double fs) noexcept
{
    const auto [w, phi0, phi1] = warp (hz, fs);
    const double zeta = 1.0 / (2.0 * q);
    Coefficients c;
    poles (zeta, w, c.a1, c.a2);
    const double A0 = (1.0 + c.a1 + c.a2) * (1.0 + c.a1 + c.a2);
    const double A1 = (1.0 - c.a1 + c.a2) * (1.0 - c.a1 + c.a2);
    const double A2 = -4.0 * c.a2;
    // R1 and R2 are the squared denominator and its derivative by phi1 at the centre, times g
    // squared. A numerator that matches both has gain g there with zero slope, so the peak sits on
    // hz.
    const double R1 = (A0 * phi0 + A1 * phi1 + 4.0 * phi0 * phi1 * A2) * g * g;
    const double R2 = (A1 - A0 + 4.0 * (phi0 - phi1) * A2) * g * g;
    const double B0 = A0;
    const double B2 = (R1 - R2 * phi1 - B0) / (4.0 * phi1 * phi1);
    const double B1 = R2 + B0 + 4.0 * (phi1 - phi0) * B2;
    const double sB0 = std::sqrt (std::max (B0, 0.0)), sB1 = std::sqrt (std::max (B1, 0.0));
    // W is b0 + b2 and -B2 / 4 is b0 * b2, so b0 is the larger root of a quadratic and b2 follows
    // from the product.
    const double W = (sB0 + sB1) / 2.0;
    c.b0 = (W + std::sqrt (std::max (W * W + B2, 0.0))) / 2.0;
    c.b1 = (sB0 - sB1) / 2.0;
    c.b2 = c.b0 != 0.0 ? -B2 / (4.0 * c.b0) : 0.0;
    return c;
}

Coefficients peaking (double hz, double q, double db, double fs) noexcept
{
    const double g = std::pow (10.0, db / 20.0);
    // At -6 dB, g is 0.501, so a boost of 1.995 is designed and its numerator and denominator
    // trade places, all divided by b0 to keep the leading denominator term 1. A g of 0 must not
    // reach the 1 / g.
    if (g > 0.0 && g < 1.0)
    {
        // A cut is the exact inverse of the boost by 1/G.
        const auto p = peakingBoost (hz, q, 1.0 / g, fs);
        return { 1.0 / p.b0, p.a1 / p.b0, p.a2 / p.b0, p.b1 / p.b0, p.b2 / p.b0 };
    }
    return peakingBoost (hz, q, g, fs);
}

// Gain is 1 at DC, and the squared prototype gain at the corner is g, half the decibels. g must
// not be exactly 1: Gn, G1 and G2 would all be 1, v would be 0 and the divisions would give NaN.
Coefficients highShelfOfGain (double hz, double g, double fs) noexcept
{
    const double f = std::clamp (hz, 10.0, 0.49 * fs);
    const double w = 2.0 * f / fs;
    const double u = w * w;
    const double k1 = w / std::sqrt (1.543 * u + 0.16);
    const double k2 = w / std::sqrt (3.806 * u + 0.947);
    const double sp = std::sin (k1 * M_PI / 2.0), sq = std::sin (k2 * M_PI / 2.0);
    const double p = sp * sp, q = sq * sq;
    const double u2 = u * u;
    const double k14 = k1 * k1 * k1 * k1, k24 = k2 * k2 * k2 * k2;
    const double Gn = (g + u2) / (1.0 / g + u2);
    const double G1 = (k14 * g + u2) / (k14 / g + u2);
    const double G2 = (k24 * g + u2) / (k24 / g + u2);
    const double z = G1 - 1.0;
    const double alpha0 = (Gn - G2) * q * q;
    const double alpha1 = -p * z * (1.0 - p);
    const double v = (Gn - G1) * p * p;
    const double beta = (1.0 - q) * (G2 - 1.0);
    const double gamma0 = (1.0 - p) * z * alpha0 - v * beta;
    const double gamma1 = q * q * (Gn - G2) * alpha1 + v * beta * q;
    const double delta = gamma0 / gamma1;
    // Z is the squared denominator at Nyquist for a DC value of 1, and Gn * Z the numerator's, so
    // the Nyquist gain follows the prototype.
    const double Z = (z * (1.0 - p) - alpha1 * delta) / v;
    const double A = (std::sqrt (std::max (Z, 0.0)) + 1.0) / 2.0;
    const double B = (delta - Z) / 4.0;
    const double C = (1.0 + std::sqrt (std::max (Gn * Z, 0.0))) / 2.0;
    const double D = (delta - Gn * Z) / 4.0;
    const double E0 = (C + std::sqrt (std::max (C * C + D, 0.0))) / 2.0;
    const double E1 = (A + std::sqrt (std::max (A * A + B, 0.0))) / 2.0;
    const double k = 1.0 / E1;
    Coefficients c;
    c.b0 = E0 * k;
    c.b1 = (1.0 - C) * k;
    c.b2 = -D * k / (4.0 * E0);
    c.a1 = (1.0 - A) * k;
    c.a2 = -B * k * k / 4.0;
    return c;
}

Coefficients shelf (bool high, double hz, double db, double fs) noexcept
{
    const double G = std::pow (10.0, db / 20.0);
    // Shelves are designed even at 0 dB, so a flat gain is nudged to 1.00001 to keep the
    // coefficients finite.
    const bool flat = std::abs (1.0 - G) < 1e-6;
    if (high)
        return highShelfOfGain (hz, flat ? 1.00001 : G, fs);
    // A low shelf is a high shelf of 1 / G scaled by G: at +6 dB the top becomes 0.501 * 1.995 = 1
    // and DC becomes 1.995.
    auto c = highShelfOfGain (hz, flat ? 1.00001 : 1.0 / G, fs);
    const double scale = flat ? 1.0 / 1.00001 : G;
    c.b0 *= scale;
    c.b1 *= scale;
    c.b2 *= scale;
    return c;
}

void assign (EqSection& s, const Coefficients& c) noexcept
{
    s.b0 = c.b0, s.b1 = c.b1, s.b2 = c.b2, s.a1 = c.a1, s.a2 = c.a2;
}

/** Designs the cut sections of one slope; returns how many are on. */
int designCut (EqSection* first, bool highPass, double hz, int slope, double fs) noexcept
{
    // Butterworth cascades: a second-order section has gain 1 / (2 * zeta) at the corner, and the
    // product is 0.7071, for 24 dB/oct 0.5412 * 1.3066. Sections past the returned count keep old
    // coefficients, so the caller must leave them off.
    switch (slope)
    {
        case 6:
            assign (first[0], firstOrder (highPass, hz, fs));
            return 1;
        case 18:
            assign (first[0], firstOrder (highPass, hz, fs));
            assign (first[1], secondOrder (highPass, hz, 0.5, fs));
            return 2;
        case 24:
            assign (first[0], secondOrder (highPass, hz, 0.9238795, fs));
            assign (first[1], secondOrder (highPass, hz, 0.3826834, fs));
            return 2;
        case 48:
            assign (first[0], secondOrder (highPass, hz, 0.98078528, fs));
            assign (first[1], secondOrder (highPass, hz, 0.83146961, fs));
            assign (first[2], secondOrder (highPass, hz, 0.55557023, fs));
            assign (first[3], secondOrder (highPass, hz, 0.19509032, fs));
            return 4;
        default:
            assign (first[0], secondOrder (highPass, hz, 0.70710678, fs));
            return 1;
    }
}

// A field added to EqSettings has to be compared here too, or changing it alone will not trigger a
// redesign.
bool sameSettings (const EqSettings& a, const EqSettings& b) noexcept
{
    // NaN compares unequal, so a NaN always counts as a change.
    return a.hpOn == b.hpOn && a.hpHz == b.hpHz && a.hpSlope == b.hpSlope && a.loDb == b.loDb && a.loHz == b.loHz
        && a.b1Db == b.b1Db && a.b1Hz == b.b1Hz && a.b1Q == b.b1Q && a.b2Db == b.b2Db && a.b2Hz == b.b2Hz
        && a.b2Q == b.b2Q && a.b3On == b.b3On && a.b3Db == b.b3Db && a.b3Hz == b.b3Hz && a.b3Q == b.b3Q
        && a.hiDb == b.hiDb && a.hiHz == b.hiHz && a.lpOn == b.lpOn && a.lpHz == b.lpHz && a.lpSlope == b.lpSlope;
}
} // namespace

int Equaliser::slopeForChoice (float choice) noexcept
{
    constexpr int slopes[5] { 6, 12, 18, 24, 48 };
    // A non-finite choice falls back to index 1, 12 dB/oct; 3.4 rounds to 3 and gives 24.
    const int index = std::isfinite (choice) ? std::clamp (static_cast<int> (std::nearbyint (choice)), 0, 4) : 1;
    return slopes[index];
}

void Equaliser::prepare (const StageSpec& spec) noexcept
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 48000.0;
    channels = spec.numChannels >= 2 ? 2 : 1;
    // Coefficients depend on the rate, so they are rebuilt from the last settings here; the next
    // update may then be skipped as unchanged.
    redesign();
    reset();
}

void Equaliser::reset() noexcept
{
    for (auto& s : sections)
        for (int c = 0; c < 2; ++c)
            s.z1[c] = s.z2[c] = 0.0f;
}

void Equaliser::update (EqSettings s, bool isBass) noexcept
{
    if (isBass)
    {
        // The restrictions edit the by-value copy before the comparison, so switching isBass
        // redesigns only if it alters a value. A b1Hz of 80 becomes 200.
        s.hpOn = s.lpOn = s.b3On = false;
        s.b2Db = s.b3Db = 0.0;
        s.b1Hz = std::clamp (s.b1Hz, 200.0, 3000.0);
    }
    if (hasLast && sameSettings (s, last))
        return;
    last = s;
    hasLast = true;
    redesign();
}

void Equaliser::redesign() noexcept
{
    const auto& s = last;
    // Layout: 0 to 3 high-pass, 4 to 7 low-pass, 8 low shelf, 9 to 11 peaks, 12 high shelf.
    for (auto& sec : sections)
        sec.on = false;
    const int hpCount = designCut (&sections[0], true, s.hpHz, s.hpSlope, sampleRate);
    const int lpCount = designCut (&sections[4], false, s.lpHz, s.lpSlope, sampleRate);
    for (int k = 0; k < 4; ++k)
    {
        // A slope of 24 returns 2, so sections 0 and 1 run while 2 and 3 stay off.
        sections[static_cast<size_t> (k)].on = s.hpOn && k < hpCount;
        sections[static_cast<size_t> (4 + k)].on = s.lpOn && k < lpCount;
    }
    assign (sections[8], shelf (false, s.loHz, s.loDb, sampleRate));
    sections[8].on = s.loDb != 0.0;
    assign (sections[9], peaking (s.b1Hz, s.b1Q, s.b1Db, sampleRate));
    sections[9].on = s.b1Db != 0.0;
    assign (sections[10], peaking (s.b2Hz, s.b2Q, s.b2Db, sampleRate));
    sections[10].on = s.b2Db != 0.0;
    assign (sections[11], peaking (s.b3Hz, s.b3Q, s.b3Db, sampleRate));
    sections[11].on = s.b3On && s.b3Db != 0.0;
    assign (sections[12], shelf (true, s.hiHz, s.hiDb, sampleRate));
    sections[12].on = s.hiDb != 0.0;
}

void Equaliser::process (float* const* data, int numChannels, int numSamples) noexcept
{
    // Channels beyond the prepared count are left untouched.
    const int n = std::min (numChannels, channels);
    if (numSamples > 0 && data != nullptr)
        for (int c = 0; c < n; ++c)
        {
            float* x = data[c];
            if (x == nullptr)
                continue;
            for (auto& s : sections)
            {
                if (! s.on)
                    continue;
                double z1 = s.z1[c], z2 = s.z2[c];
                for (int i = 0; i < numSamples; ++i)
                {
                    const double in = x[i];
                    // Transposed direct form II: z1 must be updated before z2, because it uses the
                    // old z2.
                    const double y = s.b0 * in + z1;
                    z1 = z2 + s.b1 * in - s.a1 * y;
                    z2 = s.b2 * in - s.a2 * y;
                    // Rounding the states to float on each sample, not just when they are stored,
                    // keeps block boundaries from changing the arithmetic.
                    z1 = static_cast<float> (z1);
                    z2 = static_cast<float> (z2);
                    x[i] = static_cast<float> (y);
                }
                s.z1[c] = static_cast<float> (z1);
                s.z2[c] = static_cast<float> (z2);
            }
        }
    for (auto& s : sections)
        for (int c = 0; c < 2; ++c)
        {
            // A NaN or infinity would recirculate through the feedback terms, so the pair restarts
            // from zero.
            if (! std::isfinite (s.z1[c]) || ! std::isfinite (s.z2[c]))
                s.z1[c] = s.z2[c] = 0.0f;
            if (std::abs (s.z1[c]) < 1e-15f)
                s.z1[c] = 0.0f;
            if (std::abs (s.z2[c]) < 1e-15f)
                s.z2[c] = 0.0f;
        }
}

EqSettings eqSettingsFromParameters (const EqParameterSources& p) noexcept
{
    // A null source falls back to the default frequency or Q, or to 0 dB, which leaves its band
    // off.
    auto value = [] (const std::atomic<float>* raw, double fallback) {
        return raw != nullptr ? static_cast<double> (raw->load (std::memory_order_relaxed)) : fallback;
    };
    auto on = [] (const std::atomic<float>* raw) { return raw != nullptr && raw->load (std::memory_order_relaxed) > 0.5f; };
    EqSettings s;
    s.hpOn = on (p.hpOn);
    s.hpHz = value (p.hpHz, s.hpHz);
    // The raw value is a choice index, not a slope.
    s.hpSlope = p.hpSlope != nullptr ? Equaliser::slopeForChoice (p.hpSlope->load (std::memory_order_relaxed)) : 12;
    s.loDb = value (p.loDb, 0.0);
    s.loHz = value (p.loHz, s.loHz);
    s.b1Db = value (p.b1Db, 0.0);
    s.b1Hz = value (p.b1Hz, s.b1Hz);
    s.b1Q = value (p.b1Q, s.b1Q);
    s.b2Db = value (p.b2Db, 0.0);
    s.b2Hz = value (p.b2Hz, s.b2Hz);
    s.b2Q = value (p.b2Q, s.b2Q);
    s.b3On = on (p.b3On);
    s.b3Db = value (p.b3Db, 0.0);
    s.b3Hz = value (p.b3Hz, s.b3Hz);
    s.b3Q = value (p.b3Q, s.b3Q);
    s.hiDb = value (p.hiDb, 0.0);
    s.hiHz = value (p.hiHz, s.hiHz);
    s.lpOn = on (p.lpOn);
    s.lpHz = value (p.lpHz, s.lpHz);
    s.lpSlope = p.lpSlope != nullptr ? Equaliser::slopeForChoice (p.lpSlope->load (std::memory_order_relaxed)) : 12;
    return s;
}
} // namespace meridian::dsp
