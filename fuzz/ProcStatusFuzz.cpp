// Arbitrary bytes as the process status file the console's memory read-out reads: it must give a
// finite, non-negative size or nothing, and its text must be one of the read-out's forms.
#include "face/console/ConsoleStatus.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    if (const auto bytes = meridian::face::consoleStatus::residentBytesFrom (text))
    {
        if (! std::isfinite (*bytes) || *bytes < 0.0)
            std::abort();
        const auto shown = meridian::face::consoleStatus::memoryText (*bytes / 1048576.0);
        if (! shown.endsWith (" MB") && ! shown.endsWith (" GB"))
            std::abort();
    }
    return 0;
}
