#pragma once

#include "face/panel/FaceLayout.h"
#include "face/panel/TiledBlit.h"
#include "resources/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian::face
{
/** The face's background: a 1672 × 941 design canvas drawn once into a cache at the screen's
    pixel scale, then blitted unscaled on every paint (opaque parts as plain copies, see
    TiledBlit) with a live layer on top. The cache is rebuilt when the scale moves by more than
    0.001 or cacheKey() changes. */
class Picture : public juce::Component
{
public:
    static constexpr int designWidth = 1672;
    static constexpr int designHeight = 941;

    virtual juce::Colour curveColour() const { return lilac; }
    virtual void paintPicture (juce::Graphics& g) = 0;
    virtual void paintPictureExtras (juce::Graphics&) {}
    virtual void paintOver (juce::Graphics&) {}
    virtual juce::Rectangle<int> pictureArea() const { return getLocalBounds(); }
    virtual int cacheKey() const { return 0; }

    void paint (juce::Graphics& g) final;

    /** Forgets the cache and repaints: for whoever changed what paintPicture draws. */
    void dropCache();

    /** True only while paintPicture draws into the cache. */
    bool drawingCache = false;

    // What the console hands the face to draw.
    juce::String makerName, modelName;
    bool canUndo = false, canRedo = false;
    int activeRegister = 0;
    FaceLayout layout;

    const juce::Image& cacheImage() const { return cache; }

private:
    void rebuildCache (float scale, int key);

    juce::Image cache;
    TiledBlit blit;
    float cacheScale = 0.0f;
    int cachedKey = 0;
};
} // namespace meridian::face
