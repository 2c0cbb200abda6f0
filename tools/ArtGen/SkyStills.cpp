#include "SkyStills.h"

#include "resources/CockpitLayout.h"
#include "vesper/sky/Space.h"

#include <memory>

namespace meridian::artgen
{
namespace
{
constexpr float frame = 1.0f / 62.0f;
constexpr int settleFrames = 8 * 62;   // the speed has settled at its channel
constexpr int lookEvery = 31;          // frames between two looks for the best moment
constexpr int looks = 80;

std::unique_ptr<vesper::Space> flying (int channel)
{
    auto space = std::make_unique<vesper::Space>();
    const auto glass = cockpit::glass.toNearestInt();
    space->setBounds (0, 0, glass.getWidth(), glass.getHeight());
    space->windshield = (cockpit::windshield - cockpit::glass.getPosition()).toNearestInt();
    space->setVisible (true);
    space->travel = (float) juce::jlimit (0, 3, channel) / 3.0f;
    return space;
}

juce::Image paint (vesper::Space& space, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (scale * (float) space.getWidth()),
                       juce::roundToInt (scale * (float) space.getHeight()), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    space.paintEntireComponent (g, false);
    return image;
}

/** How much nebula shows: the violet above the ground, summed over a coarse grid. */
float nebulaShown (const juce::Image& image)
{
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
        {
            const auto c = image.getPixelAt (x, y);
            sum += (float) std::max (0, (int) c.getBlue() + (int) c.getRed() - 2 * (int) c.getGreen() - 20);
        }
    return sum;
}
} // namespace

juce::Image skyStill (int channel)
{
    // Fly once, looking every half second for the moment the nebulae show best.
    auto space = flying (channel);
    int best = settleFrames;
    float bestShown = -1.0f;
    for (int f = 1; f <= settleFrames + looks * lookEvery; ++f)
    {
        space->step (frame);
        if (f >= settleFrames && (f - settleFrames) % lookEvery == 0)
            if (const float shown = nebulaShown (paint (*space, 0.5f)); shown > bestShown)
            {
                bestShown = shown;
                best = f;
            }
    }
    // The flight is the same every time: fly again to that moment and paint it large.
    space = flying (channel);
    for (int f = 1; f <= best; ++f)
        space->step (frame);
    return paint (*space, 2.0f);
}
} // namespace meridian::artgen
