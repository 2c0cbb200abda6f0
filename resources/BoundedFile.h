#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace meridian
{
/** Reads a file only when it is a regular file (a symbolic link to one counts) of at most a
    given size. A folder, device, pipe or socket is refused from what `stat` says, before it is
    opened, and the open never waits, so a read can neither block nor run without end; a file
    that grows past the cap while it is read is refused too. Any thread. */
class BoundedFile
{
public:
    /** The caps by kind of file. */
    static constexpr std::int64_t settingsBytes = std::int64_t { 1 } << 20; // "settings.json", "update.settings": a few dozen keys
    /** "standalone.settings" holds the saved state, whose embedded responses (up to 8 MiB each,
        base-64 twice) can reach about 75 MB in a workspace of five. */
    static constexpr std::int64_t standaloneSettingsBytes = std::int64_t { 96 } << 20;
    static constexpr std::int64_t textBytes = std::int64_t { 1 } << 20; // a face's texts and drawings
    static constexpr std::int64_t artBytes = std::int64_t { 32 } << 20; // one art image

    enum class Outcome
    {
        read,
        missing,
        notRegular,
        tooLarge,
        failed // exists but cannot be opened or read
    };

    struct Read
    {
        Outcome outcome = Outcome::missing;
        juce::MemoryBlock bytes;

        [[nodiscard]] bool isRead() const noexcept { return outcome == Outcome::read; }
    };

    /** What a read would find, from `stat` alone: nothing is opened. */
    [[nodiscard]] static Outcome inspect (const juce::File& file, std::int64_t maxBytes);

    /** The whole file, when it is regular and at most `maxBytes` long. */
    [[nodiscard]] static Read read (const juce::File& file, std::int64_t maxBytes);

    /** The last `maxBytes` of a regular file of any size (all of a shorter one); what lies
        before them is not read. */
    [[nodiscard]] static Read readTail (const juce::File& file, std::int64_t maxBytes);

    /** The file's text decoded as the framework decodes a file's text (a byte order mark picks
        UTF-16), or empty when it is refused. */
    [[nodiscard]] static juce::String readText (const juce::File& file, std::int64_t maxBytes);

    /** The bytes of a read decoded as `readText` decodes them; empty when it was refused. */
    [[nodiscard]] static juce::String textOf (const Read& read);

    /** Why a file that is there was refused, for a report: "not a regular file", `whenTooLarge`
        or "the file could not be read"; empty for `read` and `missing`. */
    [[nodiscard]] static juce::String refusalOf (Outcome outcome, const juce::String& whenTooLarge);
};
} // namespace meridian
