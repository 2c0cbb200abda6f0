// Feeds arbitrary bytes to the preset loader as a preset file, and as a typed preset name, then runs a block.
#include "fuzz/detail/FuzzedProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/channels/Presets.h"
#include "resources/Utf8.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto& processor = vesper::fuzz::FuzzedProcessor::get();
    static auto& engine = dynamic_cast<meridian::channels::Engine&> (*processor.getEngine());
    static meridian::channels::Presets presets (processor, engine.channels);
    static const juce::File file = juce::File::createTempFile (".vesperamp");

    // A name (typed, so always valid UTF-8) never leaves the presets folder.
    const auto* chars = reinterpret_cast<const char*> (data);
    const auto nameBytes = static_cast<int> (std::min<std::size_t> (size, 400));
    if (meridian::isValidUtf8 ({ chars, static_cast<std::size_t> (nameBytes) }))
    {
        const auto named = presets.files().fileFor (juce::String::fromUTF8 (chars, nameBytes));
        if (named != juce::File() && named.getParentDirectory() != presets.files().folder())
            std::abort();
        // The prompt's check gives a name that is its own file's name, inside the folder.
        const auto check = presets.files().checkName (juce::String::fromUTF8 (chars, nameBytes), {});
        if (check.verdict != meridian::channels::PresetFile::NameCheck::refused
            && (presets.files().fileFor (check.name).getParentDirectory() != presets.files().folder()
                || presets.files().fileFor (check.name).getFileNameWithoutExtension() != check.name))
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

    vesper::fuzz::FuzzedProcessor::runFiniteBlock (processor);
    return 0;
}
