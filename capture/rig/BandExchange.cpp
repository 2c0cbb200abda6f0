/*
 * Passes the latest band set between two threads; an index taken out of published belongs to
 * whichever side exchanged it.
 */
#include "capture/rig/BandExchange.h"

namespace quillmark::rigplayer
{
bool BandExchange::publish (const BandSet& set) noexcept
{
    for (int i = 0; i < slotCount; ++i)
    {
        if (slots[i].inUse.load (std::memory_order_acquire) != 0)
            continue;
        slots[i].set = set;
        slots[i].inUse.store (1, std::memory_order_relaxed);
        const int before = published.exchange (i);
        // The replaced set was never taken by the reader, so the writer frees its slot and the
        // newest set wins.
        if (before >= 0)
            slots[before].inUse.store (0, std::memory_order_relaxed);
        return true;
    }
    return false;
}

bool BandExchange::take (BandSet& out) noexcept
{
    const int i = published.exchange (-1);
    if (i < 0)
        return false;
    out = slots[i].set;
    slots[i].inUse.store (0, std::memory_order_release);
    return true;
}
} // namespace quillmark::rigplayer
