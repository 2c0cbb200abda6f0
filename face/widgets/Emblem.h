#pragma once

#include "face/widgets/LogoMask.h"
#include "face/widgets/Spring.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meridian::face
{
/** The maker's emblem: a clickable area around the logo that draws nothing at rest and lights the
    logo while hovered, fading with a damped spring (60 Hz timer only while it moves). The plain look
    tints the logo mask; a lamp colour gives a lit logo composed once per display scale. The pointer
    passes through outside hitArea; without a logo (a damaged SVG) nothing is drawn. */
class Emblem : public juce::Component, public juce::Timer
{
public:
    Emblem();

    struct LitStyle
    {
        juce::Colour centreColour;
        juce::Colour rimColour;
        juce::Colour tightGlowColour;
        float tightGlowRadius = 1.5f;
        juce::Colour wideGlowColour;
        float wideGlowRadius = 4.0f;
        juce::Colour plateColour;
    };

    /** The lit look at a display scale; empty without a lamp colour or a renderable logo. */
    juce::Image litImage (float scale);

    std::function<void()> onClick;
    juce::Path hitArea;                  // parent coordinates
    juce::Rectangle<float> logoArea;     // parent coordinates
    Spring glowSpring { 0.0f, 0.0f, 0.0f, 220.0f, 30.0f };
    juce::Colour lampColour;
    LitStyle litStyle;
    juce::Image cachedLit;
    float litScale = 0.0f;
    /** The logo and its mask; the process-wide compiled-in one unless a test gives another. */
    LogoMask* logo = &sharedLogoMask();

    float glow() const noexcept { return glowSpring.value; }
    /** Where the lit image is drawn, in parent coordinates. */
    juce::Rectangle<float> litBox() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    juce::Image composePlainLit (float scale) const;
    juce::Image composeStyledLit (float scale) const;
};
} // namespace meridian::face
