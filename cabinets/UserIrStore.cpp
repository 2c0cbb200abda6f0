/*
 * Holds response bytes under a key made from their content, so equal bytes share one entry. add
 * returns the key that find later needs, and both take the lock around the map.
 */
#include "cabinets/UserIrStore.h"

namespace meridian
{
juce::String userIrKey (const void* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    for (std::size_t i = 0; i < size; ++i)
    {
        // FNV-1a mixes in the byte before multiplying. Zero bytes leave the starting value, giving
        // "cbf29ce484222325-0".
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return juce::String::toHexString (static_cast<juce::int64> (hash)).paddedLeft ('0', 16) + "-"
           + juce::String (static_cast<juce::uint64> (size));
}

juce::String UserIrStore::add (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size > maxBytes)
        return {};
    auto key = userIrKey (data, size);
    const std::lock_guard<std::mutex> guard (lock);
    // Indexing creates an empty slot for a new key, so null means the bytes still have to be
    // copied.
    auto& entry = entries[key];
    if (entry == nullptr)
        entry = std::make_unique<juce::MemoryBlock> (data, size);
    return key;
}

const juce::MemoryBlock* UserIrStore::find (const juce::String& key) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto it = entries.find (key);
    return it != entries.end() ? it->second.get() : nullptr;
}
} // namespace meridian
