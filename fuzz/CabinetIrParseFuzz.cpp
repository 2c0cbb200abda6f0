// Bytes through the response-file parsers alone: a zip archive's members, then WAV/AIFF to
// samples. No preparation, so the parsers run thousands of inputs a second.
#include "cabinets/IrArchive.h"
#include "cabinets/IrReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void readSamples (const void* data, std::size_t size)
{
    try
    {
        const auto reader = meridian::openIrReaderOrThrow (data, size);
        // Refused samples throw; what comes back must keep the reader's promise.
        for (const float sample : meridian::readIrFirstChannel (*reader))
            if (! (std::abs (sample) <= 1000000.0f))
                std::abort();
    }
    catch (const meridian::IrFileError&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! meridian::looksLikeZip (data, size))
    {
        readSamples (data, size);
        return 0;
    }
    try
    {
        for (const auto& member : meridian::readIrArchive (data, size))
            if (member.fault.isEmpty())
                readSamples (member.bytes.getData(), member.bytes.getSize());
    }
    catch (const meridian::IrFileError&)
    {
    }
    return 0;
}
