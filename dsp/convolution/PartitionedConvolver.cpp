/*
 * Convolves audio with a long response without added delay: a direct FIR plays the first taps, and
 * FFT stages with growing partitions play the rest. Input goes in chunks to the head line and to
 * each stage's window; a full window is transformed into a history ring and yields the stage's
 * output for the next block. Two slots hold responses: the loader fills the inactive one and moves
 * handOverState from idle to requested, and the audio thread then takes it to crossfading. Until
 * the state is idle again, no new response is accepted.
 */
#include "dsp/convolution/PartitionedConvolver.h"

#include <algorithm>
#include <cstring>

namespace meridian::dsp
{
namespace
{
    // An output sample needs this many earlier inputs besides its own, so headLine keeps them in
    // front of each new chunk.
    constexpr int headPast = PartitionedConvolver::headLength - 1;
    // Each stage starts at the tap equal to its partition size. One partition each of 128, 256,
    // 512 and 1024 therefore covers taps 128 to 2047 without a gap, and the 2048 stage repeats for
    // the rest.
    constexpr std::array<std::int32_t, 5> stagePartSizes { 128, 256, 512, 1024, 2048 };
    // Partition-paths below which the last stage is convolved in full at its boundary.
    constexpr int spreadThreshold = 64;

    std::size_t index (int i) noexcept { return static_cast<std::size_t> (i); }
} // namespace

bool PartitionedConvolver::prepare (int maxIrLengthSamples, int crossfade, int numChannels)
{
    // Cleared before anything is released, so after any refusal processBlock writes silence and
    // loadImpulse returns false. A refused call also loses the response that was loaded.
    isPrepared = false;
    handOverState.store (idle, std::memory_order_release);
    releaseBuffers();

    if (maxIrLengthSamples > maxIrLength || numChannels < 1 || numChannels > maxChannels)
        return false;

    channelCount = numChannels;
    buildLayout (maxIrLengthSamples);

    bool allocated = false;
    try
    {
        allocated = allocateBuffers();
    }
    catch (const std::bad_alloc&)
    {
        allocated = false;
    }
    if (! allocated)
    {
        releaseBuffers();
        return false;
    }

    // At least one sample, so the crossfade length is never zero or negative.
    crossfadeSamples = std::max (1, crossfade);
    crossfadeLength = crossfadeSamples;
    activeSlot = 0;
    crossfadePos = 0;
    deferredTotal = {};
    deferredDone = {};
    deferredCarry = {};
    catchUpDone = catchUpCarry = catchUpHistoryPos = catchUpCountdown = 0;
    catchUpActive = catchUpSpreadNew = false;
    deferredFresh = true;
    headFir = detail::chooseHeadFir();
    handOverState.store (idle, std::memory_order_release);
    isPrepared = true;
    return true;
}

void PartitionedConvolver::buildLayout (int maxIrLengthSamples) noexcept
{
    const int irLength = std::max (0, maxIrLengthSamples);
    layout = {};
    numStages = 0;
    for (std::size_t s = 0; s < stagePartSizes.size(); ++s)
    {
        const auto partSize = stagePartSizes[s];
        if (irLength <= partSize) // the head and the stages so far already cover it
            break;

        auto& row = layout[s];
        row.partSize = partSize;
        // Only the last stage has several partitions. For 240,000 taps it gets 239,999 / 2048 =
        // 117, which reach tap 2048 + 117 * 2048 = 241,664.
        row.partCount = (s + 1 < stagePartSizes.size()) ? 1 : std::max (1, (irLength - 1) / partSize);
        row.offset = partSize;
        row.spectrumSize = 2 * partSize;
        row.fftSize = 2 * partSize;
        ++numStages;
    }

    // The last stage's work is spread over the block only when it is large enough: from 65
    // partitions for one channel, or from 17 for two. This test decides whether the accumulators
    // are allocated; spreadTotalFor decides again for the response actually loaded.
    deferredStage = -1;
    if (numStages == static_cast<int> (stagePartSizes.size()))
    {
        const int last = numStages - 1;
        const int pathFactor = channelCount == 1 ? 1 : 4;
        const int count = layout[index (last)].partCount;
        if (count >= 2 && (count - 1) * pathFactor >= spreadThreshold)
            deferredStage = last;
    }
}

bool PartitionedConvolver::allocateBuffers()
{
    int largestSpectrum = 1;
    int largestFft = 1;
    for (int s = 0; s < numStages; ++s)
    {
        largestSpectrum = std::max (largestSpectrum, layout[index (s)].spectrumSize);
        largestFft = std::max (largestFft, layout[index (s)].fftSize);
    }
    // These work buffers are shared by the stages, so they take the largest size. They start from
    // 1, which keeps them non-empty for a response short enough to need no stage.
    accumulator.resize (index (largestSpectrum));
    audioTime.resize (index (largestFft));
    loaderTime.resize (index (largestFft));

    for (int c = 0; c < channelCount; ++c)
    {
        headLine[index (c)].resize (index (headPast + headLength));
        for (auto& perSlot : mixScratch)
            perSlot[index (c)].resize (index (headLength));
    }

    for (int s = 0; s < numStages; ++s)
    {
        const auto& row = layout[index (s)];
        auto& stage = stages[index (s)];
        // The audio and loader sides have their own transforms and time buffers, so a response can
        // be transformed while audio is running.
        if (! stage.audioFft.prepare (row.fftSize) || ! stage.loaderFft.prepare (row.fftSize))
            return false;
        for (int c = 0; c < channelCount; ++c)
        {
            // The window holds two partitions of input: the previous block in the first half and
            // the one being filled in the second.
            stage.input[index (c)].resize (index (row.fftSize));
            stage.history[index (c)].resize (static_cast<std::size_t> (row.partCount) * index (row.spectrumSize));
        }
        stage.fill = 0;
        stage.historyPos = 0;
    }

    for (auto& slot : slots)
    {
        slot.pathCount = 0;
        for (int c = 0; c < channelCount; ++c)
        {
            auto& path = slot.paths[index (c)];
            path.headTapsReversed.resize (index (headLength));
            path.partitionCount = {};
            for (int s = 0; s < numStages; ++s)
                slot.stageOut[index (s)][index (c)].resize (index (layout[index (s)].partSize));
        }
    }

    if (deferredStage >= 0)
    {
        const auto size = index (layout[index (deferredStage)].spectrumSize);
        for (int c = 0; c < channelCount; ++c)
        {
            for (auto& perSlot : deferredAcc)
                perSlot[index (c)].resize (size);
            catchUpAcc[index (c)].resize (size);
        }
    }
    return true;
}

void PartitionedConvolver::releaseBuffers() noexcept
{
    for (auto& stage : stages)
    {
        stage.audioFft.release();
        stage.loaderFft.release();
        for (auto& buffer : stage.input)
            buffer.release();
        for (auto& buffer : stage.history)
            buffer.release();
        stage.fill = stage.historyPos = 0;
    }
    for (auto& slot : slots)
    {
        slot.pathCount = 0;
        for (auto& path : slot.paths)
        {
            path.headTapsReversed.release();
            for (auto& spectrum : path.spectra)
                spectrum.release();
            path.partitionCount = {};
        }
        for (auto& perStage : slot.stageOut)
            for (auto& buffer : perStage)
                buffer.release();
    }
    for (auto& buffer : headLine)
        buffer.release();
    for (auto& perSlot : mixScratch)
        for (auto& buffer : perSlot)
            buffer.release();
    for (auto& perSlot : deferredAcc)
        for (auto& buffer : perSlot)
            buffer.release();
    for (auto& buffer : catchUpAcc)
        buffer.release();
    accumulator.release();
    audioTime.release();
    loaderTime.release();
    numStages = 0;
    deferredStage = -1;
}

// Fills the slot that is not playing and publishes it. Taps beyond what prepare laid out are
// dropped, and a null response or a length of zero or less loads silence.
bool PartitionedConvolver::loadImpulse (const float* const* response, int pathCount, int length)
{
    // Outside idle the audio thread may be reading the other slot, so writing to it must wait.
    if (! isPrepared || state() != idle)
        return false;

    const int target = 1 - activeSlot;
    auto& slot = slots[index (target)];
    const int irLength = std::max (0, length);

    try
    {
        for (int p = 0; p < channelCount; ++p)
        {
            // One response path filters every channel.
            const float* source = (response != nullptr && pathCount > 0) ? response[p < pathCount ? p : 0] : nullptr;
            const int pathLength = source != nullptr ? irLength : 0;
            auto& path = slot.paths[index (p)];

            // Reversed taps let the head filter run forward through headLine, oldest sample first,
            // with tap 0 meeting the newest sample.
            for (int i = 0; i < headLength; ++i)
                path.headTapsReversed[index (headLength - 1 - i)] = i < pathLength ? source[i] : 0.0f;

            for (int s = 0; s < numStages; ++s)
            {
                const auto& row = layout[index (s)];
                auto& stage = stages[index (s)];
                int used = 0;
                // Rounds up to whole partitions: 5000 taps leave 2952 after offset 2048, so (2952
                // + 2047) / 2048 = 2 are used, and the second holds 904 taps.
                if (row.offset < pathLength)
                    used = std::min ((pathLength - row.offset + row.partSize - 1) / row.partSize, row.partCount);

                // Stays 0 until the spectra are complete, so the count never promises data that a
                // failed resize did not provide.
                path.partitionCount[index (s)] = 0;
                path.spectra[index (s)].resize (index (used) * index (row.spectrumSize));
                for (int j = 0; j < used; ++j)
                {
                    // The second half of the transform input must stay zero, and so must the rest
                    // of a short last partition; otherwise the circular convolution would wrap
                    // into the samples that are kept.
                    std::fill_n (loaderTime.data(), row.fftSize, 0.0f);
                    const int start = row.offset + j * row.partSize;
                    const int count = std::min (row.partSize, pathLength - start);
                    std::copy_n (source + start, count, loaderTime.data());
                    stage.loaderFft.forward (loaderTime.data(), path.spectra[index (s)].data() + index (j) * index (row.spectrumSize));
                }
                path.partitionCount[index (s)] = used;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // The state stays idle, so the playing response goes on untouched and the caller can try
        // again.
        slot.pathCount = 0;
        for (auto& path : slot.paths)
            path.partitionCount = {};
        return false;
    }

    slot.pathCount = channelCount;
    // The release store comes last and pairs with the acquire load in processBlock, so an audio
    // thread that sees requested also sees the finished slot.
    handOverState.store (requested, std::memory_order_release);
    return true;
}

// Filters the channels in place. The audio thread picks up a requested response only here, at the
// start of a block.
void PartitionedConvolver::processBlock (float* const* channelData, int numSamples) noexcept
{
    if (channelData == nullptr || numSamples <= 0)
        return;

    if (! isPrepared)
    {
        for (int c = 0; c < channelCount; ++c)
            if (channelData[c] != nullptr)
                std::fill_n (channelData[c], numSamples, 0.0f);
        return;
    }

    const int current = handOverState.load (std::memory_order_acquire);
    if (current == crossfading)
    {
        processCrossfade (channelData, numSamples);
    }
    else if (current == requested)
    {
        // The crossfade must be set up before its first samples are processed, so this comes ahead
        // of processCrossfade in the same block.
        beginCrossfade();
        handOverState.store (crossfading, std::memory_order_release);
        processCrossfade (channelData, numSamples);
    }
    else
    {
        process (channelData, 0, numSamples);
    }
}

// numSamples is the end position, not a count from first: first = 100 and numSamples = 512 process
// 412 samples.
void PartitionedConvolver::process (float* const* channelData, int first, int numSamples) noexcept
{
    for (int pos = first; pos < numSamples;)
    {
        const int count = std::min (numSamples - pos, chunkLimit());
        // Spreading comes before advanceStages, because a chunk that completes the last stage's
        // block needs all older partitions summed by then.
        if (deferredTotal[index (activeSlot)] > 0)
            spread (activeSlot, count);
        // The input of all channels is copied away first, since slotOutput overwrites channelData.
        pushChunk (channelData, pos, count);
        for (int c = 0; c < channelCount; ++c)
            slotOutput (activeSlot, c, channelData[c] + pos, count);
        advanceStages (count, false);
        pos += count;
    }
}

// The fills start together at 0 and the part sizes are multiples of 128, so stopping at the
// smallest stage's boundary keeps a chunk from crossing any other. With 100 samples in the first
// stage, the limit is 28.
int PartitionedConvolver::chunkLimit() const noexcept
{
    // Every stage boundary falls on a boundary of the smallest stage.
    return numStages > 0 ? layout[0].partSize - stages[0].fill : headLength;
}

void PartitionedConvolver::pushChunk (float* const* channelData, int first, int count) noexcept
{
    for (int c = 0; c < channelCount; ++c)
    {
        const float* in = channelData[c] + first;
        std::copy_n (in, count, headLine[index (c)].data() + headPast);
        for (int s = 0; s < numStages; ++s)
        {
            auto& stage = stages[index (s)];
            // New samples go into the second half of the window, behind the block kept from
            // before.
            std::copy_n (in, count, stage.input[index (c)].data() + layout[index (s)].partSize + stage.fill);
        }
    }
}

// Adds the head and all stages for one slot without changing any state, so it can run for either
// slot on the same chunk. It must run after pushChunk and before advanceStages moves the fills.
void PartitionedConvolver::slotOutput (int slot, int channel, float* out, int count) const noexcept
{
    const auto& irSlot = slots[index (slot)];
    headFir (irSlot.paths[index (channel)].headTapsReversed.data(), headLine[index (channel)].data(), out, count);
    for (int s = 0; s < numStages; ++s)
    {
        // This output was computed at the stage's last boundary. Being one block late is exactly
        // the stage's offset of partSize taps, so fill is the right read position.
        const float* stageOut = irSlot.stageOut[index (s)][index (channel)].data() + stages[index (s)].fill;
        for (int i = 0; i < count; ++i)
            out[i] += stageOut[i];
    }
}

// Closes a chunk after its output has been read, and runs each stage whose block is now full. At a
// multiple of 2048 samples all the stages run in the same call.
void PartitionedConvolver::advanceStages (int count, bool isCrossfading) noexcept
{
    for (int c = 0; c < channelCount; ++c)
    {
        float* line = headLine[index (c)].data();
        // Keeps the newest headPast samples as the past of the next chunk. The ranges overlap when
        // count is smaller than headPast, hence memmove.
        std::memmove (line, line + count, sizeof (float) * static_cast<std::size_t> (headPast));
    }

    for (int s = 0; s < numStages; ++s)
    {
        auto& stage = stages[index (s)];
        stage.fill += count;
        if (stage.fill >= layout[index (s)].partSize)
        {
            stage.fill = 0;
            runStageBlock (s, isCrossfading);
        }
    }
}

// Transforms the full window into the history and prepares the output for the next block. The
// history is shared by both slots, so a crossfade adds convolutions but no forward transforms.
void PartitionedConvolver::runStageBlock (int s, bool isCrossfading) noexcept
{
    const auto& row = layout[index (s)];
    auto& stage = stages[index (s)];
    const int incoming = 1 - activeSlot;
    const auto spectrumOffset = index (stage.historyPos) * index (row.spectrumSize);

    for (int c = 0; c < channelCount; ++c)
        stage.audioFft.forward (stage.input[index (c)].data(), stage.history[index (c)].data() + spectrumOffset);

    if (s == deferredStage)
    {
        for (const int slot : { activeSlot, incoming })
        {
            if (slot == incoming && ! isCrossfading)
                break;
            // With a spread total, the older partitions are already summed and only the newest is
            // missing; otherwise the whole sum is computed here.
            if (deferredTotal[index (slot)] > 0)
                finishDeferred (slot, deferredAcc[index (slot)], stage.historyPos);
            else
                convolveStage (slot, s, stage.historyPos);
        }
        deferredFresh = false;
    }
    else
    {
        convolveStage (activeSlot, s, stage.historyPos);
        if (isCrossfading)
            convolveStage (incoming, s, stage.historyPos);
    }

    for (int c = 0; c < channelCount; ++c)
    {
        // The block just finished becomes the previous block of the next window.
        float* window = stage.input[index (c)].data();
        std::copy_n (window + row.partSize, row.partSize, window);
    }
    // Moves on only after both slots have used the new spectrum. The ring holds partCount spectra,
    // so the next write replaces the one that no partition needs any more.
    stage.historyPos = stage.historyPos + 1 < row.partCount ? stage.historyPos + 1 : 0;

    // The sums are cleared after finishDeferred has transformed them and before spread starts on
    // the next block.
    if (s == deferredStage)
    {
        if (deferredTotal[index (activeSlot)] > 0)
            clearDeferred (activeSlot);
        if (isCrossfading && deferredTotal[index (incoming)] > 0)
            clearDeferred (incoming);
    }
}

// Computes a stage's whole sum at once for each channel and writes the slot's output for the next
// partSize samples.
void PartitionedConvolver::convolveStage (int slot, int s, int historyIndex) noexcept
{
    const auto& row = layout[index (s)];
    auto& stage = stages[index (s)];
    auto& irSlot = slots[index (slot)];
    const auto spectrumSize = index (row.spectrumSize);

    for (int c = 0; c < channelCount; ++c)
    {
        const auto& path = irSlot.paths[index (c)];
        float* out = irSlot.stageOut[index (s)][index (c)].data();
        const int count = path.partitionCount[index (s)];
        if (count == 0)
        {
            std::fill_n (out, row.partSize, 0.0f); // what the empty sum transforms to
            continue;
        }

        std::fill_n (accumulator.data(), spectrumSize, 0.0f);
        const float* history = stage.history[index (c)].data();
        const float* spectra = path.spectra[index (s)].data();
        for (int k = 0; k < count; ++k)
        {
            // Partition k meets the input spectrum from k blocks earlier. With partCount 5 and
            // historyIndex 1, k = 3 gives -2, which wraps to 3.
            int h = historyIndex - k;
            if (h < 0)
                h += row.partCount;
            stage.audioFft.multiplyAccumulate (history + index (h) * spectrumSize, spectra + index (k) * spectrumSize, accumulator.data());
        }
        stage.audioFft.inverse (accumulator.data(), audioTime.data());
        // The first half of the result is spoiled by circular wrap-around; only the second half is
        // valid output.
        std::copy_n (audioTime.data() + row.partSize, row.partSize, out);
    }
}

// Adds one partition's product for every channel, the unit of work that spread counts. The caller
// pairs the partition with its history position.
void PartitionedConvolver::accumulatePartition (int slot, int partition, int historyIndex, Accumulators& acc) noexcept
{
    const auto& row = layout[index (deferredStage)];
    const auto& stage = stages[index (deferredStage)];
    const auto spectrumSize = index (row.spectrumSize);
    const auto& irSlot = slots[index (slot)];

    for (int c = 0; c < channelCount; ++c)
    {
        const auto& path = irSlot.paths[index (c)];
        // A path without a source has no partitions, so its sum stays as it is while the other
        // path goes on.
        if (partition >= path.partitionCount[index (deferredStage)])
            continue;
        stage.audioFft.multiplyAccumulate (stage.history[index (c)].data() + index (historyIndex) * spectrumSize,
                                           path.spectra[index (deferredStage)].data() + index (partition) * spectrumSize,
                                           acc[index (c)].data());
    }
}

// Adds partition 0, which needs the block that has only just ended, then transforms the sum.
// Partitions from 1 up must already be in acc.
void PartitionedConvolver::finishDeferred (int slot, Accumulators& acc, int historyIndex) noexcept
{
    accumulatePartition (slot, 0, historyIndex, acc);
    const auto& row = layout[index (deferredStage)];
    auto& stage = stages[index (deferredStage)];
    auto& irSlot = slots[index (slot)];
    for (int c = 0; c < channelCount; ++c)
    {
        stage.audioFft.inverse (acc[index (c)].data(), audioTime.data());
        std::copy_n (audioTime.data() + row.partSize, row.partSize, irSlot.stageOut[index (deferredStage)][index (c)].data());
    }
}

// Adds a share of the older partitions in proportion to the chunk, which evens out the load
// between boundaries.
void PartitionedConvolver::spread (int slot, int count) noexcept
{
    const auto s = index (slot);
    const int total = deferredTotal[s];
    const int partSize = layout[index (deferredStage)].partSize;
    const int partCount = layout[index (deferredStage)].partCount;
    const int historyPos = stages[index (deferredStage)].historyPos;

    // The carry keeps the fraction, so the total comes out exact over a block. For 116 partitions
    // and chunks of 128, 116 * 128 / 2048 is 7 with 512 carried; every fourth chunk does 8, and 16
    // chunks do all 116.
    const std::int64_t paced = static_cast<std::int64_t> (total) * count + deferredCarry[s];
    deferredCarry[s] = static_cast<std::int32_t> (paced % partSize);
    const auto due = static_cast<int> (std::min<std::int64_t> (total - deferredDone[s], paced / partSize));
    for (int i = 0; i < due; ++i)
    {
        // Counting starts at 1 because historyPos is the place the coming block will fill; the
        // spectra behind it are already complete.
        const int k = ++deferredDone[s];
        int h = historyPos - k;
        if (h < 0)
            h += partCount;
        accumulatePartition (slot, k, h, deferredAcc[s]);
    }
}

// Starts a new block's sum. The total is left alone, as it belongs to the response and not to the
// block.
void PartitionedConvolver::clearDeferred (int slot) noexcept
{
    const auto s = index (slot);
    for (int c = 0; c < channelCount; ++c)
        deferredAcc[s][index (c)].clear();
    deferredDone[s] = 0;
    deferredCarry[s] = 0;
}

// Position of the newest finished spectrum, since historyPos is where the next one goes. With
// partCount 5 and historyPos 0 it is 4.
int PartitionedConvolver::previousHistoryIndex (int s) const noexcept
{
    const int h = stages[index (s)].historyPos - 1;
    return h < 0 ? layout[index (s)].partCount - 1 : h;
}

// Number of partitions to spread for a slot's response, or 0 to convolve it in full at the
// boundary. Partition 0 is left out because its input is not complete before then.
int PartitionedConvolver::spreadTotalFor (int slot) const noexcept
{
    if (deferredStage < 0)
        return 0;
    const auto& irSlot = slots[index (slot)];
    const int paths = channelCount == 1 ? 1 : irSlot.pathCount;
    const int partitions = irSlot.paths[0].partitionCount[index (deferredStage)];
    // With two paths, 33 partitions give 32 * 2 = 64 and are spread; 32 give 62 and are not.
    if (paths > 0 && partitions >= 2 && (partitions - 1) * paths >= spreadThreshold)
        return partitions - 1;
    return 0;
}
} // namespace meridian::dsp
