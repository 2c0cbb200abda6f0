// The rig player's preparation, slots and stage ownership. Message thread, audio stopped for prepare.

#include "capture/rig/RigPlayer.h"

#include "capture/rig/ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace quillmark::rigplayer
{
namespace
{
// Sizes the player for a host rate and block size, works out which model each slot should play,
// and passes stages between the message thread and the audio thread. prepare() stores the host
// settings first because warm-up lengths and stage preparation derive from them, and
// prepareSlots() then rescales what the slots have already played. installStage() swaps a slot's
// stage pointer, fills the install fields and raises installPending last. A stage that has left
// its slot goes through retireStage(), which stamps it with blockEpoch, and collectGarbage()
// destroys it once that counter has moved on.
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

RigPlayer::RigPlayer() : analysisGrid (analysisFrequencies())
{
    // Both slots point at a built-in stage from construction on, and installStage() ignores null,
    // so callers of stageInSlot() can dereference the result unchecked.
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
    // 0 turns parking off in runSlotMachine(); 2 s at 48 kHz gives 96000 samples.
    parkAfterSamples = parkAfterSeconds > 0.0 ? std::llround (parkAfterSeconds * sampleRate) : 0;
    delayFadeLength = std::max (1, (int) (0.01 * sampleRate));
    cutFilters.prepare();

    stageA.prepare (sampleRate, maxBlock, numChannels);
    stageB.prepare (sampleRate, maxBlock, numChannels);
    for (auto& stage : ownedStages)
        stage->prepare (sampleRate, maxBlock, numChannels);
    // With audio stopped no block can hold a retired stage, so the epoch is not consulted here.
    // Entries that carry only a delay table stay in the list.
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
        // Both channels are sized even for a mono player, because processChunk() takes the data
        // pointers of both.
        dryCopy[c].assign ((size_t) maxBlock, 0.0f);
        slotBInput[c].assign ((size_t) maxBlock, 0.0f);
        silentInput[c].assign ((size_t) maxBlock, 0.0f);
    }
    scratch.assign ((size_t) maxBlock, 0.0f);

    resetRigState();

    // The smoothed gains start on their targets, so the first block does not ramp up from values
    // left by an earlier run.
    inputNow = inputGain.load (relaxed);
    outputNow = outputGain.load (relaxed);
    captureNow = captureGain.load (relaxed);
    const bool gainsOn = slotGainsOn.load (relaxed);
    for (int s = 0; s < 2; ++s)
        slotNow[s] = gainsOn ? slotGain[s].load (relaxed) : 1.0f;
    dryNow = dryGain.load (relaxed);
    wetNow = wetGain.load (relaxed);
    cleanBlend.prepare();

    // From here on process() no longer returns early and adoptStage() prepares the stages it is
    // given.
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
    // With 0 here the next process() call skips its dropped-channel clearing, which has nothing
    // left to clear.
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

// Host samples a stage must run before its slot counts as ready: the prewarm length converted to
// the host rate and rounded up, plus the stage latency and one full block. With 1000 prewarm
// samples, a host at 96000 and a matched rate of 48000, r is 2 and the result is 2000 + latency +
// maxBlock. A stage without prewarm needs 0.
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
    // New rate over the rate of the previous call, or 1 on the first. Going from 48000 to 96000
    // gives 2, so an idle count of 10000 becomes 20000 and still stands for the same time.
    const double ratio = preparedRate > 0.0 ? sampleRate / preparedRate : 1.0;
    preparedRate = sampleRate;
    if (! rigLoaded)
        return;

    for (int s = 0; s < 2; ++s)
    {
        const auto id = selectedModelId (s);
        // Id and delay share one word so that the audio thread reads a matching pair from a single
        // load.
        slotDelayWanted[s].store ((id << 32) | (std::uint64_t) delayOfModel (id, *stageInSlot (s)), relaxed);
    }

    // A pending reset wipes the slot state in the next chunk, so rescaling it would be wasted.
    if (! resetRequest.load (std::memory_order_acquire))
    {
        for (int s = 0; s < 2; ++s)
        {
            if (slot.model[s] == 0)
                continue;
            const NamStage& stage = *stageInSlot (s);
            const auto warm = warmSamplesOf (stage);
            // A slot that had finished warming stays warm under the new requirement; one that had
            // not starts again from 0.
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

    // An install not yet taken still carries figures for the old rate. Its fields can be rewritten
    // with the flag up because audio is stopped.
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
    // Ids are one-based so that 0 can mean none: entry 4 becomes id 5, and an entry of -1 becomes
    // 0.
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

    // Withdraws a load request that still stands for this slot, since this install replaces it.
    // The low bit is the slot, so 7 means model 3 for slot 1. A failed exchange reloads the word,
    // and the loop ends if it now names the other slot.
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
    // Has to stay last: raised earlier, it would let takeInstall() combine new fields with old
    // ones.
    installPending.store (true, std::memory_order_release);
}

// Ownership stays in ownedStages. The returned pointer survives growth of that vector, because
// only the unique_ptr moves and not the stage.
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
    // A stage that is still in a slot, or is not owned (stageA, stageB), is left alone, so the
    // replacement must be installed before the old stage is retired.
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
    // process() raises blockEpoch on entry. A stage stamped 10 may still be in use by block 10; a
    // count of 11 shows that block 10 has ended. Hence the strict comparison.
    retired.erase (std::remove_if (retired.begin(), retired.end(), [now] (const Retired& r) { return now > r.epoch; }),
                   retired.end());
    (void) stageA.collectGarbage();
    (void) stageB.collectGarbage();
    for (auto& stage : ownedStages)
        (void) stage->collectGarbage();
}
} // namespace quillmark::rigplayer
