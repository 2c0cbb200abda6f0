#include "face/panel/TiledBlit.h"

namespace meridian::face
{
namespace
{
enum class Coverage { clear, mixed, opaque };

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
    for (int y = 0; y < argb.getHeight(); y += tileSize)
    {
        int runStart = -1;
        const int height = std::min (tileSize, argb.getHeight() - y);
        auto closeRun = [&] (int end) {
            if (runStart >= 0)
                opaque.push_back ({ { runStart, y, end - runStart, height }, {} });
            runStart = -1;
        };
        for (int x = 0; x < argb.getWidth(); x += tileSize)
        {
            const juce::Rectangle<int> tile (x, y, std::min (tileSize, argb.getWidth() - x), height);
            const auto coverage = coverageOf (pixels, tile);
            if (coverage == Coverage::opaque)
            {
                if (runStart < 0)
                    runStart = x;
                continue;
            }
            closeRun (x);
            if (coverage == Coverage::mixed)
                blended.push_back ({ tile, argb.getClippedImage (tile) });
        }
        closeRun (argb.getWidth());
    }
    if (! opaque.empty())
        rgb = argb.convertedToFormat (juce::Image::RGB);
    for (auto& run : opaque)
        run.image = rgb.getClippedImage (run.area);
}

void TiledBlit::draw (juce::Graphics& g, float pictureScale) const
{
    if (! argb.isValid())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // Low quality makes a near-integer position round to a plain copy instead of resampling.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    const auto toPicture = juce::AffineTransform::scale (1.0f / pictureScale);
    // Only the pieces the clip reaches (a repaint of the glass touches a few of them).
    const auto reach = (g.getClipBounds().toFloat() * pictureScale).getSmallestIntegerContainer().expanded (1);
    auto blit = [&] (const Piece& piece) {
        if (piece.area.intersects (reach))
            g.drawImageTransformed (piece.image, juce::AffineTransform::translation ((float) piece.area.getX(), (float) piece.area.getY())
                                                     .followedBy (toPicture));
    };
    for (const auto& run : opaque)
        blit (run);
    for (const auto& tile : blended)
        blit (tile);
}
} // namespace meridian::face
