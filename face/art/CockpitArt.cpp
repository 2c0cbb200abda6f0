#include "face/art/CockpitArt.h"

#include "face/art/ArtFiles.h"

#include <map>
#include <memory>
#include <mutex>

namespace meridian::face
{
const std::array<const char*, CockpitArt::count>& CockpitArt::fileNames()
{
    static const std::array<const char*, count> names { "cockpit.webp",      "knob-drive.webp",   "knob-tone.webp",
                                                        "socket.webp",       "throttle-grip.webp", "guard-closed.webp",
                                                        "guard-open.webp",   "guard-on.webp",     "fader-cap.webp",
                                                        "lamp-0.webp",       "lamp-1.webp",       "lamp-2.webp",
                                                        "lamp-3.webp" };
    return names;
}

CockpitArt CockpitArt::load()
{
    // Loaded in the order cockpit, lamps, then the sprites, as the editor first shows them.
    static constexpr std::array<int, count> loadOrder { 0, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8 };
    CockpitArt art;
    for (const int slot : loadOrder)
    {
        const auto* name = fileNames()[(size_t) slot];
        const auto image = loadArt ("VesperAmp", name);
        if (image.isValid())
            art.images[(size_t) slot] = image.convertedToFormat (juce::Image::ARGB);
        else if (findArtFile ("VesperAmp", name, "VESPER_ART_DIR").exists())
            art.refused.add (name);
    }
    return art;
}

const CockpitArt& cockpitArt()
{
    // One set per place the files are found in, kept until exit so that a set once handed out
    // stays valid; the places are looked up again only when the variables that choose them change.
    static std::mutex lock;
    static std::map<juce::String, std::unique_ptr<CockpitArt>> sets;
    static juce::String chosenBy;
    static const CockpitArt* current = nullptr;

    const auto variables = juce::SystemStats::getEnvironmentVariable ("VESPER_ART_DIR", {}) + "\n"
                           + juce::SystemStats::getEnvironmentVariable ("VESPER_FACTORY_DIR", {});
    const std::scoped_lock hold (lock);
    if (current == nullptr || variables != chosenBy)
    {
        juce::String places;
        for (const auto* name : CockpitArt::fileNames())
            places << findArtFile ("VesperAmp", name, "VESPER_ART_DIR").getFullPathName() << "\n";
        auto& set = sets[places];
        if (set == nullptr)
            set = std::make_unique<CockpitArt> (CockpitArt::load());
        current = set.get();
        chosenBy = variables;
    }
    return *current;
}
} // namespace meridian::face
