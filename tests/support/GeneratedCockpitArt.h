#pragma once

#include "face/art/CockpitArt.h"
#include "tests/support/EnvironmentScope.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace meridian::test
{
/** The art set the art generator wrote into the build tree. */
inline juce::File generatedCockpitArtFolder()
{
    return juce::File (VESPER_BINARY_DIR).getChildFile ("Factory/Faces/VesperAmp");
}

/** The file whose presence says the art set was drawn. */
inline juce::File generatedCockpitArtFile() { return generatedCockpitArtFolder().getChildFile ("cockpit.webp"); }

inline bool hasGeneratedCockpitArt() { return generatedCockpitArtFile().existsAsFile(); }

/** Why a test that needs the generated art cannot run, and how to make the art. */
inline juce::String missingGeneratedCockpitArtReason()
{
    return "no generated art at " + generatedCockpitArtFile().getFullPathName() + ": build the factory_folder target (cmake --build "
           + juce::String (VESPER_BINARY_DIR) + " --target factory_folder)";
}

/** Points the art lookup at the generated art for one test, as an installed program finds its
    Factory art: the processor then opens the cockpit, not the missing-data page. */
struct GeneratedArtScope
{
    GeneratedArtScope() { environment.set ("VESPER_ART_DIR", generatedCockpitArtFolder().getFullPathName()); }
    ::vesper::test::EnvironmentScope environment;
};

/** The processor's editor when it is an `Editor` (the cockpit, when the art is found), else
    null. An editor of another kind (the missing-art page) is deleted here, not leaked, so a
    fixture may make its editor before its SetUp skips. */
template <typename Editor>
std::unique_ptr<Editor> editorAs (juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditor());
    auto* editor = dynamic_cast<Editor*> (made.get());
    if (editor != nullptr)
        (void) made.release();
    return std::unique_ptr<Editor> (editor);
}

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

/** Skips the calling test, or the fixture's SetUp, naming the missing art and how to make it. */
#define VESPER_REQUIRE_GENERATED_ART()                                                     \
    if (! ::meridian::test::hasGeneratedCockpitArt())                                      \
    GTEST_SKIP() << ::meridian::test::missingGeneratedCockpitArtReason()
