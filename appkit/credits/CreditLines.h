#pragma once

#include "appkit/credits/Credit.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quillmark::appkit
{
/** What the credits table is made from: the about configuration's fields, the update
    checker's version and repository, and the build format. */
struct CreditsSource
{
    juce::String productName;
    /** The checker's running version. */
    juce::String currentVersion;
    /** The checker's repository when it asks the release service (no product id), else empty. */
    juce::String productRepository;
    juce::String extraName, extraVersion, extraRepository;
    std::vector<Credit> credits;
    /** This build's commit (hex, no "g"), moment (UTC digits YYYYMMDDhhmmss) and changed flag. */
    juce::String commit;
    juce::int64 buildTime = 0;
    bool dirty = false;
    juce::String distribution, format, platform, architecture, builder, productLink;
};

/** One row: its credit and the four cells shown beside the name. */
struct CreditLine
{
    Credit credit;
    juce::String tag, state, hash, date;
};

/** The table's rows and texts, fixed when the panel is built. */
struct CreditsText
{
    std::vector<CreditLine> lines;
    /** The product's tag equals its version label (no pre-release or build suffix). */
    bool isReleaseBuild = false;
    juce::String buildLine;
    /** The product link as shown: up to its "?", one trailing "/" removed; empty without a link. */
    juce::String productLinkText;
    /** The rows in padded columns, then the distribution, the build line and the product link
        text, joined by "\n": the plain text copied to the clipboard. */
    juce::String stamp;
};

/** The product row (its tag from the version label, "dirty", "g" + commit, the build date),
    the extra row when it has a version, then the configured credits. */
CreditsText makeCreditsText (const CreditsSource& source);
} // namespace quillmark::appkit
