// Arbitrary text as the MIDI command text: it must parse, lay out and paint in bounded time. The
// panel takes a string, so only valid UTF-8 reaches it, as from a reader that checks the file.
#include "face/panels/MidiPanel.h"

#include <juce_events/juce_events.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    const auto* chars = reinterpret_cast<const char*> (data);
    if (size > 1 << 20 || ! juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (size)))
        return 0;
    const auto text = juce::String::fromUTF8 (chars, static_cast<int> (size));
    meridian::face::MidiPanel panel ("VesperAmp", text, nullptr);
    juce::Image image (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    return 0;
}
