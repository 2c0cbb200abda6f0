#include "face/art/CockpitArt.h"

#include "face/art/ArtFiles.h"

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
        const auto image = loadArt ("VesperAmp", fileNames()[(size_t) slot]);
        if (image.isValid())
            art.images[(size_t) slot] = image.convertedToFormat (juce::Image::ARGB);
    }
    return art;
}

const CockpitArt& cockpitArt()
{
    static const CockpitArt art = CockpitArt::load();
    return art;
}
} // namespace meridian::face
