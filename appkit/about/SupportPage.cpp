/*
 * Builds the support link by adding query parameters that tell which edition, platform and format
 * it was opened from. The id and the format are first reduced to plain ASCII characters, and one
 * that reduces to nothing adds no parameter.
 */
#include "appkit/about/SupportPage.h"

namespace quillmark::appkit
{
namespace
{
bool isLowerLetterOrDigit (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

juce::String SupportPage::slugOf (const juce::String& id)
{
    juce::String slug;
    for (auto c : id.toLowerCase())
    {
        // Other characters vanish without leaving a separator, so "Vesper-2 Pro-" gives
        // "vesper-2pro".
        if (isLowerLetterOrDigit (c))
            slug += juce::String::charToString (c);
        else if (c == '-' && slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug += "-";
    }
    // One removal is enough, because the loop never adds two hyphens in a row.
    if (slug.endsWithChar ('-'))
        slug = slug.dropLastCharacters (1);
    return slug;
}

juce::URL SupportPage::urlFor (const juce::String& id, const juce::String& link, const juce::String& format)
{
    juce::URL url (link);
    const auto slug = slugOf (id);
    if (slug.isNotEmpty())
        url = url.withParameter ("from", slug);
    url = url.withParameter ("platform", "linux");
    juce::String formatSlug;
    for (auto c : format.toLowerCase())
        if (isLowerLetterOrDigit (c))
            formatSlug += juce::String::charToString (c);
    if (formatSlug.isNotEmpty())
        url = url.withParameter ("format", formatSlug);
    return url;
}
} // namespace quillmark::appkit
