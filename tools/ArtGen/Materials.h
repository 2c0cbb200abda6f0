#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace meridian::artgen
{
/** Drawing pieces shared by the cockpit and its sprites; all deterministic (seeded noise). */
namespace materials
{
/** Fine speckle and horizontal brushing over an area, from a fixed seed. */
void addGrain (juce::Image& image, juce::Rectangle<int> area, uint32_t seed, float strength);

/** A plate with a soft drop shadow, a gradient face and a light-top / dark-bottom bevel. */
void raisedPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom);

/** A well sunk into the panel: dark inside, shadowed along its top, lit along its bottom lip. */
void sunkenWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour inside);

/** A cross-head screw with a polished head, turned by angle. */
void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

/** A soft round shadow under a round part. */
void roundShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float spread, float alpha);
} // namespace materials
} // namespace meridian::artgen
