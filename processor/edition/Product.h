#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

namespace meridian
{
class AmpProcessor;
class ProductEngine;
struct LayoutOptions;

/** The edition's constant record: key, kind, feature flags and the hooks through which
    the edition shapes the processor. One instance per build, never modified. */
struct Product
{
    using EditorMaker = juce::AudioProcessorEditor* (*) (AmpProcessor&);
    using ParameterAdder = void (*) (juce::AudioProcessorValueTreeState::ParameterLayout&);
    using EngineMaker = void (*) (std::unique_ptr<ProductEngine>&, AmpProcessor&);
    using ChannelSettingsReader = void (*) (LayoutOptions&);
    using DefaultCabinet = juce::String (*)();

    std::string_view key;
    EditorMaker makeEditor = nullptr;
    ParameterAdder addParameters = nullptr;
    EngineMaker makeEngine = nullptr; // absent: no channels, no engine
    std::string_view inputZeroKey;     // empty: none
    ChannelSettingsReader readChannelSettings = nullptr;
    bool hasTuner = true;
    int kind = 0; // 1 is a bass edition; every other value a guitar edition
    bool hasCompressor = false;
    bool hasOctave = false;
    bool hasDrive = false;
    bool hasPhaser = false;
    bool fullBandBlend = false;
    double tunerLowestHz = 40.0;
    bool litByGuitarDefault = false;
    DefaultCabinet defaultCabinet = nullptr;
    std::string_view version;

    bool isBass() const noexcept { return kind == 1; }
    juce::String keyText() const { return juce::String::fromUTF8 (key.data(), static_cast<int> (key.size())); }
};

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

/** The product page with its campaign tags; empty for a key without a row. */
juce::String productLink (const juce::String& key, bool standalone);

/** The maker's name, a space and the display name, straight apostrophes turned into U+2019;
    the key when it has no row. */
juce::String productTitle (const juce::String& key);

/** This build's edition, "Vesper Amp". */
const Product& vesperProduct() noexcept;
} // namespace meridian
