#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::face
{
/** An ARGB picture split for fast unscaled drawing: runs of fully opaque tiles come from an RGB
    copy (a plain copy per pixel), fully clear tiles are skipped, and only runs of tiles that mix
    the two are blended. Tiles are small, so a soft edge blends little more than itself; runs of
    one kind along a row, and runs the rows below repeat, are one piece each. Draws the same
    pixels as the ARGB image. */
class TiledBlit
{
public:
    static constexpr int tileSize = 8;

    void build (const juce::Image& argb);
    void clear();

    /** Draws at device pixels: pictureToDevice is the scale the picture was made at. */
    void draw (juce::Graphics& g, float pictureScale) const;

    int blendedPixels() const;
    int opaqueRuns() const { return (int) opaque.size(); }

private:
    struct Piece
    {
        juce::Rectangle<int> area; // in the picture's pixels
        juce::Image image;         // that part of the RGB or the ARGB picture
    };
    std::vector<Piece> opaque;  // runs of opaque tiles along a row
    std::vector<Piece> blended; // runs of mixed tiles
    juce::Image rgb, argb;
};
} // namespace meridian::face
