#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillmark::appkit
{
/** The about panel's picture for an edition without its own art: a dark disc with a violet
    rim, a lavender ring, four chevrons pointing in and an orange centre dot. */
struct DefaultPicture
{
    /** Draws it in the square of this side centred on (centre x, centre y). */
    static void draw (juce::Graphics& g, float centreX, float centreY, float size);
};
} // namespace quillmark::appkit
