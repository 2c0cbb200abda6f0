#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::artgen
{
/** Draws the cockpit picture at 1672 × 941: a dark metal deck with sunken wells and raised plates
    where the controls sit, screws, seams, and a clear window (alpha 0) over the glass. */
class CockpitArtist
{
public:
    juce::Image draw() const;

    /** Clears the rounded glass opening: soft-edged, a dark rim below alpha 16, clear inside. */
    static void cutWindow (juce::Image& image, juce::Rectangle<float> glass, float corner);

private:
    void drawDeck (juce::Graphics& g) const;
    void drawHood (juce::Graphics& g) const;
    void drawWells (juce::Graphics& g) const;
    void drawHistoryBand (juce::Graphics& g) const;
};
} // namespace meridian::artgen
