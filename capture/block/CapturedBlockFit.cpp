/*
 * Measures how a capture delays and phase-shifts low tones, so that its clean counterpart can be
 * lined up with it. On the message thread, rebuildFitQueue lists the captures without a stated
 * match, serveFit sends one at a time to the pool, and deliverFit merges the answer into the
 * player's alignment and caches the device's matches after its last fit. The pool runs fitOne,
 * which plays test tones through a private stage and hands the phases to searchMatch. Pool code
 * works on the FitAsk alone; block state changes back on the message thread, once lifeToken shows
 * that the block still exists.
 */
#include "capture/block/CapturedBlock.h"

#include "capture/devices/PackMemberReader.h"
#include "capture/stage/NamStage.h"
#include "dsp/math/DspMath.h"
#include "dsp/math/Prewarp.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <set>

namespace meridian::core
{
namespace rp = quillmark::rigplayer;

// ---------------------------------------------------------------------------------------------
// Queue and cache (message thread)

void CapturedBlock::rebuildFitQueue()
{
    // Cleared ahead of the early returns, so a device that needs no fitting does not inherit the
    // previous one's queue or matches.
    fitQueue.clear();
    fittedMatches.clear();
    statedMatches.clear();
    if (! fittingEnabled || pack == nullptr || ! player.rigLoaded)
        return;

    const auto& set = player.rigStage.captures;
    statedMatches = std::move (rp::buildAlignmentPlan (set).cleanMatches);
    const auto stated = [this] (const std::string& name) { return statedMatches.count (name) != 0; };
    if (std::all_of (set.files.begin(), set.files.end(), [&] (const auto& f) { return f.file.empty() || stated (f.file); }))
        return;

    // The modification stamp is part of the key, so a package edited in place is measured again.
    deviceKey = pack->path + "|" + juce::String (pack->modified);
    if (const auto cached = cleanMatchCache.find (deviceKey); cached != cleanMatchCache.end())
    {
        // A cached empty map means the device was measured and nothing beat its stated alignment;
        // it still ends here without a new fit.
        if (! cached->second.empty())
            applyFittedMatches (cached->second);
        return;
    }

    for (const auto& file : set.files)
    {
        if (file.file.empty() || stated (file.file))
            continue;
        // Several entries may share one capture file; it is measured once, with the level of the
        // first entry. Each queued ask holds exactly one file, which makes files[0] valid.
        if (std::any_of (fitQueue.begin(), fitQueue.end(), [&] (const FitAsk& a) { return a.captures.files[0].file == file.file; }))
            continue;
        FitAsk ask;
        ask.pack = pack;
        ask.captures = set;
        ask.captures.files = { file };
        ask.stageInputDb = player.rigStage.inputDb;
        ask.alignment = player.alignment;
        fitQueue.push_back (std::move (ask));
    }
}

void CapturedBlock::applyFittedMatches (const MatchMap& matches)
{
    // Works on a copy and assigns it at the end, so noteAlignmentPlan receives the new plan while
    // the player still holds the old one.
    auto plan = player.alignment;
    plan.cleanMatches = statedMatches;
    for (const auto& [name, match] : matches)
        plan.cleanMatches.emplace (name, match); // a stored match wins
    rp::noteAlignmentPlan (player, plan, false);
    player.alignment = std::move (plan);

    if (player.rigLoaded)
        for (int s = 0; s < 2; ++s)
        {
            // The model id sits in the upper 32 bits and its delay in the lower 32, so one atomic
            // store keeps the two together: id 3 with delay 12 is (3 << 32) | 12.
            const auto id = player.selectedModelId (s);
            player.slotDelayWanted[s].store ((id << 32) | (std::uint64_t) player.delayOfModel (id, *player.stageInSlot (s)),
                                             std::memory_order_relaxed);
        }
    player.rebuildDelayTable();
}

void CapturedBlock::serveFit (juce::ThreadPool& pool)
{
    if (fitBusy || fitQueue.empty())
        return;
    // FitAsk is move-only, while the pool's job is a copyable std::function, hence the shared
    // pointer.
    auto ask = std::make_shared<FitAsk> (std::move (fitQueue.front()));
    fitQueue.erase (fitQueue.begin());
    fitBusy = true;
    // The block is destroyed on the message thread, where this token is also tested, so it cannot
    // disappear between the test and the use of its pointer.
    std::weak_ptr<std::uint32_t> life = lifeToken;
    pool.addJob ([block = this, life, ask, generation = fitGeneration]() mutable
                 {
                     auto result = std::make_shared<const MatchMap> (fitOne (*ask));
                     ask.reset(); // the package goes with the job, not with the delivery
                     juce::MessageManager::callAsync ([block, life, result, generation]
                                                      {
                                                          if (life.expired())
                                                              return;
                                                          // Must come before deliverFit, which caches the
                                                          // matches only when no fit is running. It is also
                                                          // cleared for a stale generation, or the queue would
                                                          // stall.
                                                          block->fitBusy = false;
                                                          block->deliverFit (generation, *result);
                                                      });
                 });
}

void CapturedBlock::deliverFit (std::uint32_t generation, const MatchMap& result)
{
    if (generation != fitGeneration)
        return;
    for (const auto& [name, match] : result)
        fittedMatches[name] = match;
    if (! result.empty())
        applyFittedMatches (fittedMatches);
    // Queue empty and nothing running means this was the device's last fit. The map is stored even
    // when empty, which spares the next selection a repeat.
    if (fitQueue.empty() && ! fitBusy)
        cleanMatchCache[deviceKey] = fittedMatches;
}

// ---------------------------------------------------------------------------------------------
// The measurement (pool thread)

namespace
{
using Complex = std::complex<double>;

constexpr std::array<double, 15> testHz { 30.0, 35.0, 41.2, 46.0, 55.0, 62.0, 73.4, 82.4, 98.0, 110.0, 130.0, 150.0, 180.0, 220.0, 260.0 };
constexpr double twoPi = dsp::dspmath::twoPi;

// First-order allpass as a unit-length factor, equal to (1 - ju) / (1 + ju), so it turns the phase
// by -2 atan(u) and leaves the level alone. At the corner u is 1 and the factor is -j, a quarter
// turn. A corner of 0 stands for no filter.
Complex allpassFactor (double cornerHz, double hz, double rate)
{
    if (cornerHz == 0.0)
        return 1.0;
    const double u = dsp::dspmath::prewarp (hz, rate) / dsp::dspmath::prewarp (cornerHz, rate);
    return Complex (1.0 - u * u, -2.0 * u) / (1.0 + u * u);
}

/** Phase responses of the capture at the test tones, or none when it cannot run. */
std::optional<std::vector<Complex>> measureResponses (quillmark::nam::NamStage& stage, double rate, double amplitude)
{
    // A tenth of a second is played before each measured window, so the stage's start-up and the
    // tail of the previous tone stay out of the sums.
    const auto lead = (size_t) std::lround (0.1 * rate);
    std::vector<Complex> responses;
    for (const double f : testHz)
    {
        // The window spans whole cycles and about 0.15 s or more. At 48 kHz, 30 Hz gives ceil(4.5)
        // = 5 cycles, or 8000 samples after a lead of 4800.
        auto n = (size_t) std::lround (std::ceil (0.15 * f) * rate / f);
        if (n < 2)
            n = 1;
        std::vector<float> x (n + lead);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (amplitude * std::sin (twoPi * f * (double) i / rate));
        auto y = x;
        // Blocks of 512 match the maximum fitOne prepared the stage for; the last one may be
        // shorter.
        for (size_t start = 0; start < y.size(); start += 512)
        {
            float* channel = y.data() + start;
            if (! stage.process (&channel, 1, (int) std::min<size_t> (512, y.size() - start), false))
                return std::nullopt;
        }
        Complex sx, sy;
        for (size_t i = 0; i < n; ++i)
        {
            // A Hann window at sample centres limits leakage from harmonics and from rounding the
            // window to whole samples.
            const double w = 0.5 - 0.5 * std::cos (twoPi * ((double) i + 0.5) / (double) n);
            const Complex e = std::polar (1.0, -twoPi * f * (double) (lead + i) / rate);
            sx += w * (double) x[lead + i] * e;
            sy += w * (double) y[lead + i] * e;
        }
        // Equals sy / sx, the output relative to the input at this tone, so the start phase of the
        // window cancels out.
        const double power = std::norm (sx);
        responses.push_back (power > 0.0 ? sy * std::conj (sx) / power : Complex());
    }
    return responses;
}

// An input lag takes precedence over a plain lag. Lags are counted at plan.lagRate: 10 samples at
// 48 kHz become 20 at 96 kHz. A negative lag becomes 0, since the search covers delays only.
int statedLag (const rp::AlignmentPlan& plan, const std::string& name, double rate)
{
    double d0 = 0.0;
    if (const auto in = plan.inputLagSamples.find (name); in != plan.inputLagSamples.end())
        d0 = in->second;
    else if (const auto lag = plan.lagSamples.find (name); lag != plan.lagSamples.end())
        d0 = lag->second;
    const double r = plan.lagRate > 0.0 ? plan.lagRate : rate;
    const double scaled = std::round (d0 * rate / r);
    // Clamped while still a double, because converting an out-of-range value to int is undefined.
    const double clamped = std::clamp (scaled, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max());
    return std::max (0, (int) clamped);
}

/** The lag, polarity and corners that explain the phases best, when better than the stated ones. */
std::optional<rp::CleanMatch> searchMatch (const std::vector<Complex>& h, double rate, int d0, bool inv0)
{
    const size_t count = h.size();
    double magnitudeSum = 0.0;
    for (const auto& v : h)
        magnitudeSum += std::abs (v);
    // A capture that is practically silent has no usable phase.
    if (magnitudeSum <= (double) count * 1e-9)
        return std::nullopt;

    std::vector<Complex> phase (count);
    std::vector<double> step (count);
    for (size_t k = 0; k < count; ++k)
    {
        // Each tone is reduced to unit length so that loud ones do not outweigh the rest; a tone
        // far below the total becomes 0 and has no vote.
        const double m = std::abs (h[k]);
        phase[k] = m > magnitudeSum * 1e-9 ? h[k] / m : Complex();
        step[k] = twoPi * testHz[k] / rate;
    }

    std::vector<Complex> q (count);
    // Undoes a lag of d samples by turning each tone forward; what remains in q must be explained
    // by the allpasses and polarity.
    const auto lagged = [&] (int d)
    {
        for (size_t k = 0; k < count; ++k)
            q[k] = phase[k] * std::polar (1.0, step[k] * (double) d);
    };
    // Each tone adds the cosine of the remaining phase error, so a perfect fit over 15 tones
    // scores 15 and a perfect inverted one -15.
    const auto score = [&] (const Complex* a1, const Complex* a2)
    {
        double sum = 0.0;
        for (size_t k = 0; k < count; ++k)
            sum += std::real (a1[k] * a2[k] * std::conj (q[k]));
        return sum;
    };

    const std::vector<Complex> unity (count, 1.0);
    lagged (d0);
    const double plain = score (unity.data(), unity.data());
    // The stated polarity is scored as given, while best starts from either polarity. With plain =
    // -12 and no stated inversion, b0 is -12 and best 12, so correcting the polarity alone already
    // counts as an improvement.
    const double b0 = inv0 ? -plain : plain;
    double best = std::abs (plain);
    double c1 = 0.0, c2 = 0.0;
    int bestLag = d0;

    // At 48 kHz the search reaches 240 samples, or 60 beyond the stated lag when that is more: a
    // stated 200 extends it to 260.
    const int dMax = std::max ((int) std::lround (0.005 * rate), (int) std::lround (0.00125 * rate) + d0);
    const double top = std::min (0.45 * rate, 2000.0);
    // Ratio between neighbouring corners: 40 of them run evenly in pitch from 10 Hz to top, after
    // the leading 0 for no filter.
    const double g = std::pow (top / 10.0, 1.0 / 39.0);
    std::vector<double> grid { 0.0 };
    for (int m = 0; m < 40; ++m)
        grid.push_back (10.0 * std::pow (g, m));
    std::vector<std::vector<Complex>> factors (grid.size(), std::vector<Complex> (count));
    for (size_t i = 0; i < grid.size(); ++i)
        for (size_t k = 0; k < count; ++k)
            factors[i][k] = allpassFactor (grid[i], testHz[k], rate);

    // The two factors commute, so k starts at i and each pair is tried once. The strict comparison
    // keeps the earlier candidate on a tie.
    for (int d = 0; d <= dMax; ++d)
    {
        lagged (d);
        for (size_t i = 0; i < grid.size(); ++i)
            for (size_t k = i; k < grid.size(); ++k)
                if (const double v = std::abs (score (factors[i].data(), factors[k].data())); v > best)
                {
                    best = v;
                    c1 = grid[i];
                    c2 = grid[k];
                    bestLag = d;
                }
    }

    // The centre of the fine search is frozen here, as c1, c2 and bestLag move while it runs. It
    // covers 3 samples and one grid step either way, in eighths of a step.
    const double cb1 = c1, cb2 = c2;
    const int db = bestLag;
    std::vector<Complex> f1 (count), f2 (count);
    for (int d = std::max (0, db - 3); d <= std::min (dMax, db + 3); ++d)
    {
        lagged (d);
        for (int p = -8; p <= 8; ++p)
        {
            // An absent filter has nothing to scale, so it is tried once and stays absent.
            if (cb1 <= 0.0 && p != 0)
                continue;
            const double a = cb1 > 0.0 ? cb1 * std::pow (g, p / 8.0) : 0.0;
            for (size_t k = 0; k < count; ++k)
                f1[k] = allpassFactor (a, testHz[k], rate);
            for (int r = -8; r <= 8; ++r)
            {
                if (cb2 <= 0.0 && r != 0)
                    continue;
                const double b = cb2 > 0.0 ? cb2 * std::pow (g, r / 8.0) : 0.0;
                for (size_t k = 0; k < count; ++k)
                    f2[k] = allpassFactor (b, testHz[k], rate);
                if (const double v = std::abs (score (f1.data(), f2.data())); v > best)
                {
                    best = v;
                    c1 = a;
                    c2 = b;
                    bestLag = d;
                }
            }
        }
    }

    // The gain must exceed rounding noise; written negated so that a NaN score is rejected too.
    if (! (b0 + (double) count * 1e-12 < best))
        return std::nullopt;

    // best holds a magnitude only, and q still holds the last lag tried, so the winner is scored
    // again to learn its sign.
    lagged (bestLag);
    for (size_t k = 0; k < count; ++k)
    {
        f1[k] = allpassFactor (c1, testHz[k], rate);
        f2[k] = allpassFactor (c2, testHz[k], rate);
    }
    rp::CleanMatch match;
    match.lagSamples = bestLag;
    match.invert = score (f1.data(), f2.data()) < 0.0;
    // A single filter goes first: corners 0 and 80 are stored as 80, 0, and 50 and 80 as 50, 80.
    const double lo = std::min (c1, c2), hi = std::max (c1, c2);
    match.allpassHz[0] = lo > 0.0 ? lo : hi;
    match.allpassHz[1] = lo > 0.0 ? hi : 0.0;
    match.lagRate = rate;
    return match;
}
} // namespace

CapturedBlock::MatchMap CapturedBlock::fitOne (const FitAsk& ask)
{
    MatchMap result;
    if (ask.pack == nullptr)
        return result;
    const auto source = device::bytesByName (ask.pack);
    auto alignment = ask.alignment;
    alignment.cleanMatches.clear();

    std::set<std::string> handled;
    for (const auto& file : ask.captures.files)
    {
        if (file.file.empty() || ! handled.insert (file.file).second)
            continue;
        const auto bytes = source (juce::String::fromUTF8 (file.file.data(), (int) file.file.size()));
        if (bytes.empty())
            continue;

        auto stage = std::make_unique<quillmark::nam::NamStage>();
        stage->prepare (48000.0, 512);
        if (! stage->loadModelFromMemory (bytes.data(), bytes.size(), 0.0f))
            continue;
        double rate = stage->modelSampleRate();
        if (! (rate > 0.0))
            rate = 48000.0;
        // The first load tells the capture's own rate. If that is not 48 kHz, a fresh stage is
        // prepared at it, so tones and lags are counted in the capture's samples.
        if (std::abs (rate - 48000.0) > 0.5)
        {
            stage = std::make_unique<quillmark::nam::NamStage>();
            stage->prepare (rate, 512);
            if (! stage->loadModelFromMemory (bytes.data(), bytes.size(), 0.0f))
                continue;
        }

        // The tone peaks at 0.1 (-20 dBFS) before the file's and the stage's input levels;
        // together at +6 dB they make it about 0.2. A nonlinear capture's phase can depend on
        // level.
        const double amplitude = 0.1 * std::pow (10.0, (file.inputDb + ask.stageInputDb) / 20.0);
        const auto responses = measureResponses (*stage, rate, amplitude);
        if (! responses.has_value())
            continue;
        const bool inv0 = alignment.inverted.count (file.file) != 0;
        if (const auto match = searchMatch (*responses, rate, statedLag (alignment, file.file, rate), inv0))
            result[file.file] = *match;
    }
    return result;
}
} // namespace meridian::core
