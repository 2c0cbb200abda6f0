#pragma once

#include "capture/rig/BandSet.h"

#include <atomic>
#include <cstdint>

namespace quillmark::rigplayer
{
/** Lock-free hand-over of one placement's band sets through four slots. The writer (message
    thread) fills a slot whose in-use byte is clear (acquire) and exchanges its index into
    `published`; the reader (audio thread) exchanges -1 in, copies the slot and then clears its
    in-use byte (release), so the writer never refills a slot that is being copied. */
class BandExchange
{
public:
    static constexpr int slotCount = 4;

    /** Writer: false when all four slots are in use (the set is dropped). */
    bool publish (const BandSet& set) noexcept;
    /** Reader: copies a newly published set into `out`; false when none is waiting. */
    bool take (BandSet& out) noexcept;

    [[nodiscard]] int publishedIndex() const noexcept { return published.load(); }
    [[nodiscard]] bool inUse (int slot) const noexcept { return slots[slot & 3].inUse.load (std::memory_order_acquire) != 0; }

private:
    struct Slot
    {
        BandSet set;
        std::atomic<std::uint8_t> inUse { 0 };
    };

    Slot slots[slotCount];
    std::atomic<int> published { -1 };
};
} // namespace quillmark::rigplayer
