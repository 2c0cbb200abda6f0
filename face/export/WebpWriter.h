#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace meridian::face
{
class EncodeQueue;

/** Encodes an image as WebP (method 6, quality clamped to 0..100) and replaces the file with it,
    creating its folder. Alpha is written only when some pixel is not opaque. False for a null
    image, a side of 16384 or more, a failed encode or a failed write (the old file is then kept). */
bool writeWebp (const juce::File& target, const juce::Image& image, float quality);

/** Whether writeWebp can encode the image at all: valid, each side below 16384. */
bool fitsWebp (const juce::Image& image);

/** The image scaled to width × height (each at least 1), halving with high quality first while
    it is more than twice the target in either direction. */
juce::Image downscaled (const juce::Image& image, int width, int height);

/** {K: N.webp, K1x: N@1x.webp, KHalf: N@half.webp}. */
juce::var spriteRecord (const juce::String& name, const juce::String& key);

/** Writes N.webp, N@1x.webp (half size) and N@half.webp (quarter size, at halfQuality) into
    folder; void for a null image. The record names the files whether or not they were written;
    the names of those that failed are added to `failed` when given. */
juce::var writeSprite (const juce::File& folder, const juce::String& name, const juce::Image& image,
                       const juce::String& key, float halfQuality, juce::StringArray* failed = nullptr);

/** writeSprite with the encodes and their downscales handed to `encodes`, which reports the
    names that fail: the record is returned at once. The image must not be drawn into afterwards. */
juce::var writeSprite (EncodeQueue& encodes, const juce::File& folder, const juce::String& name, const juce::Image& image,
                       const juce::String& key, float halfQuality);

/** The same for an image made on the first worker that needs it (its making must not touch the
    message thread's state); the record is returned whatever the image turns out to be. */
juce::var writeSprite (EncodeQueue& encodes, const juce::File& folder, const juce::String& name, std::function<juce::Image()> makeImage,
                       const juce::String& key, float halfQuality);

/** Writes sprites/N.webp at quality 70 and returns its relative path, void when it failed. */
juce::var writeSingleSprite (const juce::File& folder, const juce::String& name, const juce::Image& image);
} // namespace meridian::face
