#pragma once

#include "appkit/credits/Credit.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quillmark::appkit
{
/** One component the program ships: what the credits table shows of it, and how the build
    links it (pkg-config modules and shared-library names; both empty for code compiled in
    from headers or sources). */
struct ShippedComponent
{
    juce::String name;
    juce::String version;
    juce::String repository;
    juce::String licence;
    juce::StringArray pkgModules;
    juce::StringArray libraries;
};

/** Everything the program is built from besides its own product row, in the order shown:
    the capture inference, the framework, the face font, then the linked libraries. Versions
    come from the headers and the pkg-config files the build used. */
const std::vector<ShippedComponent>& creditsTable();

/** The table as credits rows, the licence in the note column. */
std::vector<Credit> shippedCredits();
} // namespace quillmark::appkit
