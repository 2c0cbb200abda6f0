#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace quillmark::appkit::chrome
{
/** The maker's logo as drawables, one per colour: parsed once from SVG bytes, each colour
    recoloured from the white original at most once. Damaged or empty bytes give no drawable
    for any colour. Message thread only. */
class LogoDrawables
{
public:
    LogoDrawables (const void* svgData, std::size_t svgSize);

    /** The logo for a colour: white gives the document's own colours; any other colour
        replaces white by the colour, #999999 by 0.8 of it and #444444 by 0.45 of it (alpha
        kept), and leaves black alone. Null when the SVG could not be parsed. */
    std::shared_ptr<const juce::Drawable> forColour (juce::Colour colour);

    /** How many colours have been recoloured so far. */
    int recolourCount() const noexcept { return recolours; }

    /** Recolours every plain fill of the drawable and its children as `forColour` describes. */
    static void recolour (juce::Drawable& drawable, juce::Colour colour);

private:
    std::shared_ptr<const juce::Drawable> white;
    std::map<std::uint32_t, std::shared_ptr<const juce::Drawable>> byColour;
    int recolours = 0;
};

/** The compiled-in logo ("rooklogo.svg") for a colour, from a process-wide cache made on first
    use; null when the document cannot be parsed. */
std::shared_ptr<const juce::Drawable> logoDrawable (juce::Colour colour);
} // namespace quillmark::appkit::chrome
