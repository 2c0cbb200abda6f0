// The hand-over from the heard response to a newly loaded one (audio thread).
#include "dsp/convolution/PartitionedConvolver.h"

#include <algorithm>

namespace meridian::dsp
{
namespace
{
    std::size_t index (int i) noexcept { return static_cast<std::size_t> (i); }
} // namespace

// Starts the move to slot 1 - activeSlot. A spreading response over a history that is not fresh
// takes the catch-up route, and processCrossfade() completes its outputs later. Otherwise they are
// made here and the fade can start with the next sample.
void PartitionedConvolver::beginCrossfade() noexcept
{
    crossfadePos = 0;
    crossfadeLength = crossfadeSamples;
    const int incoming = 1 - activeSlot;
    catchUpActive = catchUpSpreadNew = false;
    // Set before primeStagesExceptSpreading(), which reads this total to decide whether the
    // deferred stage is skipped.
    deferredTotal[index (incoming)] = spreadTotalFor (incoming);

    if (deferredTotal[index (incoming)] > 0 && ! deferredFresh)
    {
        // Its first deferred sum would be a burst of up to K - 1 products: accumulate it
        // over one block period of the deferred stage while the old response plays on.
        catchUpActive = true;
        catchUpDone = catchUpCarry = 0;
        // Frozen here because a block boundary passes during the catch-up, while partition k must
        // keep meeting the spectrum k places before this one.
        catchUpHistoryPos = stages[index (deferredStage)].historyPos;
        catchUpCountdown = layout[index (deferredStage)].partSize;
        for (int c = 0; c < channelCount; ++c)
            catchUpAcc[index (c)].clear();
        return;
    }

    primeStagesExceptSpreading (incoming);
    if (deferredTotal[index (incoming)] > 0)
    {
        // The history holds only zeros: the first boundary adds partition 0 alone.
        auto& irSlot = slots[index (incoming)];
        for (int c = 0; c < channelCount; ++c)
        {
            irSlot.stageOut[index (deferredStage)][index (c)].clear();
            deferredAcc[index (incoming)][index (c)].clear();
        }
        deferredCarry[index (incoming)] = 0;
        // With all partitions counted as done, nothing is left to spread before the first
        // boundary.
        deferredDone[index (incoming)] = deferredTotal[index (incoming)];
    }
}

// The deferred stage is left out only when this slot spreads it; with a total of 0 it is convolved
// here like the others.
void PartitionedConvolver::primeStagesExceptSpreading (int slot) noexcept
{
    // Outputs for the blocks now playing, from the same input history the heard slot uses.
    for (int s = 0; s < numStages; ++s)
        if (s != deferredStage || deferredTotal[index (slot)] == 0)
            convolveStage (slot, s, previousHistoryIndex (s));
}

// While the catch-up lasts only the old response is heard; after it both slots are mixed. One call
// can hold the end of the catch-up, the whole fade and plain processing after the swap.
void PartitionedConvolver::processCrossfade (float* const* channelData, int numSamples) noexcept
{
    const int incoming = 1 - activeSlot;
    int pos = 0;

    while (catchUpActive && pos < numSamples)
    {
        if (catchUpCountdown == 0)
        {
            // A full block of input has passed, so catchUpAcc holds partitions 1 to total. The
            // other stages are primed only now, since their input has moved on since
            // beginCrossfade().
            finishDeferred (incoming, catchUpAcc, catchUpHistoryPos);
            primeStagesExceptSpreading (incoming);
            catchUpActive = false;
            crossfadePos = 0;
            break;
        }

        const int count = std::min ({ numSamples - pos, chunkLimit(), catchUpCountdown });
        pushChunk (channelData, pos, count);
        for (int c = 0; c < channelCount; ++c)
            slotOutput (activeSlot, c, channelData[c] + pos, count);

        if (deferredTotal[index (activeSlot)] > 0)
            spread (activeSlot, count);

        const int partSize = layout[index (deferredStage)].partSize;
        const int partCount = layout[index (deferredStage)].partCount;
        const int total = deferredTotal[index (incoming)];
        // The carry keeps the pace exact for chunks of different sizes. With 10 partitions, a
        // block of 2048 and chunks of 128, the first gives 1280 / 2048 = 0 and carries 1280; the
        // second gives 2560 / 2048 = 1 and carries 512. After 2048 samples exactly 10 are done.
        const std::int64_t paced = static_cast<std::int64_t> (total) * count + catchUpCarry;
        catchUpCarry = static_cast<std::int32_t> (paced % partSize);
        const auto due = static_cast<int> (std::min<std::int64_t> (total - catchUpDone, paced / partSize));
        for (int i = 0; i < due; ++i)
        {
            const int k = ++catchUpDone;
            int h = catchUpHistoryPos - k;
            if (h < 0)
                h += partCount;
            accumulatePartition (incoming, k, h, catchUpAcc);
        }

        // Two sums overlap here, hence the separate catchUpAcc. If the catch-up starts at fill 500
        // of 2048, the boundary comes after 1548 samples and the next block is spread during the
        // last 500.
        if (catchUpSpreadNew)
            spread (incoming, count);

        const int fillBefore = stages[index (deferredStage)].fill;
        advanceStages (count, false);
        if (fillBefore + count == partSize)
        {
            // From this boundary on the incoming slot spreads its own next block.
            clearDeferred (incoming);
            catchUpSpreadNew = true;
        }

        catchUpCountdown -= count;
        pos += count;
    }

    // The buffer ended first. A countdown that has just reached 0 is finished at the start of the
    // next call.
    if (catchUpActive)
        return;

    // Dividing by length - 1 makes the last sample purely the new response: for length 4, t is 0,
    // 1/3, 2/3, 1 and w is 0, 0.259, 0.741, 1.
    const float divisor = crossfadeLength > 1 ? static_cast<float> (crossfadeLength - 1) : 1.0f;
    while (pos < numSamples)
    {
        const int count = std::min ({ numSamples - pos, chunkLimit(), crossfadeLength - crossfadePos });
        if (deferredTotal[index (activeSlot)] > 0)
            spread (activeSlot, count);
        if (deferredTotal[index (incoming)] > 0)
            spread (incoming, count);

        pushChunk (channelData, pos, count);
        for (int c = 0; c < channelCount; ++c)
        {
            float* oldOut = mixScratch[0][index (c)].data();
            float* newOut = mixScratch[1][index (c)].data();
            slotOutput (activeSlot, c, oldOut, count);
            slotOutput (incoming, c, newOut, count);
            float* out = channelData[c] + pos;
            for (int i = 0; i < count; ++i)
            {
                const float t = static_cast<float> (crossfadePos + i) / divisor;
                const float w = t * t * (3.0f - 2.0f * t);
                out[i] = oldOut[i] * (1.0f - w) + newOut[i] * w;
            }
        }
        advanceStages (count, true);

        crossfadePos += count;
        pos += count;
        if (crossfadePos >= crossfadeLength)
        {
            activeSlot = incoming;
            // Stored after activeSlot and with release order, so a thread that reads idle through
            // state() also sees which slot is now heard.
            handOverState.store (idle, std::memory_order_release);
            process (channelData, pos, numSamples);
            return;
        }
    }
}
} // namespace meridian::dsp
