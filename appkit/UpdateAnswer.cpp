/*
 * Turns the body of an update reply into an UpdateResult. UpdateAnswer::fromMaker reads a strict
 * flat object and UpdateAnswer::fromGitHub a release or a list of releases. Both start with
 * reached set, return that bare result at the first failed check, and fill in the rest only after
 * the checks have passed. A link from the reply is used only when isSameOrigin accepts it,
 * otherwise one from the options stands in, and notes pass through NoteCleaner.
 */
#include "appkit/UpdateAnswer.h"

#include "appkit/NoteCleaner.h"
#include "appkit/StrictJson.h"
#include "appkit/UpdateChecker.h"
#include "resources/Utf8.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <string_view>

namespace quillmark::appkit
{
namespace
{
juce::String fromUtf8 (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

// Numbers and booleans come back as their JSON text, so a tag_name of 12 reads as "12". A missing
// key, null, an array or an object gives an empty string.
juce::String textOf (const nlohmann::json& object, const char* key)
{
    if (! object.is_object())
        return {};
    const auto it = object.find (key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return fromUtf8 (it->get_ref<const std::string&>());
    if (it->is_number() || it->is_boolean())
        return juce::String (it->dump());
    return {};
}

bool isTrue (const nlohmann::json& object, const char* key)
{
    const auto it = object.find (key);
    // The type test must come before get, which throws on a value that is not convertible; the
    // string "true" therefore counts as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

juce::String withoutLeadingV (const juce::String& text)
{
    // The letter goes only when parseVersion accepts what follows it, so other text that starts
    // with v stays whole.
    if ((text.startsWithChar ('v') || text.startsWithChar ('V')) && UpdateChecker::parseVersion (text.substring (1)))
        return text.substring (1);
    return text;
}

bool isNameCharacter (juce::juce_wchar c) noexcept
{
    // The letter test alone also accepts letters beyond ASCII; the bound keeps those out.
    return juce::CharacterFunctions::isLetterOrDigit (c) && c < 0x80;
}
} // namespace

// Returns the host of a bare lower-case https origin, or empty. The allowed characters leave out
// colon, slash and @, so an origin with a port, path or user part is refused.
juce::String UpdateAnswer::hostOf (const juce::String& origin)
{
    if (origin.length() <= 8 || ! origin.startsWith ("https://"))
        return {};
    const auto host = origin.substring (8);
    if (host.length() > 253 || ! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-.")
        || host.startsWithChar ('-') || host.startsWithChar ('.') || host.endsWithChar ('.'))
        return {};
    return host;
}

bool UpdateAnswer::isSameOrigin (const juce::String& url, const juce::String& origin)
{
    if (hostOf (origin).isEmpty() || url.length() > maxUrlLength || url.length() < origin.length()
        || ! url.startsWith ("https://"))
        return false;
    if (! url.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#%&+,-./:=?_~@"))
        return false;
    if (! url.startsWithIgnoreCase (origin))
        return false;
    if (url.length() == origin.length())
        return true;
    // The host must end where the origin ends. For the host "abc", "abc/x" passes, while "abcd",
    // "abc.d", "abc:81" and "abc@d" do not.
    const auto next = url[origin.length()];
    return next == '/' || next == '?' || next == '#';
}

bool UpdateAnswer::isRepositoryName (const juce::String& repository)
{
    // The split is at the first slash. A second one lands in the right-hand part and fails the
    // character test, so "a/b/c" is refused.
    const auto slash = repository.indexOfChar ('/');
    if (slash < 0)
        return false;
    for (const auto& part : { repository.substring (0, slash), repository.substring (slash + 1) })
    {
        // "." and ".." consist of allowed characters but would act as path steps in the page link
        // built from this name.
        if (part.isEmpty() || part.length() > 100 || part == "." || part == "..")
            return false;
        for (auto c : part)
            if (! isNameCharacter (c) && c != '-' && c != '_' && c != '.')
                return false;
    }
    return true;
}

UpdateResult UpdateAnswer::fromMaker (const char* body, std::size_t size, bool complete, const UpdateOptions& options)
{
    UpdateResult result;
    result.reached = true;
    // The null test has to come before memchr reads the body. A zero byte anywhere refuses the
    // whole answer, unlike in fromGitHub.
    if (! complete || body == nullptr || std::memchr (body, 0, size) != nullptr)
        return result;
    const auto object = StrictJson::parseObject (body, size);
    if (! object)
        return result;

    using Kind = StrictJson::Kind;
    const auto* schema = StrictJson::find (*object, "schema");
    const auto* latest = StrictJson::find (*object, "latest");
    const auto* outdated = StrictJson::find (*object, "outdated");
    const auto* notes = StrictJson::find (*object, "notes");
    const auto* url = StrictJson::find (*object, "url");
    // Only the integer 1 will do: 1.0 parses as a real and is refused.
    if (schema == nullptr || schema->kind != Kind::integer || schema->integer != 1)
        return result;
    if (latest == nullptr || latest->kind != Kind::string || ! UpdateChecker::isCanonicalVersion (fromUtf8 (latest->text)))
        return result;
    // The member must be present as a boolean, but newer is worked out below from the two
    // versions, not from its value.
    if (outdated == nullptr || outdated->kind != Kind::boolean)
        return result;
    if (notes != nullptr && notes->kind != Kind::string && notes->kind != Kind::null)
        return result;

    result.ok = true;
    result.latest = fromUtf8 (latest->text);
    // A missing or non-string url becomes empty text, which isSameOrigin refuses, so the download
    // page or else the service base is used.
    const auto offered = (url != nullptr && url->kind == Kind::string) ? fromUtf8 (url->text) : juce::String();
    if (isSameOrigin (offered, options.serviceBase))
        result.url = offered;
    else
        result.url = options.downloadPage.isNotEmpty() ? options.downloadPage : options.serviceBase;
    if (notes != nullptr && notes->kind == Kind::string)
        result.notes = NoteCleaner::sanitiseNotes (notes->text);
    result.newer = UpdateChecker::isNewer (result.latest, options.currentVersion);
    return result;
}

UpdateResult UpdateAnswer::fromGitHub (const char* body, std::size_t size, const UpdateOptions& options)
{
    UpdateResult result;
    result.reached = true;
    if (body == nullptr)
        return result;
    // The text is taken to end at the first zero byte, and what follows is ignored.
    const auto* zero = static_cast<const char*> (std::memchr (body, 0, size));
    const std::string_view text (body, zero != nullptr ? static_cast<std::size_t> (zero - body) : size);
    if (! meridian::isValidUtf8 (text))
        return result;
    // With exceptions switched off, a syntax error yields a discarded value instead of a throw.
    const auto answer = nlohmann::json::parse (text.begin(), text.end(), nullptr, false);
    if (answer.is_discarded())
        return result;

    const nlohmann::json* release = nullptr;
    juce::String versionText;
    // With a tag prefix the body must be a list, searched for the highest matching version;
    // without one it must be a single release object.
    if (options.tagPrefix.isNotEmpty())
    {
        if (! answer.is_array())
            return result;
        std::array<int, 3> best {};
        for (const auto& element : answer)
        {
            if (! element.is_object() || isTrue (element, "draft") || isTrue (element, "prerelease"))
                continue;
            const auto tag = textOf (element, "tag_name").trim();
            // A tag equal to the prefix has no version after it, so it is skipped too.
            if (tag.length() <= options.tagPrefix.length() || ! tag.startsWith (options.tagPrefix))
                continue;
            const auto rest = tag.substring (options.tagPrefix.length());
            const auto version = UpdateChecker::parseVersion (rest);
            if (! version || *version == std::array<int, 3> {})
                continue;
            // Arrays compare element by element, so 1.10.0 beats 1.9.9 wherever it stands in the
            // list, and of equal versions the earlier entry stays. The null test lets the first
            // match in without consulting best.
            if (release == nullptr || *version > best)
            {
                best = *version;
                // This points into answer, which must therefore stay alive until the link and
                // notes are read below.
                release = &element;
                versionText = rest;
            }
        }
        if (release == nullptr)
            return result;
    }
    else
    {
        if (! answer.is_object())
            return result;
        release = &answer;
        versionText = textOf (answer, "tag_name");
    }

    versionText = withoutLeadingV (versionText.trim());
    if (! UpdateChecker::parseVersion (versionText))
        return result;

    // The latest release may carry a different prefix, so with a prefix the fallback is the full
    // release list.
    const auto releasesPage = juce::String (releaseWebOrigin) + "/" + options.repository
                            + (options.tagPrefix.isNotEmpty() ? "/releases" : "/releases/latest");
    const auto offered = textOf (*release, "html_url");
    result.ok = true;
    result.latest = versionText;
    result.url = isSameOrigin (offered, releaseWebOrigin) ? offered : releasesPage;
    result.notes = NoteCleaner::sanitiseNotes (textOf (*release, "name").toStdString());
    result.newer = UpdateChecker::isNewer (result.latest, options.currentVersion);
    return result;
}
} // namespace quillmark::appkit
