#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace meridian::face
{
/** The cockpit's thirteen art images, ARGB, a null image where a file is missing or bad. */
struct CockpitArt
{
    static constexpr int count = 13;
    static constexpr int lampSlot = 9; // lamps 0..3 are slots 9..12

    /** The file names, in slot order. */
    static const std::array<const char*, count>& fileNames();

    /** Loads every slot now (for the process-wide set and for tests). */
    static CockpitArt load();

    std::array<juce::Image, count> images;
    /** The file names of the slots whose file is there but was refused (its reason is in the
        problem log); a missing file is not listed. */
    juce::StringArray refused;
};

/** The process-wide art set, loaded on first use and kept until exit; a change of VESPER_ART_DIR
    or VESPER_FACTORY_DIR that finds the files elsewhere gives the set from there. Any thread. */
const CockpitArt& cockpitArt();
} // namespace meridian::face
