#include "resources/ReadableXml.h"

#include <gtest/gtest.h>

#include <cstring>

// The framework's XML reader loops for ever on a processing instruction followed by text inside
// an element, and expands a document type's entities; such texts never reach it.
TEST (ReadableXml, TellsWhichXmlTheFrameworkMayRead)
{
    const struct
    {
        const char* text;
        bool readable;
    } cases[] = {
        { "", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"a\" val=\"1\"/>\n</PROPERTIES>\n", true },
        { "\xef\xbb\xbf  <?xml version=\"1.0\"?><a><!-- note --><![CDATA[x < y]]></a>", true },
        { "<a b=\"&lt;?x?&gt;t\"/>", true },
        { "<a><?x?>t</a>", false },
        { "<?xml version=\"1.0\"?><a/><?x?>", false },
        { "<?xml version=\"1.0\"", false },
        { "<!DOCTYPE a [<!ENTITY e \"<?x?>t\">]><a>&e;</a>", false },
        { "<a><!doctype b></a>", false },
        { "<a>\xea\x0b</a>", false },
        { "<a b=\"\xc0\x80\"/>", false }, // an overlong NUL, which the framework's check passes
        { "<a>\xed\xa0\x80</a>", false }, // a surrogate
        { "<a>\xc3\xa9\xf0\x9f\x8e\xb8</a>", true },
        { "<a b=\"&amp;&#13;&#x1F3B8;&quot;\"/>", true },
        { "<svg fill=&#x", false }, // a reference cut off at the end: the reader runs past the text
        { "<a>&#;</a>", false },
        { "<a>& b</a>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (meridian::isReadableXml (c.text, std::strlen (c.text)), c.readable) << c.text;
}
