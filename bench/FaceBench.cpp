// The face's drawing costs on the software renderer, best of several rounds, milliseconds:
// decoding "cockpit.webp", building the picture cache at scale 1 and 2, a warm picture paint
// of that one layer (a blit of device pixels) at 1024 × 576 and 2048 × 1153, one tuner-face
// paint and one sprite set written as WebP. Art comes from VESPER_ART_DIR, else the build tree's
// Factory folder. Then one paint of each control at scale 1 and 2 and the settling time of the
// springs, the slowest control's paint at scale 2, the panels (room search, load panel), the
// monitor (one analyser tick, each view at 1368 × 210) and the whole console. The headline, last:
// the warm full repaint of the whole console at 1024 × 576 and at 2048 × 1153.
#include "bench/detail/CockpitWidgetsBench.h"
#include "bench/detail/ConsoleBench.h"
#include "bench/detail/KnobsAndButtonsBench.h"
#include "bench/detail/MonitorBench.h"
#include "bench/detail/PanelsBench.h"
#include "bench/detail/SlidersAndMetersBench.h"
#include "face/art/ArtFiles.h"
#include "face/export/WebpWriter.h"
#include "face/panel/Picture.h"
#include "face/text/FaceText.h"
#include "face/tuner/TunerFace.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace meridian;

double bestOf (int rounds, const std::function<void()>& work)
{
    double best = 1e12;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = Clock::now();
        work();
        best = std::min (best, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    return best;
}

/** The cockpit art with a few captions, as a derived picture draws it. */
class CockpitPicture : public face::Picture
{
public:
    explicit CockpitPicture (juce::Image artToDraw) : art (std::move (artToDraw)) {}

    void paintPicture (juce::Graphics& g) override
    {
        g.drawImage (art, { 0.0f, 0.0f, (float) designWidth, (float) designHeight });
        for (const auto& [text, x, y] : { std::tuple { "CHANNEL", 384.0f, 360.0f }, { "TURBO", 881.0f, 388.0f }, { "TUNER", 836.0f, 786.0f } })
            face::drawCentredLabel (g, text, juce::Colour (0xffc9b8f5u), { x - 80.0f, y - 10.0f, 160.0f, 20.0f }, 17.0f, 0.08f);
    }
    int cacheKey() const override { return key; }
    int key = 0;

private:
    juce::Image art;
};

juce::File artFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VESPER_ART_DIR", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("Factory/Faces/VesperAmp");
}

void paintInto (juce::Component& component, juce::Image& target, float scale)
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paint (g);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto file = artFolder().getChildFile ("cockpit.webp");
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "face_bench: no %s (build the vesper_art target or set VESPER_ART_DIR)\n",
                      file.getFullPathName().toRawUTF8());
        return 1;
    }
    juce::Image art;
    std::printf ("cockpit.webp decode 1672x941:     %8.2f ms\n",
                 bestOf (5, [&] { art = face::decodeArt (bytes.getData(), bytes.getSize(), "cockpit.webp"); }));

    CockpitPicture picture (art);
    picture.setBounds (0, 0, face::Picture::designWidth, face::Picture::designHeight);
    for (const float scale : { 1.0f, 2.0f })
    {
        juce::Image target (juce::Image::RGB, juce::roundToInt (1672 * scale), juce::roundToInt (941 * scale), true,
                            juce::SoftwareImageType());
        std::printf ("picture cache build at scale %.0f:   %8.2f ms\n", scale,
                     bestOf (3, [&] { ++picture.key; paintInto (picture, target, scale); }));
    }

    juce::Image small (juce::Image::RGB, 1024, 576, true, juce::SoftwareImageType());
    paintInto (picture, small, 1024.0f / 1672.0f);
    const double smallBlit = bestOf (20, [&] { paintInto (picture, small, 1024.0f / 1672.0f); });

    NeedleTracker needle;
    StrobeTracker strobe;
    needle.frequencyHz = 441.0f;
    needle.cents = 3.9f;
    face::TunerFace tuner (&needle, &strobe);
    tuner.setBounds (0, 0, 402, 104);
    juce::Image tunerTarget (juce::Image::RGB, 402, 104, true, juce::SoftwareImageType());
    std::printf ("tuner face paint 402x104:         %8.3f ms\n", bestOf (50, [&] {
                     juce::Graphics g (tunerTarget);
                     g.fillAll (juce::Colours::black);
                     tuner.paint (g);
                 }));

    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    juce::Image sprite (juce::Image::ARGB, 344, 344, true, juce::SoftwareImageType());
    juce::Graphics (sprite).drawImage (art, sprite.getBounds().toFloat(), juce::RectanglePlacement::centred);
    std::printf ("writeSprite set (344x344):        %8.2f ms\n",
                 bestOf (2, [&] { face::writeSprite (folder.getFile(), "knob", sprite, "knob", 80.0f); }));
    folder.getFile().deleteRecursively();

    juce::Image large (juce::Image::RGB, 2048, 1153, true, juce::SoftwareImageType());
    paintInto (picture, large, 2048.0f / 1672.0f);
    std::printf ("warm blit 1024x576 (picture only): %7.3f ms\n", smallBlit);
    std::printf ("warm blit 2048x1153 (picture only):%7.3f ms\n",
                 bestOf (20, [&] { paintInto (picture, large, 2048.0f / 1672.0f); }));

    bench::ControlTimings controls;
    bench::benchKnobsAndButtons (controls);
    bench::benchSlidersAndMeters (controls);
    controls.printSlowest();
    bench::benchPanels();
    bench::benchCockpitWidgets();
    bench::benchMonitor();
    bench::benchConsole();
    return 0;
}
