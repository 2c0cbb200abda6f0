#include "appkit/credits/CreditsTable.h"

#include "LinkedModules.h"

#include <Eigen/Core>
#include <alsa/version.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <nlohmann/json_fwd.hpp>

namespace quillmark::appkit
{
namespace
{
juce::String dotted (int major, int minor, int patch)
{
    return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
}

/** The version of a linked pkg-config module as the build found it; empty when not linked. */
juce::String moduleVersion (const char* module)
{
    for (const auto& linkedModule : linked::modules)
        if (juce::String (linkedModule.name) == module)
            return linkedModule.version;
    return {};
}

ShippedComponent library (const char* name, const char* module, const char* licence, juce::StringArray libraries)
{
    return { name, moduleVersion (module), {}, licence, { module }, std::move (libraries) };
}
} // namespace

const std::vector<ShippedComponent>& creditsTable()
{
    static const std::vector<ShippedComponent> table {
        // Our own inference of ".nam" captures (capture/nam), versioned with the program.
        { "capture inference", JucePlugin_VersionString, {}, "own code", {}, {} },
        // JUCE's modules are compiled in from Debian's juce-modules-source (GPL-3; core, events
        // and the audio basics and devices also ISC).
        { "JUCE", dotted (JUCE_MAJOR_VERSION, JUCE_MINOR_VERSION, JUCE_BUILDNUMBER), "juce-framework/JUCE", "GPL-3", {}, {} },
        // The face font, resources/fonts/LeagueSpartan-Regular.otf (its head table says 2.002).
        { "League Spartan", "2.002", {}, "OFL-1.1", {}, {} },
        library ("libwebp", "libwebp", "BSD-3-Clause", { "libwebp" }),
        library ("FFTW", "fftw3f", "GPL-2+", { "libfftw3f" }),
        { "Eigen", dotted (EIGEN_WORLD_VERSION, EIGEN_MAJOR_VERSION, EIGEN_MINOR_VERSION), {}, "MPL-2.0", {}, {} },
        { "nlohmann-json", dotted (NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR, NLOHMANN_JSON_VERSION_PATCH), {}, "MIT", {}, {} },
        // freetype2's pkg-config version is its library interface number; the header has the release.
        { "FreeType", dotted (FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH), {}, "FTL", { "freetype2" }, { "libfreetype" } },
        library ("zlib", "zlib", "Zlib", { "libz" }),
        library ("libpng", "libpng", "libpng", { "libpng16" }),
        library ("libjpeg-turbo", "libjpeg", "IJG/BSD-3", { "libjpeg" }),
        library ("FLAC", "flac", "BSD-3-Clause", { "libFLAC" }),
        library ("Ogg", "ogg", "BSD-3-Clause", { "libogg" }),
        { "Vorbis", moduleVersion ("vorbis"), {}, "BSD-3-Clause", { "vorbis", "vorbisenc", "vorbisfile" },
          { "libvorbis", "libvorbisenc", "libvorbisfile" } },
        // ALSA comes in through JUCE's audio devices module, not a pkg-config line of ours.
        { "ALSA library", SND_LIB_VERSION_STR, {}, "LGPL-2.1+", {}, { "libasound" } },
    };
    return table;
}

std::vector<Credit> shippedCredits()
{
    std::vector<Credit> credits;
    for (const auto& component : creditsTable())
        credits.push_back ({ component.name, component.version, component.repository, {}, component.licence });
    return credits;
}
} // namespace quillmark::appkit
