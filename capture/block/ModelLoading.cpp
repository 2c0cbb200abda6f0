/*
 * Turns the player's packed load request into a self-contained job and builds the model from it.
 * nextLoadJob runs on the message thread and copies everything the build needs; prepareLoad can
 * then run on the pool without touching the player. A failure travels in the result as a null
 * model with a reason.
 */
#include "capture/block/ModelLoading.h"

#include <cstring>

namespace quillmark::rigplayer
{
std::optional<LoadJob> nextLoadJob (RigPlayer& player, RigLoadState& rig)
{
    if (rig.jobOutstanding || ! player.rigLoaded)
        return std::nullopt;
    const auto request = player.loadRequest.load (std::memory_order_acquire);
    if (request == 0)
        return std::nullopt;

    // The request packs the slot in bit 0 and the model above it: 7 is slot 1 (B), model 3.
    const int slot = (int) (request & 1);
    const auto model = request >> 1;
    if (model == 0 || model > player.models.size())
    {
        // Answered without a job, so jobOutstanding stays false and the next request can follow.
        player.loadRequest.store (0);
        player.loadDone.store (slot + 1);
        return std::nullopt;
    }

    LoadJob job;
    job.slot = slot;
    job.model = model;
    job.name = player.models[(size_t) (model - 1)].name;
    job.bytes = player.models[(size_t) (model - 1)].bytes;
    job.source = rig.bytesByName;
    job.sampleRate = player.hostRate();
    job.maxBlock = rig.maxBlock;
    job.channels = rig.channels;
    job.loadSerial = rig.loadSerial;
    // Blocks further jobs until the result is installed.
    rig.jobOutstanding = true;
    return job;
}

Loaded prepareLoad (LoadJob job)
{
    Loaded loaded;
    // Moves the request into the base part of the result; from here on job is spent.
    static_cast<LoadJob&> (loaded) = std::move (job);
    loaded.usedBytes = loaded.bytes;
    if (loaded.usedBytes == nullptr && loaded.source)
    {
        const auto read = loaded.source (juce::String::fromUTF8 (loaded.name.data(), (int) loaded.name.size()));
        auto bytes = std::make_shared<std::vector<std::byte>> (read.size());
        // An empty read may have a null data pointer, which memcpy does not accept even for zero
        // bytes.
        if (! read.empty())
            std::memcpy (bytes->data(), read.data(), read.size());
        loaded.usedBytes = std::move (bytes);
        loaded.fetched = true;
    }
    if (loaded.usedBytes != nullptr && ! loaded.usedBytes->empty())
        loaded.prepared = nam::NamStage::prepareModel (loaded.usedBytes, loaded.sampleRate, loaded.maxBlock, 0.0f,
                                                       loaded.channels, nam::NamStage::Warm::light, &loaded.refusal);
    else if (loaded.fetched && loaded.pack != nullptr)
        // Only a failed read asks the package again, for the reader's words.
        loaded.refusal = meridian::device::readPackMemberWithFault (*loaded.pack, juce::String::fromUTF8 (loaded.name.data(), (int) loaded.name.size()))
                             .fault.toStdString();
    // Fallback reason, so a result without a model leaves here with some text.
    if (loaded.prepared == nullptr && loaded.refusal.empty())
        loaded.refusal = "empty file";
    return loaded;
}
} // namespace quillmark::rigplayer
