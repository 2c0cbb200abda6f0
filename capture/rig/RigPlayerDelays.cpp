// The rig player's delays: each capture's lag, the delay table and the alignment plan they
// follow. Message thread only.

#include "capture/rig/RigPlayer.h"

#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmark::rigplayer
{
namespace
{
// NaN becomes -1, the value rawDelayOf also uses for a model with no rate entry, so both cases
// take the same route through rateMatch.
double effectiveRate (double hostRate, double modelRate) noexcept
{
    return nam::NamStage::rateMatch (hostRate, std::isnan (modelRate) ? -1.0 : modelRate).rate;
}

// Saturates instead of converting a value that does not fit. NaN joins the lower end, which
// rawDelayOf then turns into a delay of 0.
std::int32_t toInt32 (double k) noexcept
{
    if (k >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (k <= -2147483648.0 || std::isnan (k))
        return std::numeric_limits<std::int32_t>::min();
    return (std::int32_t) std::lround (k);
}
} // namespace

// The first model with this name decides. models and modelRates run in parallel, so the loop stops
// at the shorter one; a name not found gets the same rate as a model whose rate is NaN.
double RigPlayer::rateOfCapture (const std::string& name) const
{
    for (size_t i = 0; i < models.size() && i < modelRates.size(); ++i)
        if (models[i].name == name)
            return std::isnan (modelRates[i]) ? NamStage::rateMatch (sampleRate, -1.0).rate
                                              : NamStage::rateMatch (sampleRate, modelRates[i]).rate;
    return NamStage::rateMatch (sampleRate, -1.0).rate;
}

// Returns how many host samples this capture must wait to line up with the latest one. Lags are
// compared in seconds because each counts samples at its own capture's rate. With lags of 48 and
// 96 samples, both at 48000, and a host at 96000, the first waits 96000 * (0.002 - 0.001) = 96
// samples and the second 0. A capture without a lag, or a host rate that is not positive, gives 0.
double RigPlayer::lagDelay (const std::string& name, const std::function<double (const std::string&)>& rateOf,
                            double host) const
{
    const auto& lags = alignment.inputLagSamples;
    const auto own = lags.find (name);
    if (! (host > 0.0) || own == lags.end())
        return 0.0;
    const auto r = [&] (const std::string& x)
    {
        const double v = rateOf (x);
        return v > 0.0 ? v : host;
    };
    const double ownTime = own->second / r (name);
    double latest = ownTime;
    for (const auto& [capture, lag] : lags)
        latest = std::max (latest, lag / r (capture));
    return std::max (0.0, host * (latest - ownTime));
}

// Gives the slot delay in host samples, within 0..128, by one of two routes: lags timed at each
// capture's own rate, or lags that share a single rate. Ids count from 1, so id 3 is models[2].
int RigPlayer::delayOfModel (std::uint64_t modelId, const NamStage& stage) const
{
    const bool known = modelId >= 1 && modelId <= models.size();
    const std::string name = known ? models[(size_t) (modelId - 1)].name : std::string();
    const double stageRate = NamStage::rateMatch (sampleRate, stage.modelSampleRate()).rate;

    if (alignment.lagsFromInputLags)
    {
        // The model being placed uses the rate of the stage it sits in; the others use their
        // listed rates.
        const auto rateOf = [&] (const std::string& x) { return x == name ? stageRate : rateOfCapture (x); };
        const double v = lagDelay (name, rateOf, sampleRate);
        // The upper limit is tested before rounding, so a huge value never reaches the conversion
        // to int.
        return v >= 128.0 ? 128 : std::max (0, (int) std::lround (v));
    }

    // Here the delay is the gap to the largest lag, and a gap under one sample counts as none.
    // Lags of 10 and 4 at a lagRate of 48000 with the host at 96000 delay the second capture by
    // (10 - 4) * 2 = 12 samples.
    const auto& lags = alignment.lagSamples;
    const auto own = lags.find (name);
    double d = 0.0;
    if (own != lags.end())
    {
        double largest = (double) own->second;
        for (const auto& entry : lags)
            largest = std::max (largest, (double) entry.second);
        d = largest - (double) own->second;
        if (d < 1.0)
            d = 0.0;
    }
    const double rate = alignment.lagRate > 0.0 ? alignment.lagRate : stageRate;
    const double ratio = sampleRate > 0.0 && rate > 0.0 ? sampleRate / rate : 1.0;
    return (int) std::min (128L, std::max (0L, std::lround (d * ratio)));
}

// Unlike delayOfModel, this converts the capture's own lag and does not measure it against the
// others. An input lag is used as it stands; otherwise the plan's lag, or 0 if it has none, gets
// carriedLag added. A lag of 10 with 3 carried at 48000 becomes 26 samples on a 96000 host.
int RigPlayer::rawDelayOf (std::size_t index) const
{
    const std::string& name = index < models.size() ? models[index].name : std::string();
    const double declared = index < modelRates.size() ? modelRates[index] : -1.0;
    const double rm = effectiveRate (sampleRate, declared);

    double lag = 0.0;
    if (const auto in = alignment.inputLagSamples.find (name); in != alignment.inputLagSamples.end())
        lag = in->second;
    else
    {
        const auto it = alignment.lagSamples.find (name);
        lag = (it != alignment.lagSamples.end() ? it->second : 0.0) + carriedLag;
    }
    const double rp = alignment.lagRate > 0.0 ? alignment.lagRate : rm;
    const double s1 = sampleRate > 0.0 && rp > 0.0 ? sampleRate / rp : 1.0;

    double k = s1 * lag;
    // A clean match replaces the lag found above altogether, carried part included, and brings its
    // own rate if it has one.
    if (const auto match = alignment.cleanMatches.find (name); match != alignment.cleanMatches.end())
    {
        const double rc = match->second.lagRate > 0.0 ? match->second.lagRate : rp;
        const double s2 = sampleRate > 0.0 && rc > 0.0 ? sampleRate / rc : 1.0;
        k = s2 * match->second.lagSamples;
    }
    const std::int32_t value = toInt32 (k);
    return value < 0 ? 0 : std::min (value, maxRawDelay);
}

// Builds a complete new table and swaps it in, so a table already published is never edited. It
// depends on the models, their rates, the alignment, carriedLag and sampleRate, and must be
// rebuilt when one of them changes. With no models an existing table stays in use.
void RigPlayer::rebuildDelayTable()
{
    if (models.empty() && delayTable != nullptr)
        return;
    auto table = std::make_unique<DelayTable>();
    // At least 16 entries exist even with fewer models. Unused ones hold no delay, no inversion
    // and allpass coefficients of 1.
    table->capacity = (std::int64_t) std::max<size_t> (16, models.size());
    table->rawDelay.assign ((size_t) table->capacity, 0);
    table->polarity.assign ((size_t) table->capacity, 0);
    table->allpass.assign (2 * (size_t) table->capacity, 1.0f);

    for (size_t i = 0; i < models.size(); ++i)
    {
        const std::string& name = models[i].name;
        table->rawDelay[i] = rawDelayOf (i);
        const auto match = alignment.cleanMatches.find (name);
        if (match != alignment.cleanMatches.end())
        {
            table->polarity[i] = match->second.invert ? 1 : 0;
            for (int k = 0; k < 2; ++k)
            {
                const double f = match->second.allpassHz[k];
                // Two coefficients per model, at 2 * i and 2 * i + 1. A frequency outside 0 to
                // 0.49 of the sample rate, 23520 Hz at 48 kHz, keeps the default of 1.
                if (f > 0.0 && sampleRate > 0.0 && f < 0.49 * sampleRate)
                {
                    const double t = meridian::dsp::dspmath::prewarp (f, sampleRate);
                    table->allpass[2 * i + (size_t) k] = (float) ((t - 1.0) / (t + 1.0));
                }
            }
        }
        else
        {
            // The inverted set counts only for captures without a clean match, whose own flag
            // decides otherwise.
            table->polarity[i] = alignment.inverted.count (name) != 0 ? 1 : 0;
        }
    }

    // The pointer is swapped before the old table is retired, and the epoch is read after the
    // swap. Freeing the old table here would leave a reader that loaded it just before with a
    // dangling pointer. liveDelayTable owns nothing; delayTable keeps the new one alive.
    liveDelayTable.exchange (table.get());
    if (delayTable != nullptr)
    {
        Retired r;
        r.table = std::move (delayTable);
        r.epoch = blockEpoch.load();
        retired.push_back (std::move (r));
    }
    delayTable = std::move (table);
}

// Keeps carriedLag such that lag plus carriedLag survives a change of reference capture. Say A was
// the reference with lags A 0 and B 5, and the new plan refers to B with A -5 and B 0. The carry
// becomes 0 - (-5) = 5, so the sums are still 0 and 5. With checkRigKey, another rig clears the
// carry and the lag spacing must agree; without it, a changed reference is enough.
void noteAlignmentPlan (RigPlayer& player, const AlignmentPlan& plan, bool checkRigKey)
{
    const auto record = [&]
    {
        player.notedRigKey = player.rigKey;
        player.notedReference = plan.reference;
        player.notedLagRate = plan.lagRate;
        player.notedLagSamples = plan.lagSamples;
    };
    if (checkRigKey && player.rigKey != player.notedRigKey)
    {
        player.carriedLag = 0;
        record();
        return;
    }

    const bool sameRate = plan.lagRate == player.notedLagRate;
    const bool sameReference = plan.reference == player.notedReference && sameRate;
    // Looks up the old reference in the new plan; its lag there is the amount by which the plan
    // moved.
    const auto newRef = plan.lagSamples.find (player.notedReference);
    const auto shifted = [&]
    {
        // Computed in long long so the subtraction cannot overflow; a shift beyond 2048 either way
        // is dropped to 0.
        const long long d = (long long) player.carriedLag - (long long) newRef->second;
        return d >= -2048 && d <= 2048 ? (int) d : 0;
    };

    if (checkRigKey)
    {
        // An unchanged plan keeps the carry; shifting again would count the same move twice.
        if (sameReference && plan.lagSamples == player.notedLagSamples)
        {
        }
        else if (! sameRate || newRef == plan.lagSamples.end() || plan.lagSamples.size() != player.notedLagSamples.size())
        {
            player.carriedLag = 0;
        }
        else
        {
            const auto oldRef = player.notedLagSamples.find (player.notedReference);
            bool matches = oldRef != player.notedLagSamples.end();
            // Each capture must keep its distance to the old reference. As the sizes are equal,
            // finding every old name also proves that no new one was added.
            for (auto it = player.notedLagSamples.begin(); matches && it != player.notedLagSamples.end(); ++it)
            {
                const auto now = plan.lagSamples.find (it->first);
                matches = now != plan.lagSamples.end()
                          && (long long) now->second - newRef->second == (long long) it->second - oldRef->second;
            }
            player.carriedLag = matches ? shifted() : 0;
        }
    }
    else if (! sameReference)
    {
        player.carriedLag = (! sameRate || newRef == plan.lagSamples.end()) ? 0 : shifted();
    }
    // Must come last, since the comparisons above need the previous plan's values.
    record();
}
} // namespace quillmark::rigplayer
