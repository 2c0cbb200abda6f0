#pragma once

// The about panel, for appkit_bench: one paint of the whole panel, and what 10 s of the open
// panel costs with nothing hovered (its 24 ms timer and the repaint of what it animates).

#include "appkit/UpdateChecker.h"
#include "appkit/about/VersionBadge.h"
#include "face/about/AboutTheProduct.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench
{
namespace about
{
inline double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

} // namespace about

inline void benchAboutPanel()
{
    juce::ScopedJuceInitialiser_GUI gui;
    quillmark::appkit::UpdateChecker::Options options;
    options.productName = "VesperAmp";
    options.currentVersion = "1.0.0";
    quillmark::appkit::UpdateChecker checker ("bench UpdateChecker", options);
    quillmark::appkit::VersionBadge badge (checker, meridian::face::aboutTheProduct ("VesperAmp", true, {}), "Standalone");
    badge.seams.launch = [] (const juce::URL&) { return true; };
    auto panel = badge.makePanel();

    juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true, juce::SoftwareImageType());
    std::vector<double> paints;
    for (int i = 0; i < 60; ++i)
    {
        juce::Graphics g (image);
        const auto start = std::chrono::steady_clock::now();
        panel->paintEntireComponent (g, true);
        paints.push_back (about::msSince (start));
    }
    std::sort (paints.begin(), paints.end());
    std::printf ("about panel, one paint of %d x %d: median %.3f ms, worst %.3f ms (goal under 3 ms)\n", panel->getWidth(),
                 panel->getHeight(), paints[paints.size() / 2], paints.back());

    // 10 s of 24 ms ticks; each repaints only the support block it animates.
    constexpr int ticks = 10'000 / 24;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i)
    {
        panel->tick();
        juce::Graphics g (image);
        g.reduceClipRegion (panel->getSupportBox());
        panel->paintEntireComponent (g, true);
    }
    const double busyMs = about::msSince (start);
    std::printf ("about panel open 10 s, nothing hovered: %.1f ms of work, %.3f %% of one core (goal under 2 %%)\n", busyMs,
                 busyMs / 10'000.0 * 100.0);
}
} // namespace bench
