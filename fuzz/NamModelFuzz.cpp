// Capture loader fuzz target: any bytes must load or be refused with an exception, never crash;
// a loaded model must run a few blocks, with finite output when its weights are bounded.

#include "capture/nam/ModelLoader.h"
#include "fuzz/detail/BoundedCapture.h"

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

// Loads the bytes as capture text, resets the model for 48 kHz and 64 samples, and runs four
// blocks of a constant 0.1. A refusal arrives as a std::exception and ends the run normally.
// Models with more than 8 channels in or out are passed over before their buffers are made.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    try
    {
        const std::string_view text (reinterpret_cast<const char*> (data), size);
        auto model = quillmark::nam::loadCaptureText (text);
        if (model->NumInputChannels() > 8 || model->NumOutputChannels() > 8)
            return 0;
        model->SetPrewarmOnReset (false);
        model->Reset (48000.0, 64);
        std::vector<std::vector<float>> in ((size_t) model->NumInputChannels(), std::vector<float> (64, 0.1f));
        std::vector<std::vector<float>> out ((size_t) model->NumOutputChannels(), std::vector<float> (64));
        // These pointers lead into `in` and `out`, which must not be resized from here on.
        std::vector<const float*> inPtrs;
        std::vector<float*> outPtrs;
        for (auto& c : in)
            inPtrs.push_back (c.data());
        for (auto& c : out)
            outPtrs.push_back (c.data());
        // Parsed with exceptions off, so text that is not JSON gives a discarded value here
        // instead of a throw.
        const bool mustBeFinite = vesper::fuzz::BoundedCapture::holds (nlohmann::json::parse (text, nullptr, false, false));
        for (int block = 0; block < 4; ++block)
        {
            // The blocks are 64, 64, 17 and 64 samples long, so the model also has to go on after
            // a short one.
            const int numSamples = block == 2 ? 17 : 64;
            model->process (inPtrs.data(), outPtrs.data(), numSamples);
            for (const auto& channel : out)
                for (int i = 0; i < numSamples && mustBeFinite; ++i)
                    if (! std::isfinite (channel[(size_t) i]))
                        std::abort();
        }
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
