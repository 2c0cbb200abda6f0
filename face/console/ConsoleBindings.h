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
/** Binds the console's widgets to the parameter tree through JUCE's ParameterAttachment: a
    drag is one gesture, a click one complete gesture, and a parameter change moves the widget
    without calling its slots. An unknown id binds nothing. Every attachment but a tone knob's
    lives in `watchers` for the owner's lifetime. Message thread. */
class ConsoleBindings
{
public:
    explicit ConsoleBindings (juce::AudioProcessorValueTreeState& state);

    /** The knob's own attachment (the owner keeps it); empty for an unknown id. */
    std::unique_ptr<juce::ParameterAttachment> attach (ArtKnob& knob, const juce::String& id);
    void attach (PlateSlider& slider, const juce::String& id);
    void attach (ColumnFader& fader, const juce::String& id);
    void bindButton (PushButton& button, const char* id);
    /** Calls `onChange` with the plain value on every change, without a first call; null for an
        unknown id. */
    juce::ParameterAttachment* watchParameter (const char* id, std::function<void (float)> onChange);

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
