#pragma once

#include "capture/nam/Dsp.h"
#include "capture/stage/CaptureAnalysis.h"

#include <array>
#include <cstddef>
#include <memory>

namespace quillmark::nam::detail
{
/** Models built from one capture's bytes and what the analysis found. */
struct CaptureModels
{
    std::array<std::unique_ptr<DSP>, 2> models;
    int count = 0;
    CaptureInfo info;
};

/** Builds `wanted` (1 or 2) models of a JSON or "NAMZ" capture, always two for a recurrent one.
    Packed captures build directly from their tensors when they can, else through their JSON text.
    Throws "namz: not a capture" for a packed capture that does not read, and the builders' and the
    JSON parser's errors otherwise. Any thread but the audio thread. */
[[nodiscard]] CaptureModels buildCaptureModels (const std::byte* data, std::size_t size, int wanted);
} // namespace quillmark::nam::detail
