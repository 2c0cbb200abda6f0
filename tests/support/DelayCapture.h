#pragma once

#include <string>

namespace vesper::test
{
/** Text of a linear capture at 48 kHz whose output is gain x input delayed by `delay` samples. */
inline std::string delayCaptureText (int delay, float gain)
{
    const int taps = delay + 1;
    std::string text = R"({"version":"0.5.4","architecture":"Linear","sample_rate":48000,)"
                       R"("config":{"receptive_field":)"
                       + std::to_string (taps) + R"(,"bias":false},"weights":[)";
    for (int i = 0; i < taps; ++i)
    {
        text += i == taps - 1 ? std::to_string (gain) : "0";
        text += i + 1 < taps ? "," : "]}";
    }
    return text;
}
} // namespace vesper::test
