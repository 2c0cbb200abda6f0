#pragma once

#include "tools/factory/BandShape.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vesper::factory
{
/** The tone figures a capture is held to against real captures, each a BandShape shape at 48 kHz:
    - small signal: quiet white noise through the capture, the transfer's shape;
    - playing: riffs through the capture, output less input band levels, averaged over the riffs;
    - chain: the band levels of riffs played through a capture and a cabinet response, or through
      the whole processor on one channel, averaged over the riffs.
    Captures play as FactoryAudition plays them; nothing when one does not load. Allocates. */
class ToneMeasures
{
public:
    using Levels = BandShape::Levels;
    using Signals = std::vector<std::vector<float>>;

    static constexpr double rate = 48000.0;

    /** 4 s of white noise at -40 dBFS RMS, the same at every call. */
    [[nodiscard]] static std::vector<float> smallSignalNoise();

    [[nodiscard]] static std::optional<Levels> smallSignalShape (const juce::MemoryBlock& capture, const std::vector<float>& noise);
    [[nodiscard]] static std::optional<Levels> playingShape (const juce::MemoryBlock& capture, const Signals& riffs);

    /** The capture's output on each riff convolved with `cabinet`. */
    [[nodiscard]] static std::optional<Levels> chainShape (const juce::MemoryBlock& capture, const Signals& riffs,
                                                           const std::vector<float>& cabinet);

    /** Each riff through a new processor (ProcessorRender) on `channel`, with that channel's device
        and drawn cabinet and all else at its defaults; the devices come from the product's Factory
        folder, the rest from the user folders, as the environment has them. `error` says why not. */
    [[nodiscard]] static std::optional<Levels> processorChainShape (int channel, const Signals& riffs, juce::String& error);

    /** The least distance from `shape` to any of `references`. */
    [[nodiscard]] static double nearerDistance (const Levels& shape, const std::vector<Levels>& references);
};
} // namespace vesper::factory
