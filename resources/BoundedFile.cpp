/*
 * Judges a file by type and size, opens it, judges the open descriptor again, then reads under a
 * byte cap. inspect ends after the first judgement. read and readTail both go through readBounded
 * and differ in whether the size can refuse the file and in where reading starts. readText hands
 * the result to textOf, which decodes it and repairs ill-formed UTF-8. Refusals travel as an
 * Outcome with empty bytes, which textOf turns into an empty string and refusalOf into words.
 */
#include "resources/BoundedFile.h"

#include "resources/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace meridian
{
namespace
{
// A negative maxBytes means no size limit here, which is how a tail read accepts a file of any
// length. The type is tested first, since st_size is a content length only for a regular file.
BoundedFile::Outcome outcomeOf (const struct stat& info, std::int64_t maxBytes)
{
    if (! S_ISREG (info.st_mode))
        return BoundedFile::Outcome::notRegular;
    if (maxBytes >= 0 && static_cast<std::int64_t> (info.st_size) > maxBytes)
        return BoundedFile::Outcome::tooLarge;
    return BoundedFile::Outcome::read;
}

BoundedFile::Outcome statOutcome (const juce::File& file, std::int64_t maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    // A default-constructed File has an empty path and counts as missing.
    if (path.isEmpty())
        return BoundedFile::Outcome::missing;
    // These three errors do not show that the file is absent, so they are reported as failed. The
    // rest, such as ENOENT or a link whose target is gone, count as missing.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == EACCES || errno == ELOOP || errno == EOVERFLOW ? BoundedFile::Outcome::failed
                                                                         : BoundedFile::Outcome::missing;
    return outcomeOf (info, maxBytes);
}

// Owns one descriptor for the length of a scope. It cannot be copied, because two owners would
// close the same number twice. After a failed open fd is negative and the caller consults errno.
class Descriptor
{
public:
    explicit Descriptor (const juce::File& file)
        : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd;
};

/** Reads from `offset` to the end. More than `limit` bytes is refused, or with `keepFirst`
    (a tail whose file grew while it was read) cut to the first `limit`. */
BoundedFile::Read readFrom (int fd, std::int64_t offset, std::int64_t expected, std::int64_t limit, bool keepFirst)
{
    // The extra byte lets the end be seen without growing the buffer. With 100 bytes expected and
    // a limit of 1000 it holds 101: one read gets 100, the next asks for 1 and gets 0.
    juce::MemoryBlock bytes (static_cast<std::size_t> (std::clamp<std::int64_t> (expected, 0, limit)) + 1);
    std::int64_t total = 0;
    while (total <= limit)
    {
        // A full buffer means the file is longer than expected. It must grow before the next read,
        // because a request for 0 bytes returns 0 and would pass for the end. The cap of limit + 1
        // leaves room for just the one byte that proves the file too long.
        if (total == static_cast<std::int64_t> (bytes.getSize()))
            bytes.setSize (static_cast<std::size_t> (std::min (limit + 1, total * 2)));
        const auto room = bytes.getSize() - static_cast<std::size_t> (total);
        const auto got = ::pread (fd, static_cast<char*> (bytes.getData()) + total, room, static_cast<off_t> (offset + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return { BoundedFile::Outcome::failed, {} };
        if (got == 0)
            break;
        total += got;
    }
    if (total > limit && ! keepFirst)
        return { BoundedFile::Outcome::tooLarge, {} };
    bytes.setSize (static_cast<std::size_t> (std::min (total, limit)));
    return { BoundedFile::Outcome::read, std::move (bytes) };
}

BoundedFile::Read readBounded (const juce::File& file, std::int64_t maxBytes, bool tail)
{
    // Refused here because -1 means "no limit" in the calls below.
    if (maxBytes < 0)
        return { BoundedFile::Outcome::tooLarge, {} };
    if (const auto seen = statOutcome (file, tail ? -1 : maxBytes); seen != BoundedFile::Outcome::read)
        return { seen, {} };
    const Descriptor descriptor (file);
    // A file removed since the stat call is still reported as missing.
    if (descriptor.fd < 0)
        return { errno == ENOENT ? BoundedFile::Outcome::missing : BoundedFile::Outcome::failed, {} };
    // What was opened may not be what was looked at: a pipe put in its place opens at once
    // (O_NONBLOCK) and is refused here.
    struct stat info {};
    if (::fstat (descriptor.fd, &info) != 0)
        return { BoundedFile::Outcome::failed, {} };
    if (const auto opened = outcomeOf (info, tail ? -1 : maxBytes); opened != BoundedFile::Outcome::read)
        return { opened, {} };
    const auto size = static_cast<std::int64_t> (info.st_size);
    if (! tail)
        return readFrom (descriptor.fd, 0, size, maxBytes, false);
    // For 1000 bytes and a cap of 300 this reads 300 from offset 700; for 100 bytes it reads all
    // from 0. The limit passed on is size - offset, so bytes appended after fstat are left out.
    const auto offset = std::max<std::int64_t> (0, size - maxBytes);
    return readFrom (descriptor.fd, offset, size - offset, size - offset, true);
}
} // namespace

BoundedFile::Outcome BoundedFile::inspect (const juce::File& file, std::int64_t maxBytes)
{
    return maxBytes < 0 ? Outcome::tooLarge : statOutcome (file, maxBytes);
}

BoundedFile::Read BoundedFile::read (const juce::File& file, std::int64_t maxBytes)
{
    return readBounded (file, maxBytes, false);
}

BoundedFile::Read BoundedFile::readTail (const juce::File& file, std::int64_t maxBytes)
{
    return readBounded (file, maxBytes, true);
}

juce::String BoundedFile::readText (const juce::File& file, std::int64_t maxBytes)
{
    return textOf (read (file, maxBytes));
}

juce::String BoundedFile::textOf (const Read& read)
{
    const auto size = read.bytes.getSize();
    // The decoder takes its length as an int, so larger sizes are refused before the cast.
    if (! read.isRead() || size == 0 || size >= static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return {};
    // The framework's decoder looks one byte past a text that is only a byte order mark.
    juce::MemoryBlock terminated (size + 1, true);
    terminated.copyFrom (read.bytes.getData(), 0, size);
    auto text = juce::String::createStringFromData (terminated.getData(), static_cast<int> (size));
    // The framework keeps ill-formed UTF-8 as it came, and its strings copy past their end where an
    // overlong form (C0 80) reads as a NUL: each byte that begins no well-formed sequence becomes
    // U+FFFD.
    const char* raw = text.toRawUTF8();
    const auto length = std::strlen (raw);
    if (isValidUtf8 ({ raw, length }))
        return text;
    std::string clean;
    // Each replacement puts three bytes in place of one, so 16 spare bytes cover eight of them
    // before the string must grow.
    clean.reserve (length + 16);
    for (std::size_t i = 0; i < length;)
    {
        // A length of 0 marks a byte that starts no valid sequence. Only that byte is skipped, so
        // 41 FF 42 becomes A, U+FFFD, B.
        const auto n = utf8SequenceLength (reinterpret_cast<const unsigned char*> (raw) + i, length - i);
        if (n == 0)
        {
            clean += "\xEF\xBF\xBD";
            ++i;
        }
        else
        {
            clean.append (raw + i, n);
            i += n;
        }
    }
    return juce::String::fromUTF8 (clean.data(), static_cast<int> (clean.size()));
}

juce::String BoundedFile::refusalOf (Outcome outcome, const juce::String& whenTooLarge)
{
    switch (outcome)
    {
        case Outcome::read:
        case Outcome::missing: return {};
        case Outcome::notRegular: return "not a regular file";
        case Outcome::tooLarge: return whenTooLarge;
        // Leaves the switch to share the final return, which also answers for a value outside the
        // enum.
        case Outcome::failed: break;
    }
    return "the file could not be read";
}
} // namespace meridian
