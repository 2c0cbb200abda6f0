// Packed capture ("NAMZ") fuzz target: the readers never throw or crash on any bytes, and whatever
// the capture stage builds from them must play a few blocks, with finite output when its weights
// are bounded.

#include "capture/namz/NamzReader.h"
#include "capture/stage/NamStage.h"
#include "fuzz/detail/BoundedCapture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Reads the bytes as metadata, as decoded tensors and as unpacked bytes, and goes on only when one
// of the last two gave something. The capture stage then gets its own shared copy of the raw
// bytes, and a model it can build and install plays four blocks in place.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    (void) namz::readMeta (data, size);
    const auto decoded = namz::decode (data, size, 1 << 20);
    const auto unpacked = namz::unpack (data, size, 1 << 22);
    if (! decoded.valid && unpacked.empty())
        return 0;

    const auto* begin = reinterpret_cast<const std::byte*> (data);
    auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + size);
    auto prepared = quillmark::nam::NamStage::prepareModel (bytes, 44100.0, 64, 0.0f, 1,
                                                            quillmark::nam::NamStage::Warm::light);
    if (prepared == nullptr)
        return 0;

    quillmark::nam::NamStage stage;
    // The same rate and block length as the model was prepared for above.
    stage.prepare (44100.0, 64, 1);
    if (! stage.install (std::move (prepared)))
        return 0;
    // After a valid decode the weights lie in the tensors and the JSON only refers to them by
    // index; otherwise the unpacked bytes are themselves parsed as JSON that holds the weights.
    const bool mustBeFinite = decoded.valid
                                  ? vesper::fuzz::BoundedCapture::holds (decoded.json, &decoded.tensors)
                                  : vesper::fuzz::BoundedCapture::holds (nlohmann::json::parse (
                                        reinterpret_cast<const char*> (unpacked.data()),
                                        reinterpret_cast<const char*> (unpacked.data() + unpacked.size()), nullptr, false, false));
    std::vector<float> audio (64);
    float* channel = audio.data();
    for (int block = 0; block < 4; ++block)
    {
        const int numSamples = block == 2 ? 17 : 64;
        // The stage writes its output over `audio`, so without this refill later blocks would be
        // fed that output.
        std::fill (audio.begin(), audio.end(), 0.1f);
        (void) stage.process (&channel, 1, numSamples, true);
        for (int i = 0; i < numSamples && mustBeFinite; ++i)
            if (! std::isfinite (audio[(size_t) i]))
                std::abort();
    }
    return 0;
}
