/*
 * Turns the newest input samples into a pitch, a level and a needle reading. analyse copies them
 * into snapshot, low-passes and decimates them, and searches the result for its period; publish
 * then takes that analysis through the median, the cents smoothing and the level history. The
 * working vectors are shared scratch: decimate fills decimated, findPitch removes its mean in
 * place and builds energy from it, and normalisedCorrelation and correctOctave rely on that having
 * been done. prepare has to come first, since it sets the filter coefficients, the decimation and
 * the reserved capacities.
 */
#include "dsp/tuner/NeedleTracker.h"

#include "dsp/math/Prewarp.h"
#include "dsp/tuner/TunerFeed.h"

#include <algorithm>
#include <cmath>

namespace meridian
{
namespace
{
constexpr double lowpassHz = 1500.0;
constexpr double sectionQ1 = 0.5411961;  // the two sections make a 4th-order Butterworth
constexpr double sectionQ2 = 1.30656296;
constexpr double clarityNeeded = 0.85;
constexpr std::uint32_t freshAfterMs = 100;
constexpr std::uint32_t holdMs = 700;
constexpr double missingFundamentalShare = 1.0e-4;  // 40 dB under the next partials: no fundamental

/** Vertex offset of the parabola through (-1, a), (0, b), (1, c), clamped to one sample, and its height. */
struct Vertex
{
    double offset = 0;
    double height = 0;
};

/** Power of a windowed frame at frequency hz (Goertzel), rate fd. */
double powerAt (const std::vector<float>& frame, const std::vector<float>& window, double fd, double hz) noexcept
{
    const double coefficient = 2.0 * std::cos (dsp::dspmath::radiansPerSample (hz, fd));
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < frame.size(); ++i)
    {
        const double s0 = static_cast<double> (window[i]) * frame[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The last two states give the squared magnitude without complex arithmetic. It is unscaled,
    // which is enough for comparing powers of the same frame and window.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

Vertex parabola (double a, double b, double c) noexcept
{
    // At a peak d is negative: a = 0.8, b = 1.0, c = 0.9 give d = -0.3, offset 0.167 and height
    // 1.004. Nearly collinear points have no usable vertex, so the offset stays 0 and the division
    // is avoided.
    const double d = a - 2.0 * b + c;
    const double offset = std::fabs (d) > 1.0e-12 ? std::clamp (0.5 * (a - c) / d, -1.0, 1.0) : 0.0;
    return { offset, b - 0.25 * (a - c) * offset };
}
} // namespace

NeedleTracker::NeedleTracker() : snapshot (snapshotSize, 0.0f) {}

void NeedleTracker::prepare (double sampleRate)
{
    // The floor keeps the filter design and the decimation defined for a very low rate;
    // preparedRate keeps the raw value, which sets the length of the level window.
    workRate = std::max (sampleRate, 8000.0);
    // Rounds to a whole factor: 48000 gives 4 and a decimated rate of 12000 Hz, 44100 also gives 4
    // and 11025 Hz.
    decimation = std::max (1, static_cast<int> (std::lround (workRate / 12000.0)));

    // Audio-EQ-cookbook low-pass sections at 1500 Hz.
    const double w = dsp::dspmath::radiansPerSample (lowpassHz, workRate);
    const double q[2] { sectionQ1, sectionQ2 };
    for (int s = 0; s < 2; ++s)
    {
        const double alpha = std::sin (w) / (2.0 * q[s]);
        const double a0 = 1.0 + alpha;
        auto& section = lowpass[static_cast<std::size_t> (s)];
        section.b0 = (1.0 - std::cos (w)) / 2.0 / a0;
        section.b1 = (1.0 - std::cos (w)) / a0;
        section.b2 = section.b0;
        section.a1 = -2.0 * std::cos (w) / a0;
        section.a2 = (1.0 - alpha) / a0;
    }

    // These capacities cover the largest sizes a tick asks for, so its assign and push_back calls
    // need no allocation. decimated is briefly longer than a frame, because decimate trims it
    // after the filter pass.
    decimated.reserve (static_cast<std::size_t> (snapshotSize / decimation + 1));
    nsdf.reserve (frameSize / 2 + 1);
    energy.reserve (frameSize + 1);
    refine.reserve (frameSize / 4 + 3);
    window.reserve (frameSize);
    pitchHistory.reserve (historySize);
    sorted.reserve (historySize);
    preparedRate = sampleRate;

    // With the history empty the next pitch counts as fresh, so lastPitchMs needs no reset.
    pitchHistory.clear();
    frequencyHz = 0.0f;
    cents = 0.0f;
    levels.reset();
    humHz = 0;
}

int NeedleTracker::filterStart() const noexcept
{
    // Only the newest frame is kept. The filters start from rest 50 ms before it, at an output
    // position of the whole snapshot's: what the older samples would leave in them by then is
    // under 1e-70 of the signal, far below a float's precision.
    const int kept = frameSize * decimation;
    const int settle = static_cast<int> (std::ceil (0.05 * workRate));
    // Dividing and multiplying rounds down to a multiple of decimation. At 48 kHz the start is
    // 32768 - 12288 - 2400 = 18080. At 192 kHz a full frame would take 49152 samples, more than
    // the snapshot holds, so the start is 0 and the frame has 2048 samples.
    return std::max (0, (snapshotSize - kept - settle) / decimation * decimation);
}

bool NeedleTracker::isSilentFrom (int start) const noexcept
{
    return std::all_of (snapshot.begin() + start, snapshot.end(), [] (float x) { return x == 0.0f; });
}

void NeedleTracker::decimate()
{
    decimated.clear();
    const int start = filterStart();
    // The filter state is local: successive snapshots can overlap, so each pass starts from rest
    // instead of continuing the last one.
    double z1[2] {}, z2[2] {};
    int phase = 0;
    for (auto i = static_cast<std::size_t> (start); i < snapshot.size(); ++i)
    {
        const float input = snapshot[i];
        double x = input;
        for (int s = 0; s < 2; ++s)
        {
            const auto& c = lowpass[static_cast<std::size_t> (s)];
            const double y = c.b0 * x + z1[s];
            // Order matters: z1 takes the old z2 before the next line replaces it.
            z1[s] = c.b1 * x - c.a1 * y + z2[s];
            z2[s] = c.b2 * x - c.a2 * y;
            x = y;
        }
        // The filters run at the full rate and one output in each group is kept. Dropping samples
        // before filtering would fold high partials into the pitch range.
        if (++phase == decimation)
        {
            phase = 0;
            decimated.push_back (static_cast<float> (x));
        }
    }
    // The surplus at the front is the settling time: at 48 kHz 14688 inputs give 3672 outputs, of
    // which the oldest 600 go.
    if (decimated.size() > frameSize)
        decimated.erase (decimated.begin(), decimated.end() - frameSize);
}

double NeedleTracker::normalisedCorrelation (int lag) const noexcept
{
    const int n = static_cast<int> (decimated.size());
    const float* x = decimated.data();
    double r = 0.0;
    for (int i = 0; i < n - lag; ++i)
        r += static_cast<double> (x[i]) * static_cast<double> (x[i + lag]);
    const auto un = static_cast<std::size_t> (n);
    const auto ut = static_cast<std::size_t> (lag);
    // The energy of the first n - lag samples plus that of the last n - lag, read off the running
    // sums. Since 2ab never exceeds a*a + b*b, the quotient stays within -1 to 1 apart from
    // rounding, whatever the level or the overlap.
    const double m = energy[un - ut] + energy[un] - energy[ut];
    return m > 1.0e-12 ? 2.0 * r / m : 0.0;
}

std::optional<float> NeedleTracker::findPitch (double fd)
{
    const int n = static_cast<int> (decimated.size());
    if (n < 2)
        return std::nullopt;

    // Mean-free frame; too quiet below the floor.
    double sum = 0.0;
    for (const float x : decimated)
        sum += x;
    const auto mean = static_cast<float> (sum / n);
    double total = 0.0;
    for (auto& x : decimated)
    {
        x -= mean;
        total += static_cast<double> (x) * x;
    }
    if (floorAmplitude > std::sqrt (total / n))
        return std::nullopt;

    // energy[k] is the sum of the first k squares, hence the extra entry. It must be built after
    // the mean is removed, as the correlation uses the mean-free samples.
    energy.assign (static_cast<std::size_t> (n) + 1, 0.0);
    for (int k = 0; k < n; ++k)
        energy[static_cast<std::size_t> (k) + 1] = energy[static_cast<std::size_t> (k)]
                                                   + static_cast<double> (decimated[static_cast<std::size_t> (k)]) * decimated[static_cast<std::size_t> (k)];

    // At 12 kHz with lowestHz at 40 the lags run from 7 to 300. The n / 2 limit keeps at least
    // half the frame overlapping.
    const int minLag = std::max (2, static_cast<int> (std::floor (fd / 1600.0)));
    const int maxLag = std::min (n / 2, static_cast<int> (fd / lowestHz));
    if (maxLag <= minLag + 2)
        return std::nullopt;

    nsdf.assign (static_cast<std::size_t> (maxLag) + 1, 0.0f);
    nsdf[0] = 1.0f;
    for (int t = 1; t <= maxLag; ++t)
        nsdf[static_cast<std::size_t> (t)] = static_cast<float> (normalisedCorrelation (t));

    // Peak choice: the first key maximum after the first zero crossing within 90 % of the best.
    int firstNonPositive = -1;
    for (int t = 1; t <= maxLag && firstNonPositive < 0; ++t)
        if (nsdf[static_cast<std::size_t> (t)] <= 0.0f)
            firstNonPositive = t;
    if (firstNonPositive < 0)
        return std::nullopt;
    // The lobe around lag 0 is high whatever the pitch, so the search begins where the curve has
    // first fallen to zero or below.
    const int start = std::max (firstNonPositive, minLag);
    if (start >= maxLag)
        return std::nullopt;

    auto isKeyMaximum = [this] (int t)
    {
        const auto i = static_cast<std::size_t> (t);
        // Strict on the left and loose on the right, so two equal neighbours count once, at the
        // first. Reads t - 1 and t + 1, hence the callers' t < maxLag.
        return nsdf[i] > nsdf[i - 1] && nsdf[i] >= nsdf[i + 1];
    };
    float best = 0.0f;
    bool hasKeyMaximum = false;
    for (int t = start; t < maxLag; ++t)
        if (isKeyMaximum (t) && (! hasKeyMaximum || nsdf[static_cast<std::size_t> (t)] > best))
        {
            best = nsdf[static_cast<std::size_t> (t)];
            hasKeyMaximum = true;
        }
    if (! hasKeyMaximum || best <= 0.0f)
        return std::nullopt;
    // A period of 100 samples peaks at 200 almost as high, and noise can make that one the best.
    // With a best of 0.98 the threshold is 0.882, so the peak at 100 is taken and not the one an
    // octave down. The best peak passes its own threshold, so the loop finds one.
    const auto threshold = static_cast<float> (0.9 * best);
    int chosen = start;
    for (int t = start; t < maxLag; ++t)
        if (isKeyMaximum (t) && nsdf[static_cast<std::size_t> (t)] >= threshold)
        {
            chosen = t;
            break;
        }

    const auto ci = static_cast<std::size_t> (chosen);
    const auto peak = parabola (nsdf[ci - 1], nsdf[ci], nsdf[ci + 1]);
    // Interpolation can lift the height slightly above 1.
    const double clarity = std::min (1.0, peak.height);
    if (clarity < clarityNeeded)
        return std::nullopt;
    double period = chosen + peak.offset;

    // Refinement: the same peak K periods out, where a sample's error weighs K times less.
    const int periods = static_cast<int> (n / (2.0 * period));
    if (periods >= 2)
    {
        // With n = 3072 and a period of 100.3 there are 15 periods, capped to 8: the centre is lag
        // 802 and reach 25. A peak found at 803.2 then gives a period of 100.4.
        const int k = std::min (periods, 8);
        const auto centre = static_cast<int> (std::lround (period * k));
        // A quarter period either way keeps the neighbouring peaks, a whole period off, out of the
        // search.
        const int reach = std::max (2, static_cast<int> (0.25 * period));
        const int lo = centre - reach - 1;
        if (centre + reach < n - 1 && lo > 0)
        {
            const int count = 2 * reach + 3;
            refine.assign (static_cast<std::size_t> (count), 0.0);
            for (int j = 0; j < count; ++j)
                refine[static_cast<std::size_t> (j)] = normalisedCorrelation (lo + j);
            // The first and last entries serve only as neighbours for the parabola, so top stays
            // between them.
            int top = 1;
            for (int j = 2; j <= 2 * reach + 1; ++j)
                if (refine[static_cast<std::size_t> (j)] > refine[static_cast<std::size_t> (top)])
                    top = j;
            const auto ti = static_cast<std::size_t> (top);
            // A maximum at the window's edge, or one well below the first peak, does not confirm
            // the period; the coarse value then stands.
            if (refine[ti] > refine[ti - 1] && refine[ti] > 0.75 * clarity && refine[ti] >= refine[ti + 1])
            {
                const auto far = parabola (refine[ti - 1], refine[ti], refine[ti + 1]);
                period = (lo + top + far.offset) / k;
            }
        }
    }
    return static_cast<float> (correctOctave (fd / period, fd));
}

double NeedleTracker::correctOctave (double pitchHz, double fd) noexcept
{
    // A root and its fifth (a power chord) repeat at half the root's frequency, where the
    // spectrum holds nothing: the period found is then an octave below the lowest note played.
    // Real single notes keep their fundamental within about 25 dB of the next partials.
    if (window.size() != decimated.size())
    {
        window.resize (decimated.size());  // within the capacity reserved by prepare
        const auto n = static_cast<double> (window.size());
        for (std::size_t i = 0; i < window.size(); ++i)
            window[i] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * dsp::dspmath::pi * static_cast<double> (i) / n));
    }
    const double atPitch = powerAt (decimated, window, fd, pitchHz);
    double strongestPartial = 0.0;
    // Multiples at or above half the rate cannot be measured. With neither in range
    // strongestPartial stays 0 and the pitch is returned unchanged. For 110 and 165 Hz sounding
    // together the period gives 55 Hz; its multiples 2 and 3 are strong, 55 itself is nearly
    // empty, and 110 is returned.
    for (const double k : { 2.0, 3.0 })
        if (k * pitchHz < 0.5 * fd)
            strongestPartial = std::max (strongestPartial, powerAt (decimated, window, fd, k * pitchHz));
    return atPitch < missingFundamentalShare * strongestPartial ? 2.0 * pitchHz : pitchHz;
}

NeedleTracker::Analysis NeedleTracker::analyse (const TunerFeed& feed)
{
    Analysis result;
    // Only the newest samples are read: from the filters' start, or the level's if earlier.
    const auto count = static_cast<int> (std::clamp<long> (std::lround (preparedRate * 100.0 / 1000.0), 1, snapshotSize));
    const int start = filterStart();
    // At 48 kHz the filters start at 18080 and the level window at 27968, so 14688 samples are
    // copied. Whatever lies before firstRead is stale and is not read in this tick.
    const int firstRead = std::min (start, snapshotSize - count);
    (void) feed.copyNewest (snapshot.data() + firstRead, snapshotSize - firstRead);

    // Silence filters to silence, which is below any floor: no pitch, without the filter pass.
    if (decimation <= 128 && ! (floorAmplitude > 0.0 && isSilentFrom (start)))
    {
        decimate();
        result.pitchHz = findPitch (workRate / decimation);
    }

    // Level: standard deviation of the newest 100 ms.
    double sum = 0.0, squares = 0.0;
    for (int i = snapshotSize - count; i < snapshotSize; ++i)
    {
        const double x = snapshot[static_cast<std::size_t> (i)];
        sum += x;
        squares += x * x;
    }
    const double mean = sum / count;
    // Subtracting the squared mean takes a DC offset out of the level. Rounding can leave the
    // difference just below zero, where the root would be NaN.
    result.level = std::sqrt (std::max (0.0, squares / count - mean * mean));
    return result;
}

// A pitch after a gap of more than 100 ms starts a new history and sets cents at once; a closer
// one joins the history and cents glides. Without a pitch the old median stays, cents still
// gliding towards it, until 700 ms have passed. The unsigned time differences survive a wrap of
// nowMs.
void NeedleTracker::appendPitch (std::optional<float> pitch, std::uint32_t nowMs)
{
    bool isFresh = false;
    if (pitch.has_value())
    {
        if (pitchHistory.empty() || nowMs - lastPitchMs > freshAfterMs)
        {
            pitchHistory.clear();
            isFresh = true;
        }
        if (pitchHistory.size() >= historySize)
            pitchHistory.erase (pitchHistory.begin());
        pitchHistory.push_back (*pitch);
        lastPitchMs = nowMs;
    }
    else if (pitchHistory.empty() || nowMs - lastPitchMs > holdMs)
    {
        pitchHistory.clear();
        // 0 Hz stands for no pitch; cents is left at its last value.
        frequencyHz = 0.0f;
        return;
    }

    // Sorting a copy keeps pitchHistory in order of arrival, which dropping the oldest depends on.
    // In 110, 110, 220, 110, 110 the stray octave has no effect; an even count takes the upper of
    // the middle two.
    sorted.assign (pitchHistory.begin(), pitchHistory.end());
    std::sort (sorted.begin(), sorted.end());
    frequencyHz = sorted[sorted.size() / 2];

    float offset = 0.0f;
    if (frequencyHz > 0.0f)
    {
        // 445 Hz against a reference of 440 gives note 69.196, so the offset is about 19.6 cents.
        const float note = 12.0f * std::log2 (frequencyHz / referenceHz) + 69.0f;
        offset = (note - static_cast<float> (std::lroundf (note))) * 100.0f;
    }
    // From 0 towards an offset of 20 the ticks give 6, then 10.2.
    if (! isFresh)
        offset = cents + 0.3f * (offset - cents);
    cents = offset;
}

void NeedleTracker::publish (const Analysis& analysis, std::uint32_t nowMs)
{
    // Must come first: the level history is handed the frequencyHz set here.
    appendPitch (analysis.pitchHz, nowMs);
    humHz = levels.update (analysis.level, frequencyHz, nowMs);
}
} // namespace meridian
