// Draws the cockpit's art set and writes it as WebP into the folder given on the command line,
// then prints the files with their sizes. The same build always writes the same bytes.
#include "CockpitArtist.h"
#include "SkyStills.h"
#include "SpriteArtist.h"
#include "face/export/WebpWriter.h"
#include "resources/CockpitLayout.h"
#include "vesper/sky/StillSky.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>

namespace
{
using namespace meridian;
using Guard = artgen::SpriteArtist::GuardState;

// One row of the output table. The picture is drawn only when draw is called, so the table itself
// costs little and the images are made one at a time.
struct ArtFile
{
    const char* name;
    std::function<juce::Image()> draw;
    float quality;
};

// Turns a layout length into pixels at double size, rounded to the nearest: 33.3 gives 67.
int twice (float size) { return juce::roundToInt (2.0f * size); }
} // namespace

// Returns 2 for a wrong argument count, 1 at the first folder or file that fails and 0 once
// everything is written. Files finished before a failure stay in the folder.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: art_gen <output folder>\n");
        return 2;
    }
    // Declared ahead of the drawing so that JUCE stays initialised until the last image is done;
    // the sky stills paint a JUCE component.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // A folder that already exists counts as success, so the tool can be run again over its
    // earlier output.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "art_gen: cannot make %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const artgen::SpriteArtist sprites;
    const auto& lamps = cockpit::lamps;
    const int guardWidth = twice (cockpit::turboFrame.getWidth()), guardHeight = twice (cockpit::turboFrame.getHeight());
    // The lambdas hold references to the locals above, so the table must not outlive them. File
    // names are used as given, and a repeated name would replace the earlier picture.
    const ArtFile files[] = {
        { "cockpit.webp", [] { return artgen::CockpitArtist().draw(); }, 88.0f },
        { "knob-drive.webp", [&] { return sprites.knob (twice (cockpit::driveKnob.getWidth()), juce::Colour (0xff4a3f6bu)); }, 90.0f },
        { "knob-tone.webp", [&] { return sprites.knob (twice (cockpit::knobSize), juce::Colour (0xff37324au)); }, 90.0f },
        { "socket.webp", [&] { return sprites.socket (twice (cockpit::knobSize + 10.0f)); }, 90.0f },
        { "throttle-grip.webp", [&] { return sprites.throttleGrip (twice (cockpit::leverFrame.getWidth() * 0.5f), 88); }, 90.0f },
        { "guard-closed.webp", [&] { return sprites.guard (guardWidth, guardHeight, Guard::closed); }, 90.0f },
        { "guard-open.webp", [&] { return sprites.guard (guardWidth, guardHeight, Guard::open); }, 90.0f },
        { "guard-on.webp", [&] { return sprites.guard (guardWidth, guardHeight, Guard::on); }, 90.0f },
        { "fader-cap.webp", [&] { return sprites.faderCap (twice (cockpit::faderCapWidth), twice (cockpit::faderCapHeight)); }, 90.0f },
        { "lamp-0.webp", [&] { return sprites.lamp (twice (lamps[0].getWidth()), twice (lamps[0].getHeight()), artgen::SpriteArtist::lampColour (0), true); }, 90.0f },
        { "lamp-1.webp", [&] { return sprites.lamp (twice (lamps[1].getWidth()), twice (lamps[1].getHeight()), artgen::SpriteArtist::lampColour (1), true); }, 90.0f },
        { "lamp-2.webp", [&] { return sprites.lamp (twice (lamps[2].getWidth()), twice (lamps[2].getHeight()), artgen::SpriteArtist::lampColour (2), true); }, 90.0f },
        { "lamp-3.webp", [&] { return sprites.lamp (twice (lamps[3].getWidth()), twice (lamps[3].getHeight()), artgen::SpriteArtist::lampColour (3), true); }, 90.0f },
    };

    std::printf ("%-20s %11s %9s\n", "file", "pixels", "bytes");
    for (const auto& file : files)
    {
        const auto image = file.draw();
        const auto target = folder.getChildFile (file.name);
        if (! face::writeWebp (target, image, file.quality))
        {
            std::fprintf (stderr, "art_gen: cannot write %s\n", target.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%-20s %5d x %-5d %9lld\n", file.name, image.getWidth(), image.getHeight(), (long long) target.getSize());
    }

    // The still skies, one a channel, as JPEG.
    for (int channel = 0; channel < (int) vesper::StillSky::stillNames.size(); ++channel)
    {
        const auto image = artgen::skyStill (channel);
        const auto target = folder.getChildFile (vesper::StillSky::stillNames[(size_t) channel]);
        // JUCE's JPEG quality runs from 0 to 1, unlike the figures near 90 in the table above.
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.9f);
        // FileOutputStream appends to an existing file, so without this a second run would put the
        // new picture after the old bytes.
        target.deleteFile();
        bool written = false;
        // The stream lives only for this if statement. It is flushed and closed before the size is
        // read for the printed line.
        if (juce::FileOutputStream out (target); out.openedOk())
            written = jpeg.writeImageToStream (image, out);
        // Covers both a stream that did not open and an encoder that failed.
        if (! written)
        {
            std::fprintf (stderr, "art_gen: cannot write %s\n", target.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%-20s %5d x %-5d %9lld\n", target.getFileName().toRawUTF8(), image.getWidth(), image.getHeight(), (long long) target.getSize());
    }
    return 0;
}
