#pragma once

#include "face/art/CockpitArt.h"
#include "face/panel/FaceLayout.h"
#include "face/panel/Picture.h"
#include "face/widgets/KeptLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::vesper
{
/** The cockpit's face picture: the whole 1672 × 941 board art. Cached per display scale: the
    cockpit art, the corner fader wells, the instrument window (bezel, worn glass, screws, the
    engraved mark), the section words, the nameplate and the knob sockets with their tone curves.
    Drawn live on every paint: the history strip, the device switch labels and the captions.
    Everything it shows comes from the picture's own fields, which the console writes.
    Missing art leaves its part out. Takes no clicks. Message thread only. */
class Cockpit : public face::Picture
{
public:
    explicit Cockpit (const face::CockpitArt& art = face::cockpitArt());

    /** The nameplate; redraws the cached art when they change. */
    void setNames (const juce::String& maker, const juce::String& model);
    /** Undo and redo lamps and the active register; repaints only the history strip. */
    void setHistory (bool undoable, bool redoable, int active);
    /** The channel face's layout; redraws the cached art when it changes. */
    void setLayout (const face::FaceLayout& faceLayout);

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
    void redrawArt();
    void paintInstrumentWindow (juce::Graphics& g, float scale) const;
    void paintWords (juce::Graphics& g) const;

    const face::CockpitArt& art;
    int artVersion = 0;
    face::KeptLook historyLook; // the strip lies over the sky, which repaints it with its every frame
};
} // namespace meridian::vesper
