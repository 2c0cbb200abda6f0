/*
 * Checks the art files that the build generates, read straight from the build folder. One test
 * compares each file's size with a table and probes its alpha; the other samples the cockpit
 * picture against cockpit::glass, so that the window in the picture and the layout in the code
 * stay together.
 */
#include "face/art/ArtFiles.h"
#include "face/art/CockpitArt.h"
#include "resources/CockpitLayout.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GeneratedCockpitArt.h"

#include <gtest/gtest.h>

namespace
{
using namespace meridian;

juce::File generatedArt()
{
    return juce::File (VESPER_BINARY_DIR).getChildFile ("Factory/Faces/VesperAmp");
}

// Goes past the override and factory lookup, so installed art cannot stand in. A missing file
// leaves the block empty, which decodes to a null image.
juce::Image loadGenerated (const char* name)
{
    juce::MemoryBlock bytes;
    generatedArt().getChildFile (name).loadFileAsData (bytes);
    return face::decodeArt (bytes.getData(), bytes.getSize(), name);
}

TEST (GeneratedArt, EveryFileLoadsWithAlphaAtTwiceItsPlace)
{
    VESPER_REQUIRE_GENERATED_ART();
    struct Size { const char* name; int width, height; };
    const Size sizes[] = {
        { "cockpit.webp", 1672, 941 },  { "knob-drive.webp", 344, 344 },  { "knob-tone.webp", 255, 255 },
        { "socket.webp", 275, 275 },    { "throttle-grip.webp", 261, 88 }, { "guard-closed.webp", 330, 360 },
        { "guard-open.webp", 330, 360 }, { "guard-on.webp", 330, 360 },   { "fader-cap.webp", 39, 150 },
        { "lamp-0.webp", 132, 76 },     { "lamp-1.webp", 134, 76 },       { "lamp-2.webp", 108, 98 },
        { "lamp-3.webp", 110, 96 },
    };
    // Makes a new cockpit slot fail here until it has a row in the table.
    ASSERT_EQ (std::size (sizes), (size_t) face::CockpitArt::count);
    for (const auto& s : sizes)
    {
        const auto image = loadGenerated (s.name);
        ASSERT_TRUE (image.isValid()) << s.name;
        EXPECT_EQ (image.getWidth(), s.width) << s.name;
        EXPECT_EQ (image.getHeight(), s.height) << s.name;
        // The cockpit is the reverse of a sprite, opaque at its corner and clear in the glass, so
        // it has a test of its own.
        if (juce::String (s.name) != "cockpit.webp")
        {
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << s.name << ": sprites stand on clear ground";
            EXPECT_GT (image.getPixelAt (s.width / 2, s.height / 2).getAlpha(), 128) << s.name;
        }
    }
}

TEST (GeneratedArt, TheCockpitIsClearOverTheGlassAndOpaqueElsewhere)
{
    VESPER_REQUIRE_GENERATED_ART();
    const auto cockpitImage = loadGenerated ("cockpit.webp");
    ASSERT_TRUE (cockpitImage.isValid());
    const auto glass = cockpit::glass.toNearestInt();
    // The smoked visor behind the history strip hangs from the window's top edge.
    const auto visor = juce::Rectangle<int> { 574, 24, 492, 62 }.expanded (2);
    const juce::Image::BitmapData pixels (cockpitImage, juce::Image::BitmapData::readOnly);
    int clearInside = 0, insideCount = 0, opaqueOutside = 0, outsideCount = 0;
    // Every third pixel both ways is one in nine, which keeps the walk short.
    for (int y = 0; y < cockpitImage.getHeight(); y += 3)
        for (int x = 0; x < cockpitImage.getWidth(); x += 3)
        {
            const int alpha = pixels.getPixelColour (x, y).getAlpha();
            if (visor.contains (x, y))
                continue;
            // The band from 24 pixels inside the glass to 2 outside is counted on neither side, so
            // its rim may be partly clear.
            if (glass.reduced (24).contains (x, y))
            {
                ++insideCount;
                clearInside += alpha < 16;
            }
            else if (! glass.expanded (2).contains (x, y))
            {
                ++outsideCount;
                opaqueOutside += alpha == 255;
            }
        }
    // Equal counts mean that every sample passed, with one message on failure instead of one for
    // each pixel.
    EXPECT_EQ (clearInside, insideCount);
    EXPECT_EQ (opaqueOutside, outsideCount);
}
} // namespace
