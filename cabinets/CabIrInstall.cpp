/*
 * Decodes a response outside the slot's mutex, then swaps it in and prepares it under the lock, so
 * a refusal throws before the slot is touched.
 */
#include "cabinets/CabIrInstall.h"

#include "cabinets/IrReader.h"

namespace meridian
{
void installCabIrBytesOrThrow (CabIrSlot& slot, const void* bytes, std::size_t size)
{
    const auto reader = openIrReaderOrThrow (bytes, size);
    auto samples = readIrFirstChannel (*reader);
    const double rate = reader->sampleRate;

    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.source = std::move (samples);
    slot.sourceRate = rate;
    // prepareCabIr reuses a filled resampled buffer, so the old source's copy has to go.
    slot.resampled.clear();
    prepareCabIr (slot);
}

bool installCabIrBytes (CabIrSlot& slot, const void* bytes, std::size_t size)
{
    try
    {
        installCabIrBytesOrThrow (slot, bytes, size);
        return true;
    }
    catch (const IrFileError&)
    {
        // Exceptions other than IrFileError still reach the caller.
        return false;
    }
}

void installSilentCabIr (CabIrSlot& slot)
{
    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.source.assign (1, 0.0f);
    slot.sourceRate = 48000.0;
    slot.resampled.clear();
    prepareCabIr (slot);
}
} // namespace meridian
