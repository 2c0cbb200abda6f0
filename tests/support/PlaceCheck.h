#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::test
{
/** A control's place on the face, in stage units, with how far its glow may reach past it. */
struct CheckedPlace
{
    juce::String name;
    juce::Rectangle<float> place;
    float glow = 0.0f;
};

struct PlaceFinding
{
    juce::String name;
    float inkInside = 0.0f; // share of the place's pixels that differ from the bare face
    bool onlyBackground = false;
};

struct PlaceReport
{
    std::vector<PlaceFinding> places;
    float strayShare = 0.0f;        // share of the pixels outside every place (and glow) that differ
    juce::Rectangle<int> strayArea; // bounds of those pixels, in image pixels
    juce::Image strayPixels;        // those pixels marked, for drawPlaces (single channel)
    bool passed() const;
};

/** Compares a render of the whole face with a render of its bare picture (controls hidden), both
    at `scale` pixels per stage unit: a place whose pixels all match the bare face shows only
    background; differences outside every place and its glow are stray paint. */
PlaceReport checkPlaces (const juce::Image& face, const juce::Image& bare, const std::vector<CheckedPlace>& places,
                         float scale);

/** The places drawn over a render, for a person to look at. */
juce::Image drawPlaces (const juce::Image& face, const std::vector<CheckedPlace>& places, float scale,
                        const PlaceReport& report);

/** The share of pixels that changed between two renders of one size (any channel by more than
    `tolerance`), and an image marking them; a different size counts as all changed. */
float changedShare (const juce::Image& before, const juce::Image& after, juce::Image* difference, int tolerance = 8);
} // namespace meridian::test
