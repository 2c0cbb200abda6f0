/*
 * Checks the scan that measures how deep XML and JSON texts nest before a recursive reader gets
 * them. Tables of texts go through ofXml and ofJson, and where the framework's own parser may read
 * a text, the tree it builds is measured by treeDepth as a second opinion on the expected number.
 * The later tests cover the item count, the flag for elements that follow text, and the depth
 * limit as isReadableXml and the settings filter apply it. The order inside the loops matters: a
 * text goes to the framework only after its expected result shows that the framework can handle
 * it.
 */
#include "appkit/DamagedFileGuard.h"
#include "resources/NestingDepth.h"
#include "resources/ReadableXml.h"
#include "tests/support/DamagedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using meridian::NestingDepth;
using vesper::test::DamagedFiles;

namespace
{
// Fills the depth column for texts the scan gives no level for. The loop below parses a text when
// its depth is at most maxDepth, so this value has to lie above maxDepth, or the row with an
// instruction followed by text would reach a reader that never returns from it.
constexpr int unfollowable = NestingDepth::unfollowable;

// Recurses into element children and adds one for the element itself, so a leaf gives 1 and
// <a><b/></a> gives 2. Text nodes are children in this tree too and would add a false level if
// they were not skipped. It uses one stack frame a level, which is why the caller parses nothing
// deeper than maxDepth.
int treeDepth (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, treeDepth (*child));
    return deepest + 1;
}
} // namespace

// The walk must find every level the framework's reader opens, also where that reader gives
// up on a tag and reads on: a scan that skipped every quoted stretch, or took every "/>" for
// an empty element, would miss the levels of the tricky cases below.
TEST (NestingDepth, FollowsTheXmlReadersLevels)
{
    // Two rows show how a broken tag changes the count. In "a value without quotes" the element a
    // ends at the bad value, so the depth 4 is r and the three x. In "a name without '='" a ends
    // at b, which makes x its sibling: r and x give 2, where a well-formed tag would give 3.
    const struct
    {
        const char* name;
        std::string text;
        // The number of elements open at once at the deepest point: the root counts as 1, and a
        // text without an element gives 0.
        int depth;
    } cases[] = {
        { "empty", "", 0 },
        { "text only", "no element", 0 },
        { "one empty root", "<a/>", 1 },
        { "declaration, comment, CDATA", "<?xml version=\"1.0\"?>\n<!-- <b><b> --><a><![CDATA[<b><b>]]></a>", 1 },
        { "siblings and children", "<a><b/><c><d></d></c><e x='1'/></a>", 3 },
        { "a BOM first", "\xef\xbb\xbf<a><b/></a>", 2 },
        { "quotes and brackets in text", "<a>\"<b>'</b>\"&gt;&lt;c&gt;</a>", 2 },
        { "'/>' inside a quoted value", "<r><a b=\"/>\"><a b='/>'></a></a></r>", 3 },
        { "'>' inside a quoted value", "<a b=\">\"><c/></a>", 2 },
        { "a comment inside a tag", "<r <!-- /> -->><x/></r>", 2 },
        { "a value without quotes: the rest of the tag is text", "<r><a b=c \"<x><x><x>\" ></r>", 4 },
        { "a name without '=': the element ends there", "<r><a b><x/></a></r>", 2 },
        { "a tag name after spaces", "<a>< b><c/></b></a>", 3 },
        { "no tag name ends the parent", "<a><!x><b><c/></b></a>", 1 },
        { "the root ends the document", "<a/><b><c/></b>", 1 },
        { "an unterminated comment", "<a><b><!-- <c><d>", 2 },
        { "a name read from inside an unterminated comment", "< <!--tag/a>", 1 },
        { "non-ASCII in text and values", "<a t=\"\xc3\xa9\">\xe2\x80\x83<b/></a>", 2 },
        { "257 levels", DamagedFiles::nestedXml (257), 257 },
        { "a 30000-level preset", DamagedFiles::nestedXml (30000, "state"), 30000 },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", unfollowable },
        { "an instruction followed by text", "<a><?x?>t</a>", unfollowable },
        { "a cut-off reference", "<a b=\"&#x", unfollowable },
        { "a reference the reader reads past", "<a>&#x\"</a>", unfollowable },
        { "a name the locale decides", "<a\xc3\xa9 b=\"1\"><c/></a>", unfollowable },
        { "white space the locale decides", "\xe3\x80\x80<a/>", unfollowable },
        { "broken UTF-8", "<a b=\"\xea\x0b\"/>", unfollowable },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (NestingDepth::ofXml (c.text).depth, c.depth);
        // Where the framework reads a whole document, its tree is exactly as deep.
        const auto xml = c.depth <= NestingDepth::maxDepth
                             ? juce::parseXML (juce::String::fromUTF8 (c.text.data(), static_cast<int> (c.text.size())))
                             : nullptr;
        // Null stands for a text that was held back as too deep and also for one the reader
        // rejected, such as the empty text; in both cases only the scan's number is checked.
        if (xml != nullptr)
        {
            EXPECT_EQ (treeDepth (*xml), c.depth);
        }
    }
}

