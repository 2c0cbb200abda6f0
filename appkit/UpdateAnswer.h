#pragma once

#include "appkit/ReleaseService.h"
#include "appkit/UpdateOptions.h"
#include "appkit/UpdateResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace quillmark::appkit
{
/** Turns the body of an update service's answer into a result, and holds the origin rules
    that keep an answer from pointing the user anywhere but the service's own site. Every
    answer read here has `reached` set; any fault leaves `ok` false. Any thread. */
class UpdateAnswer
{
public:
    static constexpr int maxUrlLength = 2048;

    /** The maker's service: one strict JSON object with "schema" 1, a canonical "latest", a
        boolean "outdated", optional string or null "notes" and an optional "url". */
    [[nodiscard]] static UpdateResult fromMaker (const char* body, std::size_t size, bool complete,
                                                 const UpdateOptions& options);

    /** GitHub's release (no tag prefix) or release list (tag prefix set). */
    [[nodiscard]] static UpdateResult fromGitHub (const char* body, std::size_t size, const UpdateOptions& options);

    /** The host of an "https://" origin with nothing after it, or empty when `origin` is not one:
        at most 253 characters of a-z, 0-9, "-" and ".", not starting with "-" or ".", not ending with ".". */
    [[nodiscard]] static juce::String hostOf (const juce::String& origin);

    /** Whether `url` is a plain https address on `origin` itself (exactly it, or it followed by
        "/", "?" or "#"), at most 2048 characters of the URL-safe ASCII set. */
    [[nodiscard]] static bool isSameOrigin (const juce::String& url, const juce::String& origin);

    /** "owner/name", each part 1 to 100 of letters, digits, "-", "_" and ".", neither "." nor "..". */
    [[nodiscard]] static bool isRepositoryName (const juce::String& repository);
};
} // namespace quillmark::appkit
