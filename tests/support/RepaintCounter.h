#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace meridian::test
{
/** Counts a headless component's repaint requests: it makes the component visible and installs a
    cached image (owned by the component) that only counts invalidations. Painting the component
    directly (paintComponent) still draws it as usual. */
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& component) : count (std::make_shared<int> (0))
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Counting (count));
        *count = 0;
    }

    int repaints() const { return *count; }
    void reset() { *count = 0; }

private:
    struct Counting : juce::CachedComponentImage
    {
        explicit Counting (std::shared_ptr<int> c) : counter (std::move (c)) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++*counter; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++*counter; return true; }
        void releaseResources() override {}
        std::shared_ptr<int> counter;
    };
    std::shared_ptr<int> count;
};
} // namespace meridian::test
