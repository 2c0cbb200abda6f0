/*
 * Times the search for banner space among the cockpit's controls, then the painting of the load
 * panel. The search runs over the real layout's rectangles and over 25, 50 and 100 random ones,
 * which shows how its cost grows with the number of obstacles. The panel is painted from load
 * figures written by hand into a prepared processor, so no audio has to run. All results are the
 * best of several rounds.
 */
#pragma once

#include "face/panels/LoadBreakdown.h"
#include "face/panels/MissingFileBanner.h"
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "resources/CockpitLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace meridian::bench
{
namespace panels
{
// The minimum is the run least disturbed by other work on the machine. With no rounds the starting
// value of 1e12 comes back.
inline double bestMs (int rounds, const std::function<void()>& work)
{
    double best = 1e12;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min (best, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

/** The cockpit's controls as the banner meets them: every control rectangle of its layout, the
    knob row cut into its cells. */
inline std::vector<juce::Rectangle<int>> cockpitObstacles()
{
    std::vector<juce::Rectangle<float>> areas { cockpit::leverFrame, cockpit::turboFrame, cockpit::inMeter, cockpit::inFader,
                                                cockpit::outMeter,   cockpit::outFader,   cockpit::tuner };
    areas.insert (areas.end(), cockpit::sliders.begin(), cockpit::sliders.end());
    areas.insert (areas.end(), cockpit::lamps.begin(), cockpit::lamps.end());
    const auto& row = cockpit::knobRow;
    // Rounded rather than truncated, so a float quotient just under a whole number does not lose
    // the last knob.
    const int knobs = juce::roundToInt (row.bounds.getWidth() / row.cellWidth);
    for (int k = 0; k < knobs; ++k)
        areas.push_back ({ row.bounds.getX() + (float) k * row.cellWidth, row.bounds.getY(), row.cellWidth, row.cellHeight });
    std::vector<juce::Rectangle<int>> obstacles;
    for (const auto& area : areas)
        obstacles.push_back (area.toNearestInt());
    return obstacles;
}

/** `count` controls of 40 … 120 pixels scattered over the cockpit, fixed seed. */
inline std::vector<juce::Rectangle<int>> scatteredObstacles (int count)
{
    // Seeded afresh on each call, so a longer list begins with the same rectangles as a shorter
    // one.
    std::mt19937 random (1234);
    std::uniform_int_distribution<int> size (40, 120), x (0, 1600), y (0, 880);
    std::vector<juce::Rectangle<int>> obstacles;
    // Braced initialisers are evaluated left to right, which fixes the order of the draws as x, y,
    // width, height. The height is half a draw, so it runs from 20 to 60.
    for (int i = 0; i < count; ++i)
        obstacles.push_back ({ x (random), y (random), size (random), size (random) / 2 });
    return obstacles;
}
} // namespace panels

/** The missing-file banner's room search and the load panel's paint. */
inline void benchPanels()
{
    // The 1672 x 941 face less a margin of 6 on every side, leaving 1660 x 929.
    const juce::Rectangle<int> cockpitArea { 6, 6, 1672 - 12, 941 - 12 };
    const auto cockpit = panels::cockpitObstacles();
    std::printf ("findRoom, cockpit's %2d obstacles:  %8.3f ms\n", static_cast<int> (cockpit.size()),
                 panels::bestMs (20, [&] { (void) face::findRoom (cockpitArea, cockpit); }));
    for (const int count : { 25, 50, 100 })
    {
        const auto obstacles = panels::scatteredObstacles (count);
        // The largest set gets only 3 rounds, the others 10, to keep the bench short.
        std::printf ("findRoom, %3d obstacles:           %8.3f ms\n", count,
                     panels::bestMs (count > 50 ? 3 : 10, [&] { (void) face::findRoom (cockpitArea, obstacles); }));
    }

    AmpProcessor processor { vesperProduct() };
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    auto& figures = processor.loadFigures();
    // 37 and 100 share no factor, so the history goes through all hundred levels before it
    // repeats. It starts 20, 53.3, 86.6, 29.9 and stays between 20 and 109.1, giving the graph a
    // jagged line that crosses 100.
    for (int i = 0; i < dsp::LoadFigures::historyLength; ++i)
        figures.loadHistory[static_cast<std::size_t> (i)] = 20.0f + 90.0f * static_cast<float> ((i * 37) % 100) / 100.0f;
    for (int slot = 0; slot < dsp::timingSlotCount; ++slot)
        figures.stageLoadAverage[static_cast<std::size_t> (slot)] = 3.0f * static_cast<float> (slot);
    // No bounds are set here: the panel comes with its own size, and the image is made to fit it.
    face::LoadBreakdown panel (processor);
    juce::Image target (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    std::printf ("load panel paint 360x%d:          %8.3f ms\n", panel.getHeight(), panels::bestMs (30, [&]
    {
        target.clear (target.getBounds());
        juce::Graphics g (target);
        panel.paintEntireComponent (g, true);
    }));
}
} // namespace meridian::bench
