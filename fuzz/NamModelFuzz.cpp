// Capture loader fuzz target: any bytes must load or be refused with an exception, never crash;
// a loaded model must run a few blocks.

#include "capture/nam/ModelLoader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    try
    {
        auto model = quillmark::nam::loadCaptureText (std::string_view (reinterpret_cast<const char*> (data), size));
        if (model->NumInputChannels() > 8 || model->NumOutputChannels() > 8)
            return 0;
        model->SetPrewarmOnReset (false);
        model->Reset (48000.0, 64);
        std::vector<std::vector<float>> in ((size_t) model->NumInputChannels(), std::vector<float> (64, 0.1f));
        std::vector<std::vector<float>> out ((size_t) model->NumOutputChannels(), std::vector<float> (64));
        std::vector<const float*> inPtrs;
        std::vector<float*> outPtrs;
        for (auto& c : in)
            inPtrs.push_back (c.data());
        for (auto& c : out)
            outPtrs.push_back (c.data());
        for (int block = 0; block < 4; ++block)
            model->process (inPtrs.data(), outPtrs.data(), block == 2 ? 17 : 64);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
