#pragma once

#include "face/art/CockpitArt.h"
#include "face/console/FaceLayout.h"
#include "face/panel/Picture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::vesper
{
/** The cockpit's face picture: the whole 1672 × 941 board art. Cached per display scale: the
    cockpit art, the corner fader wells, the instrument window (bezel, worn glass, screws, the
    engraved mark), the section words, the nameplate and the knob sockets with their tone curves.
    Drawn live on every paint: the history strip, the device switch labels and the captions.
    Missing art leaves its part out. Takes no clicks. Message thread only. */
class Cockpit : public face::Picture
{
public:
    /** What the console feeds the picture. */
    struct Feed
    {
        juce::String makerName, modelName; // the nameplate's two lines
        bool canUndo = false, canRedo = false;
        int activeRegister = 0; // 0 … 3 for A … D
        face::FaceLayout layout; // the channel face: knob sockets, curves, switch labels, captions
    };

    explicit Cockpit (const face::CockpitArt& art = face::cockpitArt());

    /** The nameplate; redraws the cached art when they change. */
    void setNames (const juce::String& makerName, const juce::String& modelName);
    /** Undo and redo lamps and the active register; repaints only the history strip. */
    void setHistory (bool canUndo, bool canRedo, int activeRegister);
    /** The channel face's layout; redraws the cached art when it changes. */
    void setLayout (const face::FaceLayout& layout);
    const Feed& feed() const { return current; }

    /** The height (at most 17.9609375) at which text, in the face font with kerning 0.08, fits width. */
    static float fitSize (const juce::String& text, float width);

    juce::Colour curveColour() const override;
    void paintPicture (juce::Graphics& g) override;
    void paintPictureExtras (juce::Graphics& g) override;
    void paintOver (juce::Graphics& g) override;
    /** The part of the board the history strip covers. */
    juce::Rectangle<int> pictureArea() const override { return { 586, 12, 489, 72 }; }
    int cacheKey() const override { return artVersion; }

private:
    void dropCache();
    void paintInstrumentWindow (juce::Graphics& g, float scale) const;
    void paintWords (juce::Graphics& g) const;

    const face::CockpitArt& art;
    Feed current;
    int artVersion = 0;
};
} // namespace meridian::vesper
