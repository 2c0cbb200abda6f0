#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::face
{
/** A small rounded tag of one upper-cased line, placed centred on a point and kept inside its parent. */
class NameTag : public juce::Component
{
public:
    static constexpr float fontHeight = 21.2265625f;
    static constexpr float kerning = 0.06f;

    /** Shows text centred on anchor (parent coordinates); an empty text hides the tag in place. */
    void say (const juce::String& newText, juce::Point<float> anchor);

    const juce::String& getText() const { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
};
} // namespace meridian::face
