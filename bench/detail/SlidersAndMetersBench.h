/*
 * Measures the painting of sliders, faders, meters and lamps, and counts the steps a lever's
 * spring takes to settle. Sliders and faders are painted once with the sprite and once with a null
 * image, so the cost of art can be read against the drawn fallback. Meters and lamps are given
 * constant sources and one timer callback by hand before they are measured. The spring count uses
 * a bare lever and paints nothing.
 */
#pragma once

#include "bench/detail/ControlTimings.h"
#include "face/art/ArtFiles.h"
#include "face/widgets/ColumnFader.h"
#include "face/widgets/DetentLever.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/PlateSlider.h"
#include "face/widgets/SegmentMeter.h"

#include <cstdio>

namespace meridian::bench
{
namespace slidersAndMeters
{
/** A generated sprite from VESPER_ART_DIR, else the build tree's Factory folder; null when absent. */
inline juce::Image sprite (const char* name)
{
    // When the variable is set it decides alone, without a second try in the build tree. A
    // relative value is taken from the working directory, and an absolute one is used as it
    // stands.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VESPER_ART_DIR", {});
    const auto folder = fromEnvironment.isNotEmpty()
                            ? juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment)
                            : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("Factory/Faces/VesperAmp");
    juce::MemoryBlock bytes;
    // A file that cannot be read gives a null image, which callers detect with isValid.
    if (! folder.getChildFile (name).loadFileAsData (bytes))
        return {};
    return face::decodeArt (bytes.getData(), bytes.getSize(), name);
}

/** The base lever with the cockpit's spring, for counting settling ticks. */
struct BareLever : face::DetentLever
{
    // Identity mappings are enough, because settlingTicks only steps the spring and never places
    // the lever on screen.
    float yForPosition (float position) const override { return position; }
    float positionForY (float y) const override { return y; }
};

// A new lever for each call keeps one count from starting where the last one ended.
inline int settlingTicks (int detents)
{
    BareLever lever;
    lever.spring.target = (float) detents;
    // Starts at 1 so that the final step, the one returning false, is counted too: true, true,
    // false makes 3. The loop has no cap and relies on the spring coming to rest.
    int ticks = 1;
    while (lever.spring.step())
        ++ticks;
    return ticks;
}
} // namespace slidersAndMeters

/** Paints of the slider, fader, meter and lamp with and without art, and the lever spring's
    settling time. */
inline void benchSlidersAndMeters (ControlTimings& timings)
{
    using namespace slidersAndMeters;
    const juce::Image none;
    const auto cap = sprite ("fader-cap.webp");
    const auto lampArt = sprite ("lamp-0.webp");
    if (! cap.isValid() || ! lampArt.isValid())
        std::printf ("(fader-cap.webp or lamp-0.webp missing: the art rows draw the fallbacks)\n");

    // The label follows the address of the image, not its contents, so the "art" rows keep their
    // names when the sprite is missing; the notice above tells the reader.
    for (const auto* art : { &cap, &none })
    {
        const bool withArt = art == &cap;
        face::PlateSlider slider (*art, juce::Colour (0xff3a2f6bu), juce::Colour (0xffff8a3du), 0);
        slider.setBounds (0, 0, 252, 40);
        slider.capWidth = 18.0f;
        slider.setValue (0.6f);
        timings.measure (withArt ? "plate slider, art" : "plate slider, drawn", slider);

        face::PlateSlider stepped (*art, juce::Colour (0xff3a2f6bu), juce::Colour (0xffff8a3du), 5);
        stepped.setBounds (0, 0, 252, 40);
        stepped.capWidth = 18.0f;
        stepped.setProportion (0.5f);
        timings.measure (withArt ? "plate slider 5 steps, art" : "plate slider 5 steps, drawn", stepped);

        face::ColumnFader fader (*art);
        fader.setBounds (0, 0, 40, 300);
        fader.setValue (0.7f);
        timings.measure (withArt ? "column fader, art" : "column fader, drawn", fader);
    }

    face::SegmentMeter segments ([] { return -6.0f; });
    segments.setBounds (0, 0, 40, 288);
    // The meter's timer gets no chance to fire while this function runs, so one callback by hand
    // lets it take up the level before painting.
    segments.timerCallback();
    timings.measure ("segment meter", segments);

    face::SegmentMeter dots ([] { return 0.0f; });
    dots.setBounds (0, 0, 20, 200);
    dots.dotCount = 16;
    dots.dotSize = 8.0f;
    dots.timerCallback();
    timings.measure ("segment meter, 16 dots", dots);

    face::Lamp spriteLamp (lampArt, [] { return 1.0f; }, 1000.0, 500.0);
    spriteLamp.setBounds (0, 0, 66, 38);
    spriteLamp.timerCallback();
    timings.measure (lampArt.isValid() ? "lamp, art" : "lamp, art missing", spriteLamp);

    face::Lamp drawnLamp (none, [] { return 1.0f; }, 1000.0, 500.0);
    drawnLamp.setBounds (0, 0, 24, 24);
    drawnLamp.dotSize = 14.0f;
    drawnLamp.colour = juce::Colour (0xffff4646u);
    drawnLamp.timerCallback();
    timings.measure ("lamp, drawn", drawnLamp);

    // Long and short throw side by side, in the same 34-character label column as the paint rows.
    for (const int detents : { 1, 3 })
        std::printf ("%-34s %8d ticks\n", (std::string ("detent lever spring, ") + std::to_string (detents) + (detents == 1 ? " detent:" : " detents:")).c_str(),
                     settlingTicks (detents));
}
} // namespace meridian::bench