TEST (NestingDepth, CountsElementsAndJsonValues)
{
    // Every element counts, the root included: PROPERTIES, two VALUE and one X make 4.
    EXPECT_EQ (NestingDepth::ofXml ("<PROPERTIES><VALUE name=\"a\"/><VALUE name=\"b\"><X/></VALUE></PROPERTIES>").items, 4u);
    // The expected items are the plain values, not the containers or the keys: the object row
    // holds 1, 2 and 3, so 3 items at depth 2, and arrays nested in each other hold none. The row
    // with a zero byte passes its length, 8, because a string built from the bare literal would
    // end at that byte and the brackets after it would never be tested.
    const struct
    {
        const char* name;
        std::string text;
        int depth;
        std::size_t items;
    } cases[] = {
        { "empty", "", 0, 0 },
        { "an object", R"({"a": 1, "b": [2, 3]})", 2, 3 },
        { "brackets in strings", R"(["[[[", '{{', "\"[[", '\'{{'])", 1, 4 },
        { "a zero byte ends the text", std::string ("[1]\0[[[[", 8), 1, 1 },
        { "100000 arrays", DamagedFiles::nestedJson (100000), 100000, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto shape = NestingDepth::ofJson (c.text);
        EXPECT_EQ (shape.depth, c.depth);
        EXPECT_EQ (shape.items, c.items);
    }
}

// The framework's single-line writer, which the properties reader runs over every value's XML,
// writes a null line end for an element that holds elements after text.
TEST (NestingDepth, FindsElementsHoldingElementsAfterText)
{
    // The flag needs three things in one element: text, then a child element, and an element
    // inside that child. In the first row X holds t, then Y, which holds Z. Y with only the text u
    // does not count, nor does text that comes after Y. An empty CDATA section and a space written
    // as &#32; count as text, while plain spaces around a comment do not.
    const struct
    {
        const char* text;
        bool found;
    } cases[] = {
        { "<V><X>t<Y><Z/></Y></X></V>", true },
        { "<V><X><![CDATA[]]><Y><Z/></Y></X></V>", true },
        { "<V><X>&#32;<Y>t<Z/></Y></X></V>", true },
        { "<V><X>t<Y/>t<Y>u</Y></X></V>", false },
        { "<V><X> <!-- c --> <Y><Z/></Y></X></V>", false },
        { "<V><X><Y><Z/></Y>t</X></V>", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (NestingDepth::ofXml (c.text).holdsNestedElementAfterText, c.found) << c.text;
        // The rows that set the flag stop here, since writing them on a single line is what runs
        // into the null line end.
        if (c.found)
            continue;
        const auto xml = juce::parseXML (c.text);
        ASSERT_NE (xml, nullptr);
        // The rows without the flag are put through the real writer, so a false "no" from the scan
        // shows up here as well. The element written is X, the first child of V.
        EXPECT_TRUE (xml->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).isNotEmpty());
    }
}

TEST (NestingDepth, BoundsWhatTheXmlReaderIsGiven)
{
    // One text exactly at the limit and one a single level past it, so the check fails if the
    // limit moves by one either way.
    const auto within = DamagedFiles::nestedXml (NestingDepth::maxDepth);
    const auto past = DamagedFiles::nestedXml (NestingDepth::maxDepth + 1);
    EXPECT_TRUE (meridian::isReadableXml (within.data(), within.size()));
    EXPECT_FALSE (meridian::isReadableXml (past.data(), past.size()));

    // A setting whose value holds deep XML never reaches the reader later.
    juce::PropertySet settings;
    settings.setValue ("audioSetup", juce::String (past));
    settings.setValue ("kept", juce::String (within));
    // The result is the number of values removed. One removal with "kept" still there means that
    // "audioSetup" was the one to go.
    EXPECT_EQ (quillmark::appkit::removeUnreadableXmlValues (settings), 1);
    EXPECT_TRUE (settings.containsKey ("kept"));
}
