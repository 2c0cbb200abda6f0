#pragma once

#include "appkit/about/AboutConfig.h"

#include <juce_core/juce_core.h>

namespace meridian
{
/** This edition's about configuration for a product key: names, links with their campaign
    tags ("app" in the stand-alone build, else "plugin"), this build's stamp, the shipped
    credits, the maker's logo, the colours, the update texts and the notice. No product art
    and no product row yet. */
quillmark::appkit::AboutConfig aboutConfig (const juce::String& productKey, bool standalone);

namespace face
{
/** What the console hands its badge: `aboutConfig`, then the product's picture drawn from
    the look's bytes (a PNG, JPEG or WebP image or an SVG document; none for damaged or other
    bytes, which then show the default picture), then the product table row. */
quillmark::appkit::AboutConfig aboutTheProduct (const juce::String& productKey, bool standalone,
                                                const juce::MemoryBlock& pictureBytes);
} // namespace face
} // namespace meridian
