#include "capture/rig/RigPlayer.h"

#include "capture/rig/ToneCurve.h"
#include "dsp/math/OnePole.h"
#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quillmark::rigplayer
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

double effectiveRate (double hostRate, double modelRate) noexcept
{
    return nam::NamStage::rateMatch (hostRate, std::isnan (modelRate) ? -1.0 : modelRate).rate;
}

double moveToward (double value, double target, double maxStep) noexcept
{
    const double moved = value + std::clamp (target - value, -maxStep, maxStep);
    return std::clamp (moved, 0.0, 1.0);
}
} // namespace

RigPlayer::RigPlayer() : analysisGrid (analysisFrequencies())
{
    slotStage[0].store (&stageA);
    slotStage[1].store (&stageB);
}

RigPlayer::~RigPlayer() = default;

// ---------------------------------------------------------------------------------------------
// Prepare (message thread, audio stopped)

void RigPlayer::prepare (double rate, int block, int channels)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    maxBlock = std::max (1, block);
    numChannels = channels < 2 ? 1 : 2;
    parkAfterSamples = parkAfterSeconds > 0.0 ? std::llround (parkAfterSeconds * sampleRate) : 0;
    delayFadeLength = std::max (1, (int) (0.01 * sampleRate));
    cutFilters.prepare();

    stageA.prepare (sampleRate, maxBlock, numChannels);
    stageB.prepare (sampleRate, maxBlock, numChannels);
    for (auto& stage : ownedStages)
        stage->prepare (sampleRate, maxBlock, numChannels);
    retired.erase (std::remove_if (retired.begin(), retired.end(), [] (const Retired& r) { return r.stage != nullptr; }),
                   retired.end());

    const int irLength = meridian::dsp::IrStage::maxIrLengthFor (meridian::dsp::IrStage::rigIrSeconds, sampleRate);
    for (auto& stage : toneStage)
        stage.prepare (sampleRate, numChannels, maxBlock, irLength);
    dryStage.prepare (sampleRate, numChannels, maxBlock, irLength);

    dryDelay.prepare (numChannels, sampleRate, maxBlock);
    cleanBlend.size (maxBlock, numChannels, sampleRate);
    maxRawDelay = cleanBlend.maxRawDelaySamples();
    for (int c = 0; c < 2; ++c)
    {
        dryCopy[c].assign ((size_t) maxBlock, 0.0f);
        slotBInput[c].assign ((size_t) maxBlock, 0.0f);
        silentInput[c].assign ((size_t) maxBlock, 0.0f);
    }
    scratch.assign ((size_t) maxBlock, 0.0f);

    resetRigState();

    inputNow = inputGain.load (relaxed);
    outputNow = outputGain.load (relaxed);
    captureNow = captureGain.load (relaxed);
    const bool gainsOn = slotGainsOn.load (relaxed);
    for (int s = 0; s < 2; ++s)
        slotNow[s] = gainsOn ? slotGain[s].load (relaxed) : 1.0f;
    dryNow = dryGain.load (relaxed);
    wetNow = wetGain.load (relaxed);
    cleanBlend.prepare();

    prepared = true;
    if (rigLoaded)
    {
        buildToneCurve (0);
        rebuildBands (0);
        buildToneCurve (1);
        rebuildBands (1);
        buildDryCurve();
    }
    prepareSlots();
    if (rigLoaded)
        rebuildDelayTable();
}

void RigPlayer::resetRigState() noexcept
{
    for (int s = 0; s < 2; ++s)
        slotDelay[s].collapse (slotDelay[s].target);
    for (auto& cascade : bands)
        cascade.reset();
    lastChannels = 0;
    cleanBlend.reset();
    dryDelay.clear();
    for (int c = 0; c < 2; ++c)
    {
        std::fill (dryCopy[c].begin(), dryCopy[c].end(), 0.0f);
        std::fill (slotBInput[c].begin(), slotBInput[c].end(), 0.0f);
        std::fill (silentInput[c].begin(), silentInput[c].end(), 0.0f);
    }
}

