#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::face
{
/** The largest free rectangle of `area` clear of the obstacles (each grown by 2), at most
    420 × 150, centred in its span; a span of 150 × 64 or more beats any smaller one. The zero
    rectangle when no span of 40 × 24 is free. Cubic in the obstacles times their count. */
juce::Rectangle<int> findRoom (juce::Rectangle<int> area, const std::vector<juce::Rectangle<int>>& obstacles);

/** "This project uses “name”, which is not on this computer. …" ending in `word` ("channel" or
    "cabinet"). */
juce::String missingFileMessage (const juce::String& name, const juce::String& word);

/** "This project uses “name”, whose file could not be read. …" ending in `word`: for a file
    that is on this computer but was refused. */
juce::String refusedFileMessage (const juce::String& name, const juce::String& word);

/** The banner's text for a processor: its refused or missing device first, then its refused
    or missing cabinet, else empty. Message thread. */
juce::String missingFileText (AmpProcessor& processor);

/** A sentence laid over the editor while the project needs a channel or cabinet that is not
    on this computer or could not be read. It takes no clicks or focus, sits in free room between the host's controls
    (preferring children marked "missingFileRoom"), polls its text source at 4 Hz and deletes
    itself when the host is deleted. Message thread. */
class MissingFileBanner : public juce::Component, private juce::ComponentListener, private juce::Timer
{
public:
    MissingFileBanner (juce::Component& host, std::function<juce::String()> textSource);
    ~MissingFileBanner() override;

    void paint (juce::Graphics& g) override;

    /** Asks the source again, places, shows or hides: the timer's work. */
    void update();
    /** Chooses the banner's bounds among the host's obstacles and rooms. */
    void place();
    const juce::String& shownText() const noexcept { return text; }

    /** The host's controls, in the host's coordinates, that the banner must not cover. */
    std::vector<juce::Rectangle<int>> collectObstacles() const;

private:
    void timerCallback() override { update(); }
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    void collectObstaclesOf (juce::Component& parent, juce::Component& top, juce::int64 limit,
                             std::vector<juce::Rectangle<int>>& into) const;
    void collectRooms (juce::Component& parent, std::vector<juce::Rectangle<int>>& into) const;
    void bringToFront();

    juce::Component* host;
    std::function<juce::String()> textSource;
    juce::String text;
};
} // namespace meridian::face
