#pragma once

#include "processor/DemoLoopTable.h"
#include "tools/factory/FactoryFile.h"

#include <string>
#include <vector>

namespace vesper::factory
{
/** The nine guitar demo loops, played by our plucked strings: strummed chords, arpeggios,
    palm-muted riffs and lead lines, each a few seconds of mono 48 kHz DI-level guitar
    (peaks at -6 dBFS). */
class DemoLoops
{
public:
    static constexpr const char* folderName = meridian::factoryDemoLoopsFolder;
    static constexpr double sampleRate = 48000.0;

    /** File names in the loop table's order. */
    [[nodiscard]] static const std::vector<std::string>& fileNames();

    /** The samples of loop `index` (0 … 8). */
    [[nodiscard]] static std::vector<float> render (int index);

    /** A short riff with chords, single notes and mutes: the input the captures are levelled on. */
    [[nodiscard]] static std::vector<float> referencePhrase();

    /** Every loop as a 24-bit WAV under folderName. */
    [[nodiscard]] static FactoryFiles files();
};
} // namespace vesper::factory
