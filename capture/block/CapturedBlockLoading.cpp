/*
 * Carries model loads from the player's request to the installed stage. Each loadingStep frees
 * released objects, installs pending responses and lets pump hand at most one request to the pool;
 * the built result returns to the message thread, where installLoaded puts it in its slot or
 * discards it. Two serials guard the return: selectSerial tells whether the same device is still
 * selected, and loadSerial whether the same rig is still loaded.
 */
#include "capture/block/CapturedBlock.h"

#include <juce_events/juce_events.h>

namespace meridian::core
{
namespace rp = quillmark::rigplayer;

namespace
{
// A loose package is itself the capture file and a zipped one is the archive, so the member is
// named in the reason there; otherwise the path is a folder that holds the member.
CapturedBlock::RefusedCapture refusalOf (const CapturedBlock::Pack& pack, const rp::Loaded& loaded)
{
    const auto member = juce::String::fromUTF8 (loaded.name.data(), (int) loaded.name.size());
    const auto why = juce::String::fromUTF8 (loaded.refusal.data(), (int) loaded.refusal.size());
    const juce::File path (pack.path);
    if (pack.loose)
        return { pack.displayName(), path, why };
    if (pack.zipped)
        return { pack.displayName(), path, member + ": " + why };
    return { pack.displayName(), path.getChildFile (member), why };
}
} // namespace

void CapturedBlock::collectGarbage()
{
    player.collectGarbage();
}

void CapturedBlock::loadingStep (juce::ThreadPool& pool)
{
    collectGarbage();
    (void) player.toneStage[0].tryInstall();
    (void) player.toneStage[1].tryInstall();
    (void) player.dryStage.tryInstall();
    refreshSlotLevels();
    pump (pool);
}

void CapturedBlock::pump (juce::ThreadPool& pool)
{
    // A job returned here has already set rig.jobOutstanding, so further ticks get none until
    // installLoaded clears it.
    auto next = rp::nextLoadJob (player, rig);
    if (! next.has_value())
        return;
    auto job = std::make_shared<rp::LoadJob> (std::move (*next));
    // Keeps the package alive for the job and lets a refusal be traced to it even after another
    // device is selected.
    job->pack = pack;
    std::weak_ptr<std::uint32_t> life = lifeToken;
    pool.addJob ([block = this, life, job, serial = selectSerial]
                 {
                     auto loaded = std::make_shared<rp::Loaded> (rp::prepareLoad (std::move (*job)));
                     juce::MessageManager::callAsync ([block, life, loaded, serial]
                                                      {
                                                          if (life.expired())
                                                              return;
                                                          {
                                                              // The lock covers the install alone. It is released
                                                              // before onInstalled, so the callback can take the
                                                              // same non-recursive mutex without deadlock.
                                                              std::unique_lock<std::mutex> hold;
                                                              if (block->changeLock != nullptr)
                                                                  hold = std::unique_lock<std::mutex> (*block->changeLock);
                                                              block->installLoaded (*loaded, serial);
                                                          }
                                                          if (block->clearMissingOnLoad)
                                                          {
                                                              block->clearMissingOnLoad = false;
                                                              block->missingShown.store (false, std::memory_order_relaxed);
                                                          }
                                                          if (block->onInstalled)
                                                              block->onInstalled();
                                                      });
                 });
}

void CapturedBlock::installLoaded (rp::Loaded& loaded, std::uint32_t serial)
{
    // Evaluated first, because installing moves loaded.prepared away.
    const bool keepName = serial == selectSerial && ! loaded.preload && loaded.prepared != nullptr;
    // Cleared for stale results too; otherwise no later request would be taken.
    rig.jobOutstanding = false;
    // The selected device's capture was refused: the device cannot play.
    if (serial == selectSerial && ! loaded.preload && loaded.loadSerial == rig.loadSerial && loaded.prepared == nullptr)
        unavailableDevices.addIfNotAlreadyThere (selectedName);
    else if (keepName)
        unavailableDevices.removeString (selectedName);
    // Unlike the unavailable mark above, this also records a refused preload.
    if (serial == selectSerial && loaded.loadSerial == rig.loadSerial && loaded.prepared == nullptr)
        if (const auto* from = loaded.pack != nullptr ? loaded.pack.get() : pack.get())
            refusedCaptures.push_back (refusalOf (*from, loaded));

    if (loaded.loadSerial == rig.loadSerial && player.rigLoaded)
    {
        // Bytes read by this job are kept even if the model was refused, so the next request for
        // it skips the read. Model numbers start at 1: model 1 is models[0].
        if (loaded.fetched && loaded.usedBytes != nullptr && ! loaded.usedBytes->empty() && loaded.model >= 1
            && loaded.model <= player.models.size() && player.models[(size_t) (loaded.model - 1)].bytes == nullptr)
        {
            player.models[(size_t) (loaded.model - 1)].bytes = loaded.usedBytes;
            ++rig.cachedModels;
        }

        const int s = loaded.slot & 1;
        auto& stage = s == 0 ? player.stageA : player.stageB;
        if (loaded.prepared != nullptr && stage.install (std::move (loaded.prepared)))
            player.installStage (s, &stage, loaded.model);
        else
        {
            // The lowest bit of a request is its slot. A request for the other slot is left
            // standing.
            const auto request = player.loadRequest.load();
            if (request != 0 && (int) (request & 1) == s)
                player.loadRequest.store (0);
            // Reports the slot as finished without a model: 1 for A, 2 for B.
            player.loadDone.store (s + 1);
        }
    }
    loaded.prepared.reset(); // a stale model is freed here, on the message thread

    if (keepName)
    {
        slotCapture[loaded.slot & 1] = loaded.name;
        refreshSlotLevels();
    }
}
} // namespace meridian::core
