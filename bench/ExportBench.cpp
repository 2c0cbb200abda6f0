// The console's web export on one core, with posters off: the whole export (art rendering, WebP
// encoding of the face art and sprites, the description) and, apart, the face art's render and its
// three-size encode. Art comes from VESPER_ART_DIR (the build tree's Factory/Faces/VesperAmp). The last
// line is the export time without posters, in seconds.
#include "face/console/Console.h"
#include "face/export/WebpWriter.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;
double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    meridian::AmpProcessor processor { meridian::vesperProduct() };
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* console = dynamic_cast<meridian::face::Console*> (editor.get());
    if (console == nullptr)
    {
        std::printf ("no console editor\n");
        return 1;
    }
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();

    auto start = Clock::now();
    juce::Image art (juce::Image::ARGB, 3344, 1882, true);
    {
        juce::Graphics g (art);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        console->picture->paintPicture (g);
        console->picture->paintPictureExtras (g);
    }
    const double render = secondsSince (start);
    start = Clock::now();
    meridian::face::writeSprite (folder, "cabin", art, "cabin", 80.0f);
    const double encode = secondsSince (start);

    console->posterRun.reset();
    start = Clock::now();
    console->exportForWeb (folder); // the cockpit's poster chain starts here and is not run
    const double whole = secondsSince (start);
    console->posterRun.reset();
    folder.deleteRecursively();

    std::printf ("face art render 3344x1882: %.3f s\n", render);
    std::printf ("face art WebP set (3 sizes): %.3f s\n", encode);
    std::printf ("export without posters: %.3f s\n", whole);
    return 0;
}
