#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace meridian::face
{
/** The framework's software renderer's present state (its frame, clip and transform) when `g`
    draws through that renderer; null for another. */
juce::RenderingHelpers::SoftwareRendererSavedState* softwareStateOf (juce::Graphics& g);

/** The transform from a context's units to its image's pixels, when the context is the
    framework's software renderer and the transform is a plain scale (the same both ways) and a
    shift; nothing otherwise (another renderer, a rotation, a stretch). */
std::optional<juce::AffineTransform> deviceTransformOf (juce::Graphics& g);
} // namespace meridian::face
