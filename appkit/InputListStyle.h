#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace quillmark::appkit
{
/** The colours, levels and text functions of an input list. The three functions may be
    replaced (a face typeface, say); the defaults use the framework's default font. */
struct InputListStyle
{
    InputListStyle();

    juce::Colour background, title, label, picked, pickedFill, meterBack, meter, meterHot;
    float floorDb = -60.0f;
    float hotDb = -3.0f;
    float fontSize = 13.0f;

    std::function<juce::Font (float size)> font;
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<int>, const juce::Font&, juce::Justification)> drawText;
    std::function<float (const juce::String&, const juce::Font&)> textWidth;
};
} // namespace quillmark::appkit
