#include "face/widgets/KeptLook.h"

#include "face/widgets/DeviceTransform.h"
#include "face/widgets/FrameBlit.h"

#include <cmath>

namespace meridian::face
{
void KeptLook::paint (juce::Graphics& g, juce::Rectangle<float> area, const Key& key,
                      const std::function<void (juce::Graphics&)>& draw)
{
    // Only a plain scale and shift keeps a drawing's pixels when the place moves by whole
    // pixels; anything else (another renderer, a rotation) draws afresh.
    const auto toDevice = deviceTransformOf (g);
    const float w = area.getWidth(), h = area.getHeight();
    if (! toDevice || ! (w > 0.0f && h > 0.0f))
    {
        draw (g);
        return;
    }
    const float scale = toDevice->mat00;
    // Where the area starts within its device pixel.
    const auto onDevice = area.getPosition().transformedBy (*toDevice);
    const juce::Point<float> phase (onDevice.x - std::floor (onDevice.x), onDevice.y - std::floor (onDevice.y));
    const std::array<float, 8> wanted { key[0], key[1], key[2], w, h, scale, phase.x, phase.y };
    const int pw = (int) std::ceil (phase.x + w * scale), ph = (int) std::ceil (phase.y + h * scale);
    if (wanted != madeFor || ! image.isValid())
    {
        if (image.getWidth() != pw || image.getHeight() != ph)
            image = juce::Image (juce::Image::ARGB, pw, ph, true, juce::SoftwareImageType());
        else
            image.clear (image.getBounds());
        juce::Graphics kept (image);
        kept.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale).translated (phase));
        draw (kept);
        madeFor = wanted;
        ++made;
    }
    juce::Graphics::ScopedSaveState saved (g);
    // Low quality rounds the near-whole-pixel place to a plain blend instead of resampling.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    blitImage (g, image, juce::AffineTransform::translation (-phase.x, -phase.y).scaled (1.0f / scale).translated (area.getPosition()));
}
} // namespace meridian::face