std::int64_t RigPlayer::warmSamplesOf (const NamStage& stage) const noexcept
{
    const std::int32_t p = stage.prewarmSamples();
    if (p < 1)
        return 0;
    const double rate = NamStage::rateMatch (sampleRate, stage.modelSampleRate()).rate;
    const double r = sampleRate > 0.0 && rate > 0.0 ? sampleRate / rate : 1.0;
    return std::max<std::int64_t> (0, (std::int64_t) std::ceil ((double) p * r) + stage.latencySamples() + maxBlock);
}

void RigPlayer::prepareSlots()
{
    const double ratio = preparedRate > 0.0 ? sampleRate / preparedRate : 1.0;
    preparedRate = sampleRate;
    if (! rigLoaded)
        return;

    for (int s = 0; s < 2; ++s)
    {
        const auto id = selectedModelId (s);
        slotDelayWanted[s].store ((id << 32) | (std::uint64_t) delayOfModel (id, *stageInSlot (s)), relaxed);
    }

    if (! resetRequest.load (std::memory_order_acquire))
    {
        for (int s = 0; s < 2; ++s)
        {
            if (slot.model[s] == 0)
                continue;
            const NamStage& stage = *stageInSlot (s);
            const auto warm = warmSamplesOf (stage);
            slot.played[s] = slot.played[s] >= slot.warmNeed[s] ? warm : 0;
            slot.warmNeed[s] = warm;
            if (ratio > 0.0 && ratio < 1e9)
                slot.idle[s] = std::llround ((double) slot.idle[s] * ratio);
            const int d = delayOfModel (slot.model[s], stage);
            slotDelaySeen[s] = d;
            slotDelay[s].setAll (d);
            cleanBlend.cleanDelay[s].setAll (d);
        }
    }

    if (installPending.load (std::memory_order_acquire))
    {
        const NamStage& stage = *stageInSlot (installSlot.load (relaxed));
        installWarmSamples.store (warmSamplesOf (stage), relaxed);
        installDelay.store (delayOfModel (installModel.load (relaxed), stage), relaxed);
    }
}

std::uint64_t RigPlayer::selectedModelId (int s) const noexcept
{
    const int capture = selectedCapture[s & 1];
    if (capture < 0 || capture >= (int) captureModel.size())
        return 0;
    return (std::uint64_t) ((std::int64_t) captureModel[(size_t) capture] + 1);
}

// ---------------------------------------------------------------------------------------------
// Install and stage ownership (message thread)

void RigPlayer::installStage (int s, NamStage* stage, std::uint64_t modelId)
{
    if (stage == nullptr)
        return;
    s &= 1;
    slotStage[s].exchange (stage);
    const bool known = modelId >= 1 && modelId <= modelRates.size();
    if (known)
        modelRates[(size_t) (modelId - 1)] = stage->modelSampleRate();
    const int delay = delayOfModel (modelId, *stage);

    auto request = loadRequest.load (std::memory_order_acquire);
    while (request != 0 && (int) (request & 1) == s
           && ! loadRequest.compare_exchange_weak (request, 0, std::memory_order_acq_rel))
    {
    }

    installSlot.store (s, relaxed);
    installModel.store (modelId, relaxed);
    installWarmSamples.store (warmSamplesOf (*stage), relaxed);
    installDelay.store (delay, relaxed);

    if (known)
    {
        rebuildDelayTable();
        if (alignment.lagsFromInputLags)
            for (int k = 0; k < 2; ++k)
            {
                const auto id = selectedModelId (k);
                slotDelayWanted[k].store ((id << 32) | (std::uint64_t) delayOfModel (id, *stageInSlot (k)), relaxed);
            }
    }
    installPending.store (true, std::memory_order_release);
}

RigPlayer::NamStage* RigPlayer::adoptStage (std::unique_ptr<NamStage> stage)
{
    if (stage == nullptr)
        return nullptr;
    if (prepared)
        stage->prepare (sampleRate, maxBlock, numChannels);
    ownedStages.push_back (std::move (stage));
    return ownedStages.back().get();
}

