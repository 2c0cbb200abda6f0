#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace meridian::face
{
class EncodeQueue;

/** The export's sprites and patches: each sprite written as "sprites/<name>.webp" with the
    bounds of its opaque pixels, each patch a named visible component's place on the face. */
class SpriteExport
{
public:
    /** Hands the sprite's encode to `encodes` and records its bounds: the path is returned at
        once (void for an image that cannot be encoded); a write that fails later drops its
        bounds, and `settle` turns its path into null. Message thread; this must outlive the
        queue's results. */
    juce::var exportSprite (EncodeQueue& encodes, const juce::File& folder, const juce::String& name, const juce::Image& image);
    /** Once the queue is idle: every member of the description (nested too) naming a sprite
        that was not written becomes null, and its "spriteBounds" member is set afresh. */
    void settle (juce::DynamicObject& description) const;
    /** Records a patch when the component exists, is visible and has an area. */
    void addPatch (const juce::String& name, const juce::Component* component);
    /** The history strip's patch: the picture's history area joined with every visible button. */
    void addHistoryPatch (juce::Rectangle<float> area, const std::vector<const juce::Component*>& buttons);
    void clear();

    /** {"name": {"x", "y", "w", "h"}, …} in the order written. */
    juce::var spriteBoundsJson() const;
    /** [{"x", "y", "w", "h", "name"}, …] in the order added. */
    juce::var patchesJson() const;

    const std::vector<std::pair<juce::String, juce::Rectangle<float>>>& sprites() const noexcept { return spriteBounds; }
    const std::vector<std::pair<juce::String, juce::Rectangle<float>>>& patchList() const noexcept { return patches; }

private:
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> spriteBounds;
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> patches;
    juce::StringArray unwritten; // paths handed back as written that failed later
};

/** A knob's tone curve as its sprite: twice the label's size, the curve min(label width, 52)
    wide and `labelSize` high, centred; a flat line at half height for fewer than two points. */
juce::Image toneCurveSprite (const std::vector<float>& curve, juce::Rectangle<float> label, float labelSize,
                             juce::Colour colour);
} // namespace meridian::face
