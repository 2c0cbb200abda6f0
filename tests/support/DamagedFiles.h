#pragma once

#include "tests/support/NamedPipe.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace vesper::test
{
/** What a user can have in the place of a file the program reads: links to devices, sparse
    giants (no disk used, made in an instant) and texts nested past any reader's stack. */
struct DamagedFiles
{
    static bool linkTo (const juce::File& at, const char* target)
    {
        return ::symlink (target, at.getFullPathName().toRawUTF8()) == 0;
    }

    /** A file of `bytes` zero bytes that takes no space on the disk. */
    static bool sparse (const juce::File& at, std::int64_t bytes)
    {
        return at.create().wasOk() && ::truncate (at.getFullPathName().toRawUTF8(), static_cast<off_t> (bytes)) == 0;
    }

    struct InPlaceOfAFile
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
    };

    /** What may lie where a reader expects a regular file: a named pipe, links to /dev/zero
        and /dev/urandom, and a sparse giant of `giantBytes`. */
    static std::vector<InPlaceOfAFile> inPlaceOfAFile (std::int64_t giantBytes)
    {
        return { { "a named pipe", NamedPipe::make },
                 { "a link to /dev/zero", [] (const juce::File& f) { return linkTo (f, "/dev/zero"); } },
                 { "a link to /dev/urandom", [] (const juce::File& f) { return linkTo (f, "/dev/urandom"); } },
                 { "a sparse giant", [giantBytes] (const juce::File& f) { return sparse (f, giantBytes); } } };
    }

    /** `depth` elements, each inside the one before. */
    static std::string nestedXml (int depth, const std::string& tag = "a")
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<" + tag + ">";
        for (int i = 0; i < depth; ++i)
            text += "</" + tag + ">";
        return text;
    }

    /** `depth` arrays, each inside the one before. */
    static std::string nestedJson (int depth) { return std::string (static_cast<std::size_t> (depth), '[') + std::string (static_cast<std::size_t> (depth), ']'); }
};
} // namespace vesper::test