void RigPlayer::retireStage (NamStage* stage)
{
    const auto it = std::find_if (ownedStages.begin(), ownedStages.end(), [stage] (const auto& p) { return p.get() == stage; });
    if (it == ownedStages.end() || stage == stageInSlot (0) || stage == stageInSlot (1))
        return;
    Retired r;
    r.stage = std::move (*it);
    r.epoch = blockEpoch.load();
    ownedStages.erase (it);
    retired.push_back (std::move (r));
}

void RigPlayer::collectGarbage()
{
    const auto now = blockEpoch.load();
    retired.erase (std::remove_if (retired.begin(), retired.end(), [now] (const Retired& r) { return now > r.epoch; }),
                   retired.end());
    (void) stageA.collectGarbage();
    (void) stageB.collectGarbage();
    for (auto& stage : ownedStages)
        (void) stage->collectGarbage();
}

// ---------------------------------------------------------------------------------------------
// Delays (message thread)

double RigPlayer::rateOfCapture (const std::string& name) const
{
    for (size_t i = 0; i < models.size() && i < modelRates.size(); ++i)
        if (models[i].name == name)
            return std::isnan (modelRates[i]) ? NamStage::rateMatch (sampleRate, -1.0).rate
                                              : NamStage::rateMatch (sampleRate, modelRates[i]).rate;
    return NamStage::rateMatch (sampleRate, -1.0).rate;
}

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

int RigPlayer::delayOfModel (std::uint64_t modelId, const NamStage& stage) const
{
    const bool known = modelId >= 1 && modelId <= models.size();
    const std::string name = known ? models[(size_t) (modelId - 1)].name : std::string();
    const double stageRate = NamStage::rateMatch (sampleRate, stage.modelSampleRate()).rate;

    if (alignment.lagsFromInputLags)
    {
        const auto rateOf = [&] (const std::string& x) { return x == name ? stageRate : rateOfCapture (x); };
        const double v = lagDelay (name, rateOf, sampleRate);
        return v >= 128.0 ? 128 : std::max (0, (int) std::lround (v));
    }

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

namespace
{
std::int32_t toInt32 (double k) noexcept
{
    if (k >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (k <= -2147483648.0 || std::isnan (k))
        return std::numeric_limits<std::int32_t>::min();
    return (std::int32_t) std::lround (k);
}
} // namespace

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
    if (const auto match = alignment.cleanMatches.find (name); match != alignment.cleanMatches.end())
    {
        const double rc = match->second.lagRate > 0.0 ? match->second.lagRate : rp;
        const double s2 = sampleRate > 0.0 && rc > 0.0 ? sampleRate / rc : 1.0;
        k = s2 * match->second.lagSamples;
    }
    const std::int32_t value = toInt32 (k);
    return value < 0 ? 0 : std::min (value, maxRawDelay);
}

void RigPlayer::rebuildDelayTable()
{
    if (models.empty() && delayTable != nullptr)
        return;
    auto table = std::make_unique<DelayTable>();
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
                if (f > 0.0 && sampleRate > 0.0 && f < 0.49 * sampleRate)
                {
                    const double t = meridian::dsp::dspmath::prewarp (f, sampleRate);
                    table->allpass[2 * i + (size_t) k] = (float) ((t - 1.0) / (t + 1.0));
                }
            }
        }
        else
        {
            table->polarity[i] = alignment.inverted.count (name) != 0 ? 1 : 0;
        }
    }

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

// ---------------------------------------------------------------------------------------------
// Audio side

float RigPlayer::stepGain (float& now, float target, int len) const noexcept
{
    const float k = meridian::dsp::dspmath::blockDecay ((float) len, 0.01f, (float) sampleRate);
    const float d = k * (now - target);
    const float next = (std::abs (d) < 1e-30f || target + d == now) ? target : target + d;
    now = next;
    return next;
}

