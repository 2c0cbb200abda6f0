/*
 * Times the kit's text, credits, logo and brand mark work and prints one line per case. Each case
 * is a lambda handed to a shared median timer, with its inputs prepared outside the lambda unless
 * preparing them is what is being timed. benchTexts runs the cases in sequence on the calling
 * thread. Results that would otherwise go unused are added to a total or kept for the printed
 * line.
 */
#pragma once

// The application kit's texts, credits and brand mark, for appkit_bench: the lookup and
// filling of the translated texts, building the credits table and its widgets, recolouring
// the logo and painting the brand mark at 1x and 2x.

#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/LogoDrawables.h"
#include "appkit/credits/BuildStamp.h"
#include "appkit/credits/CreditWidgets.h"
#include "appkit/credits/CreditsTable.h"
#include "appkit/texts/LanguageTable.h"
#include "appkit/texts/Localisation.h"
#include "appkit/texts/TextFill.h"
#include "resources/LogoResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench
{
namespace texts
{
/** The median of `rounds` timings of `work`, in milliseconds. */
inline double medianMs (int rounds, const std::function<void()>& work)
{
    // rounds must be at least 1, or the last line reads from an empty vector. An odd count gives
    // the true middle: with 51 rounds it is index 25. An even one would give the upper of the two
    // middle values.
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

inline quillmark::appkit::CreditsSource editionCredits()
{
    // Commit, build time and dirty flag come from the running build; the other fields are fixed so
    // that the panel has the same content on any machine.
    const auto& stamp = quillmark::appkit::thisBuild();
    quillmark::appkit::CreditsSource source;
    source.productName = "VesperAmp";
    source.currentVersion = "1.0.0";
    source.credits = quillmark::appkit::shippedCredits();
    source.commit = stamp.commit;
    source.buildTime = stamp.buildTime;
    source.dirty = stamp.dirty;
    source.distribution = "Freeware";
    source.format = "Standalone";
    source.platform = "Linux";
    source.architecture = "x86_64";
    source.productLink = "https://tollandrook.example/vesper-amp/?utm_source=vesper-amp&utm_medium=app";
    return source;
}
} // namespace texts

/** Prints one line per case; call with the JUCE GUI initialised or not (it holds its own). */
inline void benchTexts()
{
    using namespace quillmark::appkit;
    const juce::ScopedJuceInitialiser_GUI juce;

    // One round looks up every key, so the result is divided by the key count: 0.5 ms over 500
    // keys is 1 us each. The printed character total covers all 201 rounds, not one pass.
    const auto& keys = textKeys();
    std::size_t characters = 0;
    const double lookupMs = texts::medianMs (201, [&] {
        for (const auto& key : keys)
            characters += (std::size_t) tr (key, "tr").length();
    });
    std::printf ("texts: tr of all %d keys (Turkish, the last table): %.2f us per lookup (%zu characters)\n", (int) keys.size(),
                 1000.0 * lookupMs / (double) keys.size(), characters);

    // Looked up once beforehand, so the next case times the filling alone.
    const auto pattern = tr ("{product} {version} ({format}). Click for updates", "de");
    juce::String tooltip;
    const double fillMs = texts::medianMs (2001, [&] {
        tooltip = fill (pattern, { { "product", "VesperAmp" }, { "version", "v1.0.0" }, { "format", "Standalone" } });
    });
    std::printf ("texts: fill of the badge tooltip: %.2f us (\"%s\")\n", 1000.0 * fillMs, tooltip.toRawUTF8());

    const auto source = texts::editionCredits();
    const double creditsMs = texts::medianMs (51, [&] {
        // Both objects are made anew each round, so their construction and destruction are part of
        // the figure. The panel is declared first and therefore outlives the widgets.
        juce::Component panel;
        CreditWidgets widgets;
        buildCredits (panel, source, juce::Colour (0xffece9f6), juce::Colour (0xffb9a6ff), widgets);
    });
    std::printf ("credits: %d rows with their widgets, columns and stamp: %.3f ms\n", 1 + (int) creditsTable().size(), creditsMs);

    double recolourMs = 0.0;
    {
        chrome::LogoDrawables logos (BinaryData::rooklogo_svg, (std::size_t) BinaryData::rooklogo_svgSize);
        // Each round asks for a new colour, so no result for an earlier colour can be reused. 51
        // steps carry from blue into green, ending at 0xff977931, and leave the alpha at ff.
        juce::uint32 argb = 0xff9778ff;
        recolourMs = texts::medianMs (51, [&] { (void) logos.forColour (juce::Colour (argb++)); });
    }
    // The logo is rebuilt in every round, and one recolour follows, so this figure includes a
    // recolour on top of the parsing.
    const double parseMs = texts::medianMs (21, [] {
        chrome::LogoDrawables logos (BinaryData::rooklogo_svg, (std::size_t) BinaryData::rooklogo_svgSize);
        (void) logos.forColour (juce::Colours::white);
    });
    std::printf ("logo: parse %.3f ms, recolour one colour %.3f ms\n", parseMs, recolourMs);

    chrome::BrandMark mark;
    mark.vendor = "Tolland Rook";
    mark.name = "Vesper Amp";
    mark.vendorColour = juce::Colour (0xffac93ff);
    const double measureMs = texts::medianMs (51, [&] { mark.measure(); });
    // The width follows from the texts measured above for a height of 77, plus 47 pixels. measure
    // runs before this, outside the paint timings.
    mark.setSize (mark.preferredWidth (77) + 47, 77);
    for (const float scale : { 1.0f, 2.0f })
    {
        // The image grows with the scale, so the 2x case fills four times the pixels.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) mark.getWidth() * scale),
                           juce::roundToInt ((float) mark.getHeight() * scale), true, juce::SoftwareImageType());
        const double paintMs = texts::medianMs (101, [&] {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            mark.paintEntireComponent (g, false);
        });
        std::printf ("brand mark: paint at %.0fx (%d x %d px): %.3f ms\n", scale, image.getWidth(), image.getHeight(), paintMs);
    }
    std::printf ("brand mark: measure the two lines: %.3f ms\n", measureMs);
}
} // namespace bench
