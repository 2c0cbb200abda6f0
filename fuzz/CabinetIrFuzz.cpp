// Bytes to a prepared cabinet response: the user response store, the zip and WAV/AIFF
// readers and the whole preparation (shaping, loudness, resampling, stripping, hand-over).
#include "cabinets/CabIrInstall.h"
#include "cabinets/IrArchive.h"
#include "cabinets/UserIrStore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
meridian::CabIrSlot& slot()
{
    // A 44.1 kHz device, so 48 kHz files take the resampling path; shaping fully on.
    static meridian::CabIrSlot* shared = []
    {
        auto* s = new meridian::CabIrSlot();
        meridian::prepareCabIrSlot (*s, 44100.0, 2, 64, false);
        s->shaping.trimOn = true;
        s->shaping.trimFraction = 0.5f;
        s->shaping.hpfOn = true;
        s->shaping.hpfSlope = 18;
        s->shaping.lpfOn = true;
        s->shaping.lpfSlope = 48;
        return s;
    }();
    return *shared;
}

void install (const void* data, std::size_t size)
{
    auto& target = slot();
    if (! meridian::installCabIrBytes (target, data, size))
        return;
    const std::lock_guard<std::mutex> lock (target.mutex);
    for (const float sample : target.convolver.storedResponse())
        if (! std::isfinite (sample))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    meridian::UserIrStore store;
    const auto key = store.add (data, size);
    const auto* stored = store.find (key);
    if (stored == nullptr)
        return 0;

    if (meridian::looksLikeZip (stored->getData(), stored->getSize()))
    {
        try
        {
            for (const auto& member : meridian::readIrArchive (stored->getData(), stored->getSize()))
                if (member.fault.isEmpty())
                    install (member.bytes.getData(), member.bytes.getSize());
        }
        catch (const std::exception&)
        {
        }
        return 0;
    }
    install (stored->getData(), stored->getSize());
    return 0;
}