void RigPlayer::applyRamp (float* const* buffers, int channels, int len, float from, float to) noexcept
{
    const float step = (to - from) / (float) len;
    for (int c = 0; c < channels; ++c)
    {
        float* x = buffers[c];
        for (int i = 0; i < len; ++i)
            x[i] *= from + (float) (i + 1) * step;
    }
}

void RigPlayer::smoothAndApply (float& now, float target, float* const* buffers, int channels, int len) noexcept
{
    const float old = now;
    const float next = stepGain (now, target, len);
    if (channels > 0 && len > 0 && ! (old == 1.0f && target == 1.0f))
        applyRamp (buffers, channels, len, old, next);
}

void RigPlayer::clearSlotState() noexcept
{
    slot = SlotState {};
}

void RigPlayer::takeInstall() noexcept
{
    const int s = installSlot.load (relaxed);
    const auto model = installModel.load (relaxed);
    if (s == 0 || s == 1)
    {
        slot.model[s] = model;
        slot.warmNeed[s] = std::max<std::int64_t> (0, installWarmSamples.load (relaxed));
        slot.played[s] = 0;
        slot.loading[s] = slot.parked[s] = false;
        slot.idle[s] = 0;
        slot.requested[s] = slot.refused[s] = 0;
    }
    const int k = s & 1;
    const int delay = installDelay.load (relaxed);
    const int d = SlotDelay::clampDelay (delay);
    slotDelaySeen[k] = delay;
    slotDelayWanted[k].store ((model << 32) + (std::uint64_t) d, relaxed);
    slotDelay[k].collapse (d);
    cleanBlend.cleanDelay[k].setAll (d);
    if (cleanBlend.isEnabled())
        cleanBlend.clearSlot (k);
}

void RigPlayer::parkEdge (int s) noexcept
{
    slotDelay[s].collapse (slotDelay[s].target);
    if (cleanBlend.isEnabled())
    {
        cleanBlend.cleanDelay[s].collapse (cleanBlend.cleanDelay[s].target);
        cleanBlend.clearSlot (s);
    }
}

