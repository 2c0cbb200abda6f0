/*
 * Splits a picture into opaque and blended rectangles so that drawing can copy the first and blend
 * only the second. build classifies square tiles, joins equal neighbours along and then down the
 * rows, and cuts an image for each rectangle; fully clear tiles are dropped. draw maps the pieces
 * back by the scale the picture was made at and skips those outside the clip. build must run again
 * when the source changes.
 */
#include "face/panel/TiledBlit.h"

#include "face/widgets/FrameBlit.h"

#include <algorithm>

namespace meridian::face
{
namespace
{
enum class Coverage { clear, mixed, opaque };

// A tile is opaque or clear only if all its pixels are. One partly transparent pixel, or both
// extremes together, makes it mixed.
Coverage coverageOf (const juce::Image::BitmapData& pixels, juce::Rectangle<int> tile)
{
    bool anyClear = false, anyOpaque = false, anyMixed = false;
    for (int y = tile.getY(); y < tile.getBottom(); ++y)
    {
        const auto* line = reinterpret_cast<const uint32_t*> (pixels.getLinePointer (y));
        for (int x = tile.getX(); x < tile.getRight(); ++x)
        {
            const uint32_t alpha = line[x] >> 24;
            anyOpaque |= alpha == 255;
            anyClear |= alpha == 0;
            anyMixed |= alpha != 0 && alpha != 255;
        }
        // Checked after each row, since nothing further down can change a mixed result.
        if (anyMixed || (anyOpaque && anyClear))
            return Coverage::mixed;
    }
    return anyOpaque ? Coverage::opaque : Coverage::clear;
}
} // namespace

void TiledBlit::clear()
{
    opaque.clear();
    blended.clear();
    rgb = {};
    argb = {};
}

void TiledBlit::build (const juce::Image& source)
{
    clear();
    if (! source.isValid())
        return;
    argb = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);

    // Runs of one coverage along each row of tiles; a run the row above ended with the same
    // columns and coverage grows down instead of starting a piece.
    struct Run
    {
        juce::Rectangle<int> area;
        Coverage coverage;
    };
    // done holds finished rectangles, above those that reach the previous row of tiles, and here
    // those of the current row.
    std::vector<Run> done, above, here;
    for (int y = 0; y < argb.getHeight(); y += tileSize)
    {
        const int height = std::min (tileSize, argb.getHeight() - y);
        here.clear();
        for (int x = 0; x < argb.getWidth(); x += tileSize)
        {
            // Tiles at the right and bottom edges are cut to the image, so no pixel outside it is
            // read.
            const juce::Rectangle<int> tile (x, y, std::min (tileSize, argb.getWidth() - x), height);
            const auto coverage = coverageOf (pixels, tile);
            if (coverage == Coverage::clear)
                continue;
            // The edge test matters because clear tiles are skipped: without it, runs on both
            // sides of a gap would join across it.
            if (! here.empty() && here.back().coverage == coverage && here.back().area.getRight() == x)
                here.back().area.setRight (tile.getRight());
            else
                here.push_back ({ tile, coverage });
        }
        for (auto& run : here)
        {
            const auto grown = std::find_if (above.begin(), above.end(), [&] (const Run& r) {
                return r.coverage == run.coverage && r.area.getX() == run.area.getX() && r.area.getRight() == run.area.getRight();
            });
            if (grown != above.end())
            {
                // The run takes over the whole rectangle above, and emptying that one keeps it
                // from being stored twice. Three rows with the same run thus end as one rectangle
                // three tiles high.
                run.area = run.area.getUnion (grown->area);
                grown->area = {};
            }
        }
        for (const auto& run : above)
            if (! run.area.isEmpty())
                done.push_back (run);
        std::swap (above, here);
    }
    // The last row has no row below to close its runs, so they are collected here.
    for (const auto& run : above)
        done.push_back (run);

    for (const auto& run : done)
        (run.coverage == Coverage::opaque ? opaque : blended).push_back ({ run.area, {} });
    // The RGB copy has no alpha, which is what lets these pieces be drawn without blending. It is
    // made only when some piece needs it.
    if (! opaque.empty())
        rgb = argb.convertedToFormat (juce::Image::RGB);
    for (auto& run : opaque)
        run.image = rgb.getClippedImage (run.area);
    for (auto& run : blended)
        run.image = argb.getClippedImage (run.area);
}

// Counts the full area of the blended rectangles, including clear or opaque pixels inside them.
int TiledBlit::blendedPixels() const
{
    int total = 0;
    for (const auto& piece : blended)
        total += piece.area.getWidth() * piece.area.getHeight();
    return total;
}

void TiledBlit::draw (juce::Graphics& g, float pictureScale) const
{
    if (! argb.isValid())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // Low quality makes a near-integer position round to a plain copy instead of resampling.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    // Undoes the scale the picture was made at. At scale 2 a piece at pixel 128 lands at unit 64,
    // which a screen of the same scale puts back on pixel 128.
    const auto toPicture = juce::AffineTransform::scale (1.0f / pictureScale);
    // Only the pieces the clip reaches (a repaint of the glass touches a few of them).
    const auto reach = (g.getClipBounds().toFloat() * pictureScale).getSmallestIntegerContainer().expanded (1);
    auto blit = [&] (const Piece& piece) {
        if (piece.area.intersects (reach))
            blitImage (g, piece.image, juce::AffineTransform::translation ((float) piece.area.getX(), (float) piece.area.getY())
                                           .followedBy (toPicture));
    };
    // The two lists never overlap, so their order does not affect the result.
    for (const auto& run : opaque)
        blit (run);
    for (const auto& tile : blended)
        blit (tile);
}
} // namespace meridian::face
