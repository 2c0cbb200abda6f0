#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>

namespace meridian
{
/** The key of impulse-response bytes: 64-bit FNV-1a of the bytes as 16 lower-case hex digits,
    "-", and the byte count. */
juce::String userIrKey (const void* data, std::size_t size);

/** The processor's user impulse responses by key. Entries are only ever added; a stored block
    never moves, so pointers from `find` stay valid for the store's life. Any thread. */
class UserIrStore
{
public:
    static constexpr std::size_t maxBytes = 8'388'608;

    /** Stores a copy of 1 … 8 MiB of bytes (the first copy of equal bytes stays) and returns
        its key; refuses other sizes with an empty key. */
    juce::String add (const void* data, std::size_t size);
    juce::String add (const juce::MemoryBlock& bytes) { return add (bytes.getData(), bytes.getSize()); }

    /** The stored bytes of a key, or null. */
    const juce::MemoryBlock* find (const juce::String& key) const;

private:
    mutable std::mutex lock;
    std::map<juce::String, std::unique_ptr<juce::MemoryBlock>> entries;
};
} // namespace meridian