void RigPlayer::runSlotMachine (int len, bool& runA, bool& runB, int& requestSlot, std::uint64_t& requestModel) noexcept
{
    const std::uint64_t wish[2] { requestedModel[0].load (relaxed), requestedModel[1].load (relaxed) };
    const double blend = (double) blendTarget.load (relaxed);

    const bool changed = wish[0] != slot.lastRequest[0] || wish[1] != slot.lastRequest[1] || blend != slot.lastBlend;
    if (changed)
    {
        for (int s = 0; s < 2; ++s)
        {
            if (slot.parked[s])
            {
                slot.warmNeed[s] = std::max<std::int64_t> (0, slot.warmNeed[s]);
                slot.played[s] = slot.idle[s] = 0;
                slot.requested[s] = slot.refused[s] = 0;
                slot.loading[s] = slot.parked[s] = false;
            }
            if (wish[s] != slot.lastRequest[s])
                slot.refused[s] = 0;
            slot.lastRequest[s] = wish[s];
        }
        slot.lastBlend = blend;
    }

    bool warm[2], ready[2], holds[2];
    for (int s = 0; s < 2; ++s)
    {
        warm[s] = slot.played[s] >= slot.warmNeed[s];
        ready[s] = ! slot.parked[s] && ! slot.loading[s] && slot.model[s] != 0 && warm[s];
        holds[s] = slot.model[s] == wish[s];
        if (! slot.parked[s] && ! slot.loading[s] && slot.model[s] != 0)
            slot.played[s] += len;
    }

    const double oldMix = slot.mix;
    double target = oldMix;
    if (ready[0] && ready[1])
    {
        if (holds[0] && holds[1])
            target = std::clamp (blend, 0.0, 1.0);
        else if (holds[0] != holds[1])
            target = holds[0] ? 0.0 : 1.0;
        else
            target = oldMix <= 0.5 ? 0.0 : 1.0;
    }
    else if (ready[0])
        target = 0.0;
    else if (ready[1])
        target = 1.0;
    if (std::isnan (target))
        target = 0.0;
    slot.mix = moveToward (oldMix, target, 0.25);
    const double mix = slot.mix;

    const bool aHeard = oldMix < 1.0 || mix < 1.0;
    const bool bHeard = oldMix > 0.0 || mix > 0.0;
    const double fadeTarget = ((! ready[0] && aHeard) || (! ready[1] && bHeard)) ? 0.0 : 1.0;
    slot.modelFade = moveToward (slot.modelFade, fadeTarget, 0.25);

    requestSlot = -1;
    requestModel = 0;
    if (! slot.loading[0] && ! slot.loading[1])
    {
        // With nothing ready, an empty slot plays nothing and may load while "audible": otherwise a
        // refused first load of B would leave A unloaded and the rig silent for good.
        const bool inaudible[2] { mix >= 1.0, mix <= 0.0 };
        const int passes = ready[0] || ready[1] ? 1 : 2;
        const auto wants = [&] (int s) { return wish[s] != 0 && slot.model[s] != wish[s] && wish[s] != slot.refused[s]; };
        for (int pass = 0; pass < passes && requestSlot < 0; ++pass)
            for (int s = 0; s < 2 && requestSlot < 0; ++s)
                if (wants (s) && (pass == 0 ? inaudible[s] : slot.model[s] == 0))
                {
                    requestSlot = s;
                    requestModel = wish[s];
                    slot.loading[s] = true;
                    slot.requested[s] = wish[s];
                }
    }

    for (int s = 0; s < 2; ++s)
    {
        const bool wasParked = slot.parked[s];
        if (changed)
        {
            slot.idle[s] = 0;
        }
        else if (slot.parked[s] || slot.loading[s] || slot.model[s] == 0 || ! warm[s])
        {
            slot.idle[s] = 0;
        }
        else
        {
            const bool silentNow = s == 0 ? (oldMix >= 1.0 && mix >= 1.0) : (oldMix <= 0.0 && mix <= 0.0);
            const bool idle = (wish[s] == 0 || holds[s]) ? silentNow : (wish[s] == slot.refused[s] && silentNow);
            if (idle)
            {
                if (parkAfterSamples > 0 && slot.idle[s] >= parkAfterSamples)
                    slot.parked[s] = true;
                slot.idle[s] += len;
            }
            else
            {
                slot.idle[s] = 0;
            }
        }
        if (slot.parked[s] && ! wasParked)
            parkEdge (s);
    }

    runA = ! slot.parked[0];
    runB = ! slot.parked[1];
}

void RigPlayer::retargetDelays (double oldMix, double newMix) noexcept
{
    for (int s = 0; s < 2; ++s)
    {
        const auto wanted = slotDelayWanted[s].load (relaxed);
        const int w = (int) (std::uint32_t) (wanted & 0xffffffffu);
        const int d = SlotDelay::clampDelay (w);
        if (w == slotDelaySeen[s])
            continue;
        const bool inaudible = s == 0 ? (oldMix >= 1.0 && newMix >= 1.0) : (oldMix <= 0.0 && newMix <= 0.0);
        if (inaudible)
        {
            slotDelaySeen[s] = w;
            slotDelay[s].collapse (d);
            cleanBlend.cleanDelay[s].setAll (d);
            if (cleanBlend.isEnabled())
                cleanBlend.clearSlot (s);
        }
        else if (slot.model[s] != 0 && slot.model[s] == (wanted >> 32))
        {
            slotDelaySeen[s] = w;
            slotDelay[s].retarget (d, delayFadeLength);
            cleanBlend.cleanDelay[s].retarget (d, delayFadeLength);
        }
    }
}

