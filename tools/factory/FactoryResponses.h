#pragma once

#include "tools/factory/FactoryFile.h"

#include <vector>

namespace vesper::factory
{
/** Renders the factory cabinet responses (8192 samples) with the cabinet synthesiser and level-matches
    them: each is scaled so that the IR preparation's loudness gain is the same for all
    (the loudest-peaked one then peaks at 0.9). 48 kHz 24-bit mono WAV at the table's paths. */
class FactoryResponses
{
public:
    static constexpr float peakCeiling = 0.9f;

    /** One file per row of the factory response table, in row order, rendered on
        `threadCount` threads (the calling one included); the bytes do not depend on it. */
    [[nodiscard]] static FactoryFiles files (unsigned threadCount);

    /** Threads of a generation: min (hardware threads, 8), at least 1. */
    [[nodiscard]] static unsigned defaultThreads() noexcept;

    /** Scales every response in place to one loudness; empty responses stay as they are. */
    static void levelMatch (std::vector<std::vector<float>>& responses);
};
} // namespace vesper::factory
