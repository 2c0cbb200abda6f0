#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string_view>

namespace meridian
{
/** One row of the product table: the texts and links shown for a product key. */
struct ProductInfo
{
    std::string_view vendorText;
    std::string_view displayNameText;
    std::string_view slugText;
    std::string_view pageUrlText;
    std::string_view webIdText;
    std::string_view webNameText;
    std::string_view seventhText;
    std::uint32_t accentColour;

    juce::String vendor() const { return text (vendorText); }
    juce::String displayName() const { return text (displayNameText); }
    juce::String slug() const { return text (slugText); }
    juce::String pageUrl() const { return text (pageUrlText); }
    juce::String webId() const { return text (webIdText); }
    juce::String webName() const { return text (webNameText); }

private:
    static juce::String text (std::string_view v) { return juce::String::fromUTF8 (v.data(), static_cast<int> (v.size())); }
};

/** The maker's web site; the product pages and web services live under it. */
inline constexpr std::string_view makerSite = "https://www.tollandrook.com";

/** The row of a product key (exact, case-sensitive), or null. */
const ProductInfo* findProductInfo (std::string_view key) noexcept;
const ProductInfo* findProductInfo (const juce::String& key) noexcept;

/** The keys of the product table's rows, in table order. */
juce::StringArray productKeys();

/** The product page with its campaign tags; empty for a key without a row. */
juce::String productLink (const juce::String& key, bool standalone);

/** The maker's name, a space and the display name, straight apostrophes turned into U+2019;
    the key when it has no row. */
juce::String productTitle (const juce::String& key);
} // namespace meridian
