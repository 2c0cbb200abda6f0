#pragma once

#include "capture/block/RigLoadState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::rigplayer
{
/** A model-load request of the rig player, taken on the message thread and built on a pool. */
struct LoadJob
{
    int slot = 0;            ///< 0 = slot A, 1 = slot B
    std::uint64_t model = 0; ///< 1-based index into the player's models
    std::string name;
    std::shared_ptr<const std::vector<std::byte>> bytes; ///< cached capture bytes, may be null
    meridian::device::BytesByName source;                ///< reads the bytes when none are cached
    std::shared_ptr<const meridian::device::DeviceLibrary::Pack> pack; ///< where source reads, for a refusal's reason; may be null
    double sampleRate = 48000.0;
    int maxBlock = 512;
    int channels = 2;
    std::uint64_t loadSerial = 0;
    bool preload = false;
};

/** A built load request, installed on the message thread (or freed there when it is stale). */
struct Loaded : LoadJob
{
    std::shared_ptr<const std::vector<std::byte>> usedBytes;
    bool fetched = false; ///< the bytes were read through source by this job
    nam::NamStage::PreparedPtr prepared;
    std::string refusal; ///< why no model was built (the reader's or the builder's words); empty when one was
};

/** Message thread: the player's pending load request as a job, or none (a job is out, no rig, no
    request). A request for model 0 or beyond the table is refused at once through loadDone. */
[[nodiscard]] std::optional<LoadJob> nextLoadJob (RigPlayer& player, RigLoadState& rig);

/** Any thread but the audio thread: reads the bytes when needed and builds the model (null when
    the bytes are empty or the capture does not build, with the reason in `refusal`). Touches
    neither player nor block. */
[[nodiscard]] Loaded prepareLoad (LoadJob job);
} // namespace quillmark::rigplayer
