#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace meridian::face
{
/** A logo drawable and the single-channel mask rendered from it: alpha is the logo's brightness at a
    display scale and area. The mask is rebuilt only when the scale (by 0.001 or more) or the area
    changes; a missing or damaged logo, or an area under one pixel, leaves it empty. */
class LogoMask
{
public:
    explicit LogoMask (std::unique_ptr<juce::Drawable> logoDrawable);

    /** A drawable from SVG bytes; null for empty or damaged bytes, a document `SvgScreen` refuses or
        a logo with no extent. */
    static std::unique_ptr<juce::Drawable> parse (const void* data, std::size_t size);

    /** Brings the mask up to date for this scale and area (in any coordinates; only its size counts). */
    void update (float scale, juce::Rectangle<float> area);

    const juce::Image& image() const noexcept { return mask; }
    bool hasLogo() const noexcept { return drawable != nullptr; }
    /** How many times the mask was rendered (for tests and the bench). */
    int renderCount() const noexcept { return renders; }

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image mask;
    float madeScale = 0.0f;
    juce::Rectangle<float> madeArea;
    int renders = 0;
};

/** The process-wide mask of the compiled-in logo ("tolland-rook-logo"), made on first use. */
LogoMask& sharedLogoMask();

/** Brings the shared logo mask up to date for a display scale and logo area. */
void makeLogoMask (float scale, juce::Rectangle<float> area);
} // namespace meridian::face
