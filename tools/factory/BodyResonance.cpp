/*
 * Two band-pass filters take the dry sample side by side, their scaled outputs are added to it,
 * and the sum runs through one low-pass before it overwrites the sample. The filters are made anew
 * in each call, so nothing carries over from one buffer to the next.
 */
#include "tools/factory/BodyResonance.h"

#include <array>
#include <cmath>

namespace vesper::factory
{
namespace
{
/** Direct-form-I biquad in double; RBJ cookbook band-pass (0 dB peak) and low-pass. */
struct Biquad
{
    std::array<double, 3> b {};
    std::array<double, 2> a {};
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    static Biquad bandPass (double hz, double q, double rate)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        return { { alpha / a0, 0.0, -alpha / a0 }, { -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0 } };
    }

    static Biquad lowPass (double hz, double q, double rate)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double cosw = std::cos (w);
        const double a0 = 1.0 + alpha;
        return { { (1.0 - cosw) / 2.0 / a0, (1.0 - cosw) / a0, (1.0 - cosw) / 2.0 / a0 },
                 { -2.0 * cosw / a0, (1.0 - alpha) / a0 } };
    }

    // The older history slot is filled before the newer one is overwritten; in the other order x2
    // would equal x1 and y2 would equal y1.
    double process (double x)
    {
        const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

void BodyResonance::apply (std::vector<float>& samples, double sampleRate)
{
    auto low = Biquad::bandPass (110.0, 4.0, sampleRate);
    auto high = Biquad::bandPass (240.0, 5.0, sampleRate);
    auto pickup = Biquad::lowPass (4500.0, 1.6, sampleRate);
    for (auto& sample : samples)
    {
        const double dry = sample;
        // At 110 Hz the low band-pass has unity gain, so that mode alone lifts the dry signal to
        // 1.5 times, about 3.5 dB.
        const double body = dry + 0.5 * low.process (dry) + 0.3 * high.process (dry);
        sample = static_cast<float> (pickup.process (body));
    }
}
} // namespace vesper::factory
