/*
 * Holds the constant table of products and answers lookups by key from it. Both findProductInfo
 * overloads end in one linear scan, and the link and title builders go through it, each with its
 * own fallback for an unknown key. The table and its texts have static storage, so a returned row
 * pointer stays valid for the whole run and must not be deleted.
 */
#include "resources/ProductTable.h"

#include <array>

namespace meridian
{
namespace
{
// Keys have to be unique, because the scan stops at the first match and a second row with the same
// key could not be reached.
struct ProductRow
{
    std::string_view key;
    ProductInfo info;
};

// Every row shares this value. It equals facePalette::violet but is a separate literal, so neither
// follows a change to the other.
constexpr std::uint32_t accent = 0xff9778ffu;

// The maker's editions of this code base. A build reads only its own row.
constexpr std::array<ProductRow, 12> productTable { {
    { "GuitarAmp", { "Tolland Rook", "Guitar Amp", "guitar-amp", "https://www.tollandrook.com/quillmark/guitar-amps/guitar-amp", "tollandrook-guitar-amp", "guitar-amp", "", accent } },
    { "BassAmp", { "Tolland Rook", "Bass Amp", "bass-amp", "https://www.tollandrook.com/quillmark/bass-amps/bass-amp", "tollandrook-bass-amp", "bass-amp", "", accent } },
    { "VesperAmp", { "Tolland Rook", "Vesper Amp", "vesper-amp", "https://www.tollandrook.com/quillmark/guitar-amps/vesper-amp", "tollandrook-vesper-amp", "vesper-amp", "", accent } },
    { "CinderAmp", { "Tolland Rook", "Cinder Amp", "cinder-amp", "https://www.tollandrook.com/quillmark/guitar-amps/cinder-amp", "tollandrook-cinder-amp", "cinder-amp", "", accent } },
    { "HollowAmp", { "Tolland Rook", "Hollow Amp", "hollow-amp", "https://www.tollandrook.com/quillmark/guitar-amps/hollow-amp", "tollandrook-hollow-amp", "hollow-amp", "", accent } },
    { "MeridianAmp", { "Tolland Rook", "Meridian Amp", "meridian-amp", "https://www.tollandrook.com/quillmark/guitar-amps/meridian-amp", "tollandrook-meridian-amp", "meridian-amp", "", accent } },
    { "SolsticeAmp", { "Tolland Rook", "Solstice Amp", "solstice-amp", "https://www.tollandrook.com/quillmark/guitar-amps/solstice-amp", "tollandrook-solstice-amp", "solstice-amp", "", accent } },
    { "TideBass", { "Tolland Rook", "Tide Bass", "tide-bass", "https://www.tollandrook.com/quillmark/bass-amps/tide-bass", "tollandrook-tide-bass", "tide-bass", "", accent } },
    { "UndertowBass", { "Tolland Rook", "Undertow Bass", "undertow-bass", "https://www.tollandrook.com/quillmark/bass-amps/undertow-bass", "tollandrook-undertow-bass", "undertow-bass", "", accent } },
    { "BedrockBass", { "Tolland Rook", "Bedrock Bass", "bedrock-bass", "https://www.tollandrook.com/quillmark/bass-amps/bedrock-bass", "tollandrook-bedrock-bass", "bedrock-bass", "", accent } },
    { "LanternAmp", { "Tolland Rook", "Lantern Amp", "lantern-amp", "https://www.tollandrook.com/quillmark/guitar-amps/lantern-amp", "tollandrook-lantern-amp", "lantern-amp", "", accent } },
    { "EmberAmp", { "Tolland Rook", "Ember Amp", "ember-amp", "https://www.tollandrook.com/quillmark/guitar-amps/ember-amp", "tollandrook-ember-amp", "ember-amp", "", accent } },
} };
} // namespace

const ProductInfo* findProductInfo (std::string_view key) noexcept
{
    // The loop variable has to be a reference: the function returns the address of its info, and a
    // copy would be gone on return. An empty key matches no row and gives null.
    for (const auto& row : productTable)
        if (row.key == key)
            return &row.info;
    return nullptr;
}

const ProductInfo* findProductInfo (const juce::String& key) noexcept
{
    // The view borrows the bytes of key and is used only during this call. The byte count leaves
    // out the terminating zero; counting it would make every comparison fail.
    const auto utf8 = key.toRawUTF8();
    return findProductInfo (std::string_view (utf8, key.getNumBytesAsUTF8()));
}

juce::StringArray productKeys()
{
    juce::StringArray keys;
    // The length is passed along because a string_view does not promise a terminating zero.
    for (const auto& row : productTable)
        keys.add (juce::String::fromUTF8 (row.key.data(), static_cast<int> (row.key.size())));
    return keys;
}

juce::String productLink (const juce::String& key, bool standalone)
{
    const auto* info = findProductInfo (key);
    if (info == nullptr)
        return {};
    // For the slug "bass-amp" in the standalone program this appends
    // "?utm_source=bass-amp&utm_medium=app". No page address in the table has a query of its own,
    // so "?" can start one, and the slugs hold only lowercase letters and hyphens, which need no
    // escaping.
    return info->pageUrl() + "?utm_source=" + info->slug() + "&utm_medium=" + (standalone ? "app" : "plugin");
}

juce::String productTitle (const juce::String& key)
{
    const auto* info = findProductInfo (key);
    const juce::String title = info != nullptr ? info->vendor() + " " + info->displayName() : key;
    // The replacement runs on the fallback too, so a key with a straight apostrophe does not come
    // back unchanged.
    return title.replace ("'", juce::String::charToString (static_cast<juce::juce_wchar> (0x2019)));
}
} // namespace meridian
