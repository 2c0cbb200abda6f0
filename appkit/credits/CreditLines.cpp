/*
 * Assembles the credits as table rows and as one plain-text stamp. Each row starts in lineFor,
 * which splits a describe-style version into cells; the product's row then gets its cells
 * overwritten with build data. The rows come in the order product, optional extra component,
 * configured credits. The stamp is made last because its column widths depend on all the rows.
 */
#include "appkit/credits/CreditLines.h"

#include "appkit/UpdateChecker.h"
#include "appkit/credits/BuildDateText.h"
#include "appkit/credits/DescribeText.h"
#include "appkit/credits/VersionLabel.h"

#include <algorithm>

namespace quillmark::appkit
{
namespace
{
CreditLine lineFor (const Credit& credit)
{
    const auto parts = parseDescribe (credit.version);
    CreditLine line { credit, parts.tag, parts.state, parts.hash, parts.date };
    // A pinned commit takes precedence over the hash parsed from the version, and a note replaces
    // the parsed state.
    if (credit.commit.isNotEmpty())
        line.hash = credit.commit;
    if (credit.note.isNotEmpty())
        line.state = credit.note;
    return line;
}

// The pointer to member selects the column, so one loop serves them all. Widths are counted in
// characters, so the columns line up only in a fixed-width font.
int widest (const std::vector<CreditLine>& lines, juce::String CreditLine::*cell)
{
    int width = 0;
    for (const auto& line : lines)
        width = std::max (width, (line.*cell).length());
    return width;
}

juce::String stampLines (const std::vector<CreditLine>& lines)
{
    int nameWidth = 0;
    for (const auto& line : lines)
        nameWidth = std::max (nameWidth, line.credit.name.length());
    // Two spaces separate the columns: names of 4 and 6 characters give width 8, and every tag
    // starts at column 8.
    nameWidth += 2;
    const int tagWidth = widest (lines, &CreditLine::tag) + 2;
    // A column nobody fills takes no room at all.
    const auto optionalWidth = [&] (juce::String CreditLine::*cell) {
        const int width = widest (lines, cell);
        return width > 0 ? width + 2 : 0;
    };
    const int stateWidth = optionalWidth (&CreditLine::state);
    const int hashWidth = optionalWidth (&CreditLine::hash);

    juce::StringArray rows;
    // A row without a date would end in padding, which trimEnd removes.
    for (const auto& line : lines)
        rows.add ((line.credit.name.paddedRight (' ', nameWidth) + line.tag.paddedRight (' ', tagWidth)
                   + line.state.paddedRight (' ', stateWidth) + line.hash.paddedRight (' ', hashWidth) + line.date)
                      .trimEnd());
    return rows.joinIntoString ("\n");
}
} // namespace

CreditsText makeCreditsText (const CreditsSource& source)
{
    CreditsText text;

    auto product = lineFor ({ source.productName, source.currentVersion, source.productRepository, {}, {} });
    const auto label = versionLabel (source.currentVersion);
    const auto core = versionLabelCore (source.currentVersion);
    // The product shows the bare core when it parses as a version, and the full label otherwise.
    product.tag = UpdateChecker::parseVersion (core).has_value() ? core : label;
    // True when the label has nothing beyond the core, and also when the core does not parse,
    // since the tag is then the label itself.
    text.isReleaseBuild = product.tag == label;
    // A clean build keeps the state parsed from its version.
    if (source.dirty)
        product.state = "dirty";
    // The stamp's commit has no "g", so it is added to match the form of pinned commits.
    if (source.commit.isNotEmpty())
        product.hash = "g" + source.commit;
    product.date = buildDateText (source.buildTime);
    text.lines.push_back (product);

    if (source.extraVersion.isNotEmpty())
        text.lines.push_back (lineFor ({ source.extraName.trimEnd(), source.extraVersion, source.extraRepository, {}, {} }));
    for (const auto& credit : source.credits)
        text.lines.push_back (lineFor (credit));

    text.buildLine = source.format + juce::String::fromUTF8 (" · ") + source.platform + " " + source.architecture;
    if (source.builder.isNotEmpty())
        text.buildLine << juce::String::fromUTF8 (" · ") << source.builder;

    if (source.productLink.isNotEmpty())
    {
        // The query goes first so that a slash before it becomes the last character:
        // "/amp/?from=a" ends up as "/amp".
        text.productLinkText = source.productLink.upToFirstOccurrenceOf ("?", false, false);
        if (text.productLinkText.endsWithChar ('/'))
            text.productLinkText = text.productLinkText.dropLastCharacters (1);
    }

    // The distribution keeps its row even when empty, while the link adds one only when there is
    // text.
    juce::StringArray stamp { stampLines (text.lines), source.distribution, text.buildLine };
    if (text.productLinkText.isNotEmpty())
        stamp.add (text.productLinkText);
    text.stamp = stamp.joinIntoString ("\n");
    return text;
}
} // namespace quillmark::appkit
