// Arbitrary bytes as an update service's answer: the strict reader, the maker's and GitHub's
// answer readers and the note cleaner must refuse or read them in bounded time, and what the
// strict reader accepts must keep its limits.
#include "appkit/NoteCleaner.h"
#include "appkit/StrictJson.h"
#include "appkit/UpdateAnswer.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

namespace
{
/** Whether `url` is on GitHub's web origin: the scheme as written, the host in any case (host
    names are case-insensitive), then nothing, a path, a query or a fragment. */
bool isOnGitHub (const juce::String& url)
{
    const juce::String origin ("https://github.com");
    if (! url.startsWith ("https://") || ! url.startsWithIgnoreCase (origin))
        return false;
    return url.length() == origin.length() || juce::String ("/?#").containsChar (url[origin.length()]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace quillmark::appkit;
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (const auto object = StrictJson::parseObject (bytes, size))
    {
        std::set<std::string> keys;
        for (const auto& member : *object)
            if (! keys.insert (member.key).second)
                std::abort();
        if (object->size() > StrictJson::maxMembers)
            std::abort();
    }

    UpdateOptions options;
    options.currentVersion = "1.0.0";
    options.productId = "tollandrook-vesper-amp";
    options.downloadPage = "https://www.tollandrook.com/vesper-amp";
    const auto maker = UpdateAnswer::fromMaker (bytes, size, true, options);
    if (maker.ok && maker.url != options.downloadPage && ! UpdateAnswer::isSameOrigin (maker.url, options.serviceBase))
        std::abort();
    if (maker.notes.length() > NoteCleaner::maxNoteCharacters)
        std::abort();

    options.productId = {};
    options.repository = "tollandrook/vesper";
    for (const char* prefix : { "", "amp-" })
    {
        options.tagPrefix = prefix;
        const auto release = UpdateAnswer::fromGitHub (bytes, size, options);
        if (release.ok && ! isOnGitHub (release.url))
            std::abort();
    }
    (void) NoteCleaner::sanitiseNotes (std::string_view (bytes, size));
    return 0;
}
