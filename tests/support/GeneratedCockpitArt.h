#pragma once

#include "face/art/CockpitArt.h"
#include "tests/support/EnvironmentScope.h"

#include <juce_core/juce_core.h>

namespace meridian::test
{
/** The art set the art generator wrote into the build tree. */
inline juce::File generatedCockpitArtFolder()
{
    return juce::File (VESPER_BINARY_DIR).getChildFile ("Factory/Faces/VesperAmp");
}

inline bool hasGeneratedCockpitArt() { return generatedCockpitArtFolder().getChildFile ("cockpit.webp").existsAsFile(); }

/** Points the art lookup at the generated art for one test, as an installed program finds its
    Factory art: the processor then opens the cockpit, not the missing-data page. */
struct GeneratedArtScope
{
    GeneratedArtScope() { environment.set ("VESPER_ART_DIR", generatedCockpitArtFolder().getFullPathName()); }
    ::vesper::test::EnvironmentScope environment;
};

/** The generated art loaded as the editor loads it (through VESPER_ART_DIR); every slot empty
    when the art has not been built. */
inline face::CockpitArt loadGeneratedCockpitArt()
{
    if (! hasGeneratedCockpitArt())
        return {};
    ::vesper::test::EnvironmentScope environment;
    environment.set ("VESPER_ART_DIR", generatedCockpitArtFolder().getFullPathName());
    return face::CockpitArt::load();
}
} // namespace meridian::test
