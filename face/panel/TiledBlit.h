#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace meridian::face
{
/** An ARGB picture split for fast unscaled drawing: runs of fully opaque tiles come from an RGB
    copy (a plain copy per pixel), fully clear tiles are skipped, and only tiles that mix the
    two are blended. Draws the same pixels as the ARGB image. */
class TiledBlit
{
public:
    static constexpr int tileSize = 32;

    void build (const juce::Image& argb);
    void clear();

    /** Draws at device pixels: pictureToDevice is the scale the picture was made at. */
    void draw (juce::Graphics& g, float pictureScale) const;

    int blendedTiles() const { return (int) blended.size(); }
    int opaqueRuns() const { return (int) opaque.size(); }

private:
    struct Piece
    {
        juce::Rectangle<int> area; // in the picture's pixels
        juce::Image image;         // that part of the RGB or the ARGB picture
    };
    std::vector<Piece> opaque;  // runs of opaque tiles along a row
    std::vector<Piece> blended; // single mixed tiles
    juce::Image rgb, argb;
};
} // namespace meridian::face
