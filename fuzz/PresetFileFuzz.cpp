// Feeds arbitrary bytes to the preset loader as a preset file, and as a preset name, then runs a block.
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/Presets.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Kept to the end of the process: JUCE must not shut down during static destruction.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    (void) juce;
    static meridian::AmpProcessor* processor = []
    {
        auto* p = new meridian::AmpProcessor (meridian::vesperProduct());
        p->prepareToPlay (48000.0, 64);
        return p;
    }();
    static auto& engine = dynamic_cast<meridian::channels::Engine&> (*processor->getEngine());
    static meridian::channels::Presets presets (*processor, engine.channels);
    static const juce::File file = juce::File::createTempFile (".vesperamp");

    // A name (typed, so always valid UTF-8) never leaves the presets folder.
    const auto* chars = reinterpret_cast<const char*> (data);
    const auto nameBytes = static_cast<int> (std::min<std::size_t> (size, 400));
    if (juce::CharPointer_UTF8::isValidString (chars, nameBytes))
    {
        const auto named = presets.files().fileFor (juce::String::fromUTF8 (chars, nameBytes));
        if (named != juce::File() && named.getParentDirectory() != presets.files().folder())
            std::abort();
    }

    if (! file.replaceWithData (data, size))
        return 0;
    const auto outcome = presets.load (file);
    if (! outcome.ok && outcome.message.isEmpty())
        std::abort(); // a refusal always says why
    engine.poll();
    if (outcome.ok && presets.isModified())
        std::abort(); // a loaded preset is the preset's sound

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.5f), buffer.setSample (1, i, -0.5f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                std::abort();
    return 0;
}
