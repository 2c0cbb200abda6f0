/*
 * Unpacks the state's XML text from behind its 8-byte header, answering refused input with an
 * invalid tree.
 */
#include "processor/StateBlob.h"

#include "resources/ReadableXml.h"

#include <algorithm>

namespace meridian
{
juce::ValueTree StateBlob::read (const void* data, int size)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};
    const int stored = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (stored <= 0)
        return {};
    // A cut-off block is read as far as it goes: size 108 with a stored length of 200 gives 100
    // bytes.
    const int length = std::min (size - 8, stored);
    const auto* text = static_cast<const char*> (data) + 8;
    if (! isReadableXml (text, static_cast<std::size_t> (length)))
        return {};
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, length));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
} // namespace meridian
