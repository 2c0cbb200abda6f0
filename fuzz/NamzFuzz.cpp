// Packed capture ("NAMZ") fuzz target: the readers never throw or crash on any bytes, and whatever
// the capture stage builds from them must play a few blocks.

#include "capture/namz/NamzReader.h"
#include "capture/stage/NamStage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    stage.prepare (44100.0, 64, 1);
    if (! stage.install (std::move (prepared)))
        return 0;
    std::vector<float> audio (64, 0.1f);
    float* channel = audio.data();
    for (int block = 0; block < 4; ++block)
        (void) stage.process (&channel, 1, block == 2 ? 17 : 64, true);
    return 0;
}
