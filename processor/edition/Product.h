#pragma once

#include "resources/EditionKind.h"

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
    EditionKind kind = EditionKind::guitar;
    bool hasCompressor = false;
    bool hasOctave = false;
    bool hasDrive = false;
    bool hasPhaser = false;
    bool fullBandBlend = false;
    double tunerLowestHz = 40.0;
    bool litByGuitarDefault = false;
    DefaultCabinet defaultCabinet = nullptr;
    std::string_view version;

    bool isBass() const noexcept { return kind == EditionKind::bass; }
    juce::String keyText() const { return juce::String::fromUTF8 (key.data(), static_cast<int> (key.size())); }
};

/** This build's edition, "Vesper Amp". */
const Product& vesperProduct() noexcept;

/** This edition's editor: the cockpit when its art is installed, else the page that says where
    the data folder belongs. Defined with the cockpit. */
juce::AudioProcessorEditor* makeVesperEditor (AmpProcessor& processor);
} // namespace meridian
