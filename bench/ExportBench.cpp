// The console's web export on one core: the whole export without posters (art rendering, WebP
// encoding of the face art and sprites, the description), the face art's render and its three-size
// encode apart, then the posters of every place with their waits cut short, split into encoding (the
// written posters encoded again) and the rest (posing and rendering). Art comes from VESPER_ART_DIR (the
// build tree's Factory/Faces/VesperAmp). The encodes run on the export's worker threads; the longest
// stretch the message thread spent in one call (the export's start or one message) is printed too.
// The last line is the export time without posters, in seconds.
#include "face/art/ArtFiles.h"
#include "face/console/Console.h"
#include "face/console/WebExport.h"
#include "face/export/EncodeQueue.h"
#include "face/export/PosterRun.h"
#include "face/export/WebpWriter.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;
double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

/** Dispatches messages until `done`, keeping the longest single dispatch in `longest`. */
template <typename Done>
void pumpUntil (Done done, double& longest)
{
    const auto start = Clock::now();
    while (! done() && secondsSince (start) < 600.0)
    {
        const auto call = Clock::now();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        longest = std::max (longest, secondsSince (call));
    }
}

/** The poster run of the export's description in `folder`, each wait cut to the next message. */
double runPosters (meridian::face::Console& console, const juce::File& folder, int& posters, double& longest)
{
    console.webExport().posterRun.reset();
    meridian::face::PosterRun run (
        console.board, [] (int, std::function<void()> task) { juce::MessageManager::callAsync (std::move (task)); },
        meridian::face::EncodeQueue::defaultThreads());
    const auto start = Clock::now();
    run.start (folder, console.posterHooks, console.webExport().face);
    longest = std::max (longest, secondsSince (start));
    pumpUntil ([&] { return run.isFinished(); }, longest);
    posters = (int) run.shotResults().size();
    return secondsSince (start);
}

/** Every WebP file under the folder. */
juce::Array<juce::File> webpFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, "*.webp");
}

/** Encodes again, at the posters' quality, every WebP file that is not in `before`. */
double encodeAgain (const juce::File& folder, const juce::Array<juce::File>& before)
{
    double seconds = 0.0;
    const auto scratch = folder.getChildFile ("again.webp");
    for (const auto& file : webpFiles (folder))
    {
        if (before.contains (file))
            continue;
        juce::MemoryBlock bytes;
        const auto image = file.loadFileAsData (bytes) ? meridian::face::decodeArt (bytes.getData(), bytes.getSize(), file.getFileName())
                                                       : juce::Image();
        if (! image.isValid())
            continue;
        const auto start = Clock::now();
        (void) meridian::face::writeWebp (scratch, image, 70.0f);
        seconds += secondsSince (start);
    }
    scratch.deleteFile();
    return seconds;
}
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

    console->webExport().posterRun.reset();
    start = Clock::now();
    console->webExport().describe (folder); // the poster chain is not started; its own run follows
    double exportLongest = secondsSince (start);
    pumpUntil ([&] { return console->webExport().encodes().isIdle(); }, exportLongest);
    const double whole = secondsSince (start);
    int posters = 0;
    double posterLongest = 0.0;
    const auto beforePosters = webpFiles (folder);
    const double posterRun = runPosters (*console, folder, posters, posterLongest);
    const double posterEncode = encodeAgain (folder, beforePosters);
    const int places = std::max (1, console->posterHooks.placeCount);
    folder.deleteRecursively();

    std::printf ("face art render 3344x1882: %.3f s\n", render);
    std::printf ("face art WebP set (3 sizes): %.3f s\n", encode);
    std::printf ("posters: %d shots of %d places in %.3f s (%.3f s a place; WebP encoding about %.3f s, "
                 "posing and rendering the rest)\n",
                 posters, console->posterHooks.placeCount, posterRun, posterRun / places, posterEncode);
    std::printf ("encoder threads: %d\n", meridian::face::EncodeQueue::defaultThreads());
    std::printf ("longest message-thread stretch: %.3f s in the export, %.3f s in the posters\n", exportLongest, posterLongest);
    std::printf ("export without posters: %.3f s\n", whole);
    return 0;
}
