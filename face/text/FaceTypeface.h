#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace meridian::face
{
/** The face's compiled-in typeface, built once on first use; null when its bytes do not open. */
juce::Typeface::Ptr faceTypeface();

/** The face typeface at a height in pixels, or the default sans-serif in bold without it. */
juce::Font faceFont (float heightPx);

/** A typeface from font bytes, or null when FreeType cannot open them as a plain sfnt
    (TrueType or OpenType) with glyphs, outlines and a Unicode charmap. Checked first because
    JUCE 7 crashes on bytes it cannot open and on a face without a charmap. */
juce::Typeface::Ptr typefaceFromBytes (const void* data, std::size_t size);

/** Font from a given typeface, or the bold fallback when it is null. */
juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float heightPx);
} // namespace meridian::face
