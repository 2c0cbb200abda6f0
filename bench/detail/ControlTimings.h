#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace meridian::bench
{
/** Times one paint of a control into an image at scale 1 and 2 (best of several rounds), prints a
    line for it and keeps the figures so the slowest can be named last. */
class ControlTimings
{
public:
    void measure (const char* name, juce::Component& control, int rounds = 50)
    {
        const double one = bestPaint (control, 1.0f, rounds);
        const double two = bestPaint (control, 2.0f, rounds);
        std::printf ("%-34s %8.3f ms  %8.3f ms at 2x\n", (std::string (name) + " paint:").c_str(), one, two);
        rows.push_back ({ name, one, two });
    }

    /** The slowest control at scale 2; prints nothing when nothing was measured. */
    void printSlowest() const
    {
        if (rows.empty())
            return;
        const auto slowest = std::max_element (rows.begin(), rows.end(), [] (const Row& a, const Row& b) { return a.scale2 < b.scale2; });
        std::printf ("slowest control at 2x (%s):%*s%8.3f ms\n", slowest->name.c_str(),
                     std::max (0, 12 - static_cast<int> (slowest->name.size())), "", slowest->scale2);
    }

private:
    struct Row
    {
        std::string name;
        double scale1 = 0.0;
        double scale2 = 0.0;
    };

    static double bestPaint (juce::Component& control, float scale, int rounds)
    {
        juce::Image target (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) control.getWidth() * scale)),
                            std::max (1, juce::roundToInt ((float) control.getHeight() * scale)), true, juce::SoftwareImageType());
        double best = 1e12;
        for (int i = 0; i < rounds; ++i)
        {
            target.clear (target.getBounds());
            const auto start = std::chrono::steady_clock::now();
            {
                juce::Graphics g (target);
                g.addTransform (juce::AffineTransform::scale (scale));
                control.paintEntireComponent (g, true);
            }
            best = std::min (best, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }

    std::vector<Row> rows;
};
} // namespace meridian::bench
