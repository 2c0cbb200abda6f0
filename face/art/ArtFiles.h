#pragma once

#include <juce_graphics/juce_graphics.h>

namespace meridian::face
{
/** Largest art side, and the most pixels one art image may hold (256 MB as ARGB). */
inline constexpr int maxArtSide = 16383;
inline constexpr int64_t maxArtPixels = int64_t { 1 } << 26;

/** The art file: inside the folder the environment variable names when that file exists there,
    else factoryFolder(product)/Faces/<product>/<file>, whether it exists or not. */
juce::File findArtFile (const juce::String& product, const char* fileName, const char* environmentVariable);

/** The art image of a product (VESPER_ART_DIR first), ARGB premultiplied; null when missing,
    bad, not a regular file or over `BoundedFile::artBytes`. A file that is there but refused
    goes to the product's problem log with the reason (once per run). */
juce::Image loadArt (const juce::String& product, const char* fileName);

/** The text of a product's art file (VESPER_ART_DIR first), as the framework decodes a file's
    text; empty when missing, not a regular file or over `BoundedFile::textBytes`. A file that
    is there but refused is logged as by `loadArt`. */
juce::String loadArtText (const juce::String& product, const char* fileName);

/** SVG text as the SVG readers are given it: leading space and an XML declaration removed. */
juce::String svgDocumentText (const juce::String& text);

/** `loadArtText` of an SVG drawing; a drawing the SVG screen refuses (and so is never drawn) is
    logged as refused with the screen's reason. */
juce::String loadArtDrawing (const juce::String& product, const char* fileName);

/** Decodes art bytes: ".webp" names (any case) through libwebp, other names by their content,
    PNG through libpng's simplified reader and JPEG through libjpeg; any other format is refused.
    Null for anything refused, with the reason in `refusal` when given; never throws. */
juce::Image decodeArt (const void* data, size_t size, const juce::String& fileName, juce::String* refusal = nullptr);
} // namespace meridian::face
