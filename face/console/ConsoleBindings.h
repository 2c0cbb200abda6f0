#pragma once

#include "face/widgets/ArtKnob.h"
#include "face/widgets/ColumnFader.h"
#include "face/widgets/PlateSlider.h"
#include "face/widgets/PushButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace meridian::face
{
/** The editors' one route to the parameter tree: binds widgets through JUCE's
    ParameterAttachment (a drag is one gesture, a click one complete gesture, a parameter change
    moves the widget without calling its slots) and writes by id with the gesture the caller
    names. An unknown id binds and writes nothing. Every attachment but a tone knob's lives in
    `watchers` for the owner's lifetime. Message thread. */
class ConsoleBindings
{
public:
    explicit ConsoleBindings (juce::AudioProcessorValueTreeState& state);

    /** The knob's own attachment (the owner keeps it); empty for an unknown id. */
    std::unique_ptr<juce::ParameterAttachment> attach (ArtKnob& knob, const juce::String& id);
    void attach (PlateSlider& slider, const juce::String& id);
    void attach (ColumnFader& fader, const juce::String& id);
    /** A fader over the part lo … hi of the parameter's plain range (resting at an end beyond
        it); a drag is one gesture. False, and nothing bound, for an unknown id. */
    [[nodiscard]] bool attach (ColumnFader& fader, const juce::String& id, float lo, float hi);
    void bindButton (PushButton& button, const char* id);
    /** Fills a two-state control's toggle slot: on writes 1 and off 0, each as one complete
        gesture (none when the value is already there); `show` gets every change, and the
        current state at once. False, and nothing bound, for an unknown id. */
    [[nodiscard]] bool attachToggle (std::function<void (bool)>& onToggle, const char* id, std::function<void (bool)> show);
    /** Calls `onChange` with the plain value on every change, without a first call; null for an
        unknown id. */
    juce::ParameterAttachment* watchParameter (const char* id, std::function<void (float)> onChange);

    /** One complete host gesture (begin, set, end) of a plain value. */
    void write (const juce::String& id, float plain);
    /** A host-notifying set of a plain value with no gesture around it. */
    void writeBare (const juce::String& id, float plain);
    /** The same with a value already normalised to 0..1. */
    void writeBareNormalised (const juce::String& id, float normalised);
    /** A gesture spanning a drag: one begin, any number of plain values, one end. */
    void beginDrag (const juce::String& id);
    void drag (const juce::String& id, float plain);
    void endDrag (const juce::String& id);

    /** The plain value of a parameter; `fallback` when the tree has none of that id. */
    float plainValue (const juce::String& id, float fallback = 0.0f) const;

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> watchers;
};

/** A lever's read-out: "+3.5 dB", "0.0 dB", "-12.0 dB" (under 0.05 in size reads 0). */
juce::String leverText (float db);

/** Wraps a fader's gesture slots so a bubble shows `label`, two spaces and `text()` while it is
    dragged (through `say`, an empty text hiding it), 24 units above the fader's top centre. */
void sayLeverAs (ColumnFader& fader, const juce::String& label, std::function<juce::String()> text,
                 std::function<void (const juce::String&, juce::Point<float>)> say);
} // namespace meridian::face
