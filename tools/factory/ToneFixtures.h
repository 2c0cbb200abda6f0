#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vesper::factory
{
/** The real recordings the factory captures' tone is held to, read from a fixtures folder: the
    three DI riffs of real/di, the reference captures real/nam/jcm.nam and "Mesa Mk3 HiGain.nam",
    and the cabinet response real/ir/celestion.wav, all mono at 48 kHz. Allocates. */
class ToneFixtures
{
public:
    struct Reference
    {
        juce::String name;
        juce::MemoryBlock capture;
    };

    static constexpr double rate = 48000.0;
    static constexpr std::size_t chainRiffCount = 2;

    /** Clean chords, a sustain then palm mutes, a lead after silence. */
    std::vector<std::vector<float>> riffs;
    std::vector<Reference> references;
    std::vector<float> cabinet;

    /** The riffs a whole chain plays: the first two. */
    [[nodiscard]] std::vector<std::vector<float>> chainRiffs() const;

    /** Nothing, with `error` naming the first file that is missing, unreadable or not at 48 kHz. */
    [[nodiscard]] static std::optional<ToneFixtures> load (const juce::File& fixtures, juce::String& error);
};
} // namespace vesper::factory
