#pragma once

#include "face/console/ConsolePlaces.h"
#include "face/console/ConsoleStage.h"
#include "face/widgets/Legend.h"
#include "face/widgets/PlateSlider.h"

namespace meridian::face
{
/** Text size of the console's legends, but for the CPU and memory read-outs. */
inline constexpr float legendPx = 21.2265625f;

/** Whether the processor runs in the stand-alone application. */
inline bool isStandalone (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

/** The image, or null where it holds none. */
inline const juce::Image* artOrNull (const juce::Image& image) { return image.isValid() ? &image : nullptr; }

/** Red, green and blue divided by 1 + amount; alpha kept. */
inline juce::Colour darkenedBy (juce::Colour c, float amount)
{
    const float f = 1.0f / (1.0f + amount);
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * f, c.getFloatGreen() * f, c.getFloatBlue() * f, c.getFloatAlpha());
}

/** The look's ink on a legend: words, values, edge, shade and weight. */
inline void inkLegend (Legend& legend, const ConsoleInk& ink)
{
    legend.labelColour = ink.words;
    legend.valueColour = ink.values;
    legend.etchColour = ink.edge;
    legend.glowColour = ink.shade;
    legend.thickness = ink.weight;
}

/** A legend's two texts; repaints only when either changed. */
inline void setTexts (Legend& legend, const juce::String& label, const juce::String& value)
{
    if (legend.label == label && legend.value == value)
        return;
    legend.label = label;
    legend.value = value;
    legend.repaint();
}

/** A plate slider with the places' cap geometry and the look's hand light, on the board at
    `place`, shown only in a face with effects. */
inline void placeSlider (PlateSlider& slider, juce::Component& board, const ConsolePlaces& places, const ConsoleLook& look,
                         juce::Rectangle<float> place)
{
    slider.capAngle = places.sliderCapAngle;
    slider.capWidth = places.sliderCapLength;
    slider.glowColour = look.handLight;
    board.addChildComponent (slider);
    slider.setVisible (places.hasEffects);
    slider.setBounds (stageBounds (place));
}
} // namespace meridian::face