void RigPlayer::process (float* const* channels, int channelCount, int sampleCount) noexcept
{
    blockEpoch.fetch_add (1);
    if (channelCount < 0 || sampleCount <= 0 || channels == nullptr || ! prepared || channelCount > numChannels)
        return;

    if (channelCount < lastChannels)
        for (int c = channelCount; c < lastChannels && c < 2; ++c)
        {
            for (auto& delay : slotDelay)
                delay.clearChannel (c);
            if (cleanBlend.isEnabled())
                cleanBlend.clearChannel (c);
        }
    lastChannels = channelCount;

    for (int offset = 0; offset < sampleCount; offset += maxBlock)
        processChunk (channels, channelCount, offset, std::min (sampleCount - offset, maxBlock));
}

void RigPlayer::runStage (meridian::dsp::IrStage& stage, float* const* buffers, int len) noexcept
{
    auto& engine = stage.convolver();
    if (engine.ready() && engine.channels() == numChannels && len > 0)
        engine.processBlock (buffers, len);
}

void RigPlayer::processChunk (float* const* host, int channelCount, int offset, int len) noexcept
{
    float* chans[2] {};
    for (int c = 0; c < numChannels; ++c)
    {
        if (c < channelCount && host[c] != nullptr)
            chans[c] = host[c] + offset;
        else
        {
            chans[c] = silentInput[c].data();
            std::fill_n (chans[c], len, 0.0f);
        }
    }

    for (int p = 0; p < 2; ++p)
        if (bandSlots[p].take (bandTake))
            bands[p].takeOver (bandTake);

    smoothAndApply (inputNow, inputGain.load (relaxed), chans, channelCount, len);

    cutFilters.redesignIfNeeded (sampleRate);
    cutFilters.run (1, chans, channelCount, len);

    float* dry[2] { dryCopy[0].data(), dryCopy[1].data() };
    for (int c = 0; c < numChannels; ++c)
        std::memcpy (dry[c], chans[c], sizeof (float) * (size_t) len);
    const auto latency = std::max (stageInSlot (0)->latencySamples(), stageInSlot (1)->latencySamples());
    dryDelay.process (dry, numChannels, len, latency);

    const bool reset = resetRequest.exchange (false, std::memory_order_acq_rel);
    if (reset && cleanBlend.isEnabled())
        cleanBlend.reset();
    cleanBlend.enableIfNeeded();
    const bool blending = cleanBlend.isEnabled();
    if (blending)
        cleanBlend.writeInput (dry, len);

    bands[0].apply (chans, numChannels, len, sampleRate);
    if (! toneFilterOff[0].load (relaxed))
        runStage (toneStage[0], chans, len);

    smoothAndApply (captureNow, captureGain.load (relaxed), chans, channelCount, len);

    if (reset)
        clearSlotState();

    const int refused = loadDone.exchange (0, std::memory_order_acq_rel);
    if (refused == 1 || refused == 2)
    {
        const int s = refused - 1;
        slot.refused[s] = slot.requested[s];
        slot.requested[s] = 0;
        slot.loading[s] = false;
    }

    if (installPending.exchange (false, std::memory_order_acq_rel))
        takeInstall();

    const double oldMix = slot.mix;
    const double oldFade = slot.modelFade;
    bool runA = true, runB = true;
    int requestSlot = -1;
    std::uint64_t requestModel = 0;
    runSlotMachine (len, runA, runB, requestSlot, requestModel);
    const double newMix = slot.mix;
    const double newFade = slot.modelFade;
    mixStatus.store ((float) newMix, relaxed);
    retargetDelays (oldMix, newMix);

    float* bIn[2] { slotBInput[0].data(), slotBInput[1].data() };
    if (runB)
        for (int c = 0; c < channelCount; ++c)
            std::memcpy (bIn[c], chans[c], sizeof (float) * (size_t) len);
    const bool gainsOn = slotGainsOn.load (relaxed);
    if (runA)
        smoothAndApply (slotNow[0], gainsOn ? slotGain[0].load (relaxed) : 1.0f, chans, channelCount, len);
    if (runB)
        smoothAndApply (slotNow[1], gainsOn ? slotGain[1].load (relaxed) : 1.0f, bIn, channelCount, len);
    const bool level = applyModelLevel.load (relaxed);
    (void) stageInSlot (0)->process (chans, runA ? channelCount : 0, len, level);
    (void) stageInSlot (1)->process (bIn, runB ? channelCount : 0, len, level);
    if (requestSlot >= 0)
    {
        std::uint64_t expected = 0;
        loadRequest.compare_exchange_strong (expected, (requestModel << 1) | (std::uint64_t) requestSlot,
                                             std::memory_order_acq_rel);
    }

    const int delayed = std::min (channelCount, 2);
    if (runA)
    {
        for (int c = 0; c < delayed; ++c)
            slotDelay[0].run (chans[c], c, len, scratch.data());
        slotDelay[0].advance (len);
    }
    if (runB)
    {
        for (int c = 0; c < delayed; ++c)
            slotDelay[1].run (bIn[c], c, len, scratch.data());
        slotDelay[1].advance (len);
    }

    const float m0 = (float) oldMix, m1 = (float) newMix;
    const float f0 = (float) oldFade, f1 = (float) newFade;
    for (int c = 0; c < channelCount; ++c)
    {
        float* out = chans[c];
        const float* b = bIn[c];
        if (m0 <= 0.0f && m1 <= 0.0f && ! runB)
        {
        }
        else if (m0 >= 1.0f && m1 >= 1.0f && ! runA)
        {
            std::memcpy (out, b, sizeof (float) * (size_t) len);
        }
        else
        {
            const float step = (m1 - m0) / (float) len;
            for (int n = 0; n < len; ++n)
            {
                const float g = m0 + (float) (n + 1) * step;
                out[n] = (1.0f - g) * out[n] + g * b[n];
            }
        }
        if (f0 < 1.0f || f1 < 1.0f)
        {
            const float step = (f1 - f0) / (float) len;
            for (int n = 0; n < len; ++n)
                out[n] *= f0 + (float) (n + 1) * step;
        }
    }
    if (blending)
    {
        const bool ran[2] { runA, runB };
        cleanBlend.updateTargets (slot.model, liveDelayTable.load(), oldMix, newMix, oldFade, newFade, len);
        cleanBlend.makeCopies (channelCount, ran, m0, m1, f0, f1, len);
    }

    bands[1].apply (chans, numChannels, len, sampleRate);
    if (! toneFilterOff[1].load (relaxed))
        runStage (toneStage[1], chans, len);
    if (hasBlend.load (relaxed))
    {
        if (! dryFilterOff.load (relaxed))
            runStage (dryStage, dry, len);
        const float d0 = dryNow, w0 = wetNow;
        const float d1 = stepGain (dryNow, dryGain.load (relaxed), len);
        const float w1 = stepGain (wetNow, wetGain.load (relaxed), len);
        const float dStep = (d1 - d0) / (float) len, wStep = (w1 - w0) / (float) len;
        for (int c = 0; c < numChannels; ++c)
        {
            float gd = d0, gw = w0;
            for (int n = 0; n < len; ++n)
            {
                gd += dStep;
                gw += wStep;
                chans[c][n] = gd * dry[c][n] + gw * chans[c][n];
            }
        }
        if (blending)
            cleanBlend.blendDry (dry, d0, d1, w0, w1, len);
    }

    if (blending)
    {
        cleanBlend.crossover (chans, channelCount, len);
        cleanBlend.finishChunk();
    }

    cutFilters.run (2, chans, channelCount, len);

    smoothAndApply (outputNow, outputGain.load (relaxed), chans, channelCount, len);
}

// ---------------------------------------------------------------------------------------------
// Plan installation (message thread)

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
    const auto newRef = plan.lagSamples.find (player.notedReference);
    const auto shifted = [&]
    {
        const long long d = (long long) player.carriedLag - (long long) newRef->second;
        return d >= -2048 && d <= 2048 ? (int) d : 0;
    };

    if (checkRigKey)
    {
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
    record();
}
} // namespace quillmark::rigplayer
