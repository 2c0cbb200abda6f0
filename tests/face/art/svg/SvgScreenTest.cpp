/*
 * Feeds SVG text to SvgScreen::refusal and compares the answer with an exact reason, where an
 * empty reason means the document is admitted. Small helpers wrap a body in a root element and
 * repeat a fragment, so limits can be approached from below in one test and crossed in the next.
 * The last test takes files from fixture folders instead. It also hands the refused ones to
 * aboutTheProduct and LogoMask::parse, which must yield nothing for the same bytes.
 */
#include "face/about/AboutTheProduct.h"
#include "face/art/svg/SvgScreen.h"
#include "face/widgets/LogoMask.h"
#include "resources/LogoResources.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using meridian::face::SvgScreen;

// The length travels beside the pointer, so an empty document arrives as zero bytes and nothing
// relies on a terminator.
std::string_view refusalOf (const std::string& text) { return SvgScreen::refusal (text.data(), text.size()); }

// The second argument replaces the default viewBox rather than adding to it. It is pasted straight
// after the xlink declaration, so it has to begin with a space or the tag itself would be
// malformed.
std::string svg (const std::string& body, const std::string& rootAttributes = R"~( viewBox="0 0 100 100")~")
{
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")~" + rootAttributes + ">" + body + "</svg>";
}

// Zero times gives an empty string. The parts are joined without a separator, so a fragment must
// carry its own spacing.
std::string repeated (const std::string& part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

// The counterpart of the refusals below: a limit made stricter by mistake shows up here. Several
// entries sit close to a limit, such as 60 nested groups, which make 62 levels with the root and
// the rect, while 64 groups are refused.
TEST (SvgScreen, OrdinaryDocumentsAreAdmitted)
{
    // Among the entries are forms a strict reader could reject wrongly: path numbers without
    // separators, arc flags, a CDATA style sheet, a text scaled down by 0.5, and a dash list that
    // begins with 0 but still has a dash of length 3.
    const std::string documents[] = {
        svg (R"~(<rect width="10" height="20" fill="#ff8a3d"/>)~"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n" + svg ("<circle cx=\"5\" cy=\"5\" r=\"3\"/>"),
        svg (R"~(<path d="M10 10h20v20H10z m5 5 l1,1 c1 2 3 4 5 6 s1 1 2 2 q3 3 4 4 t1 1 a5 5 0 0 1 10 0 A2 2 30 1 0 40 40 Z"/>)~"),
        svg (R"~(<defs><style><![CDATA[.a{fill:#0a0;stroke:#333;stroke-width:2px}]]></style>)~"
             R"~(<linearGradient id="g" x1="0%" x2="100%"><stop offset="0" stop-color="#fff"/></linearGradient></defs>)~"
             R"~(<g transform="translate(10 20) rotate(30 5 5) scale(2) skewX(10) matrix(1 0 0 1 3 4)">)~"
             R"~(<path class="a" fill="url(#g)" d="M0 0L50 50"/><use xlink:href="#p" x="5"/></g>)~"
             R"~(<polygon id="p" points="0,0 10,0 5,8"/><text x="10" y="90" font-size="12">Vesper &amp; Amp&#x2122;</text>)~"),
        svg (R"~(<svg x="10" width="50" height="50" viewBox="0 0 500 500" preserveAspectRatio="xMidYMid meet"><rect width="500" height="500"/></svg>)~"),
        svg (R"~(<rect width="4" height="4"/>)~", R"~( width="4000" height="4000" viewBox="0 0 4 4" preserveAspectRatio="xMidYMid")~"),
        svg (R"~(<style>.t{stroke-miterlimit:10;font-size:12px}</style><text class="t" y="20">)~" + repeated ("Vesper Amp ", 40) + "</text>"),
        svg (R"~(<g transform="translate(500 300) scale(0.5)"><text y="20">Vesper<tspan dx="2">Amp</tspan></text></g>)~"),
        svg (R"~(<clipPath id="c"><rect width="50" height="50"/></clipPath><g clip-path="url(#c)"><ellipse cx="50" cy="50" rx="40" ry="20"/></g>)~"),
        svg (repeated ("<g>", 60) + "<rect width=\"1\" height=\"1\"/>" + repeated ("</g>", 60)),
        svg (R"~(<style>.d{stroke-dasharray:0, 3}</style><path class="d" stroke="#000" d="M0 0h90v90"/>)~"
             R"~(<line x2="90" stroke="#000" stroke-dasharray="4 2"/>)~"),
        std::string (BinaryData::rooklogo_svg, (std::size_t) BinaryData::rooklogo_svgSize),
    };
    // The document is printed on failure because the reason alone would not tell which entry was
    // refused.
    for (const auto& document : documents)
        EXPECT_EQ (refusalOf (document), "") << document;
}

TEST (SvgScreen, DocumentsTheFrameworkWouldMisreadAreRefused)
{
    // The reason is compared as a whole, so changing the wording of a refusal breaks these cases.
    struct Case { std::string document; std::string_view reason; };
    // The entries pin the order of checks as well as the limits. The second one is cut off in the
    // middle of an end tag, yet its path data is what gets reported. Worked numbers: three nested
    // scale(1000) turn a width of 10 into 10000000000; a viewBox of 2 by 6 sliced into 64 by 32
    // magnifies by the larger ratio, 32; an outline of 360000 units dashed at 0.01 would need 36
    // million pieces; and &#49;e9 is 1e9 once the reference is resolved.
    const Case cases[] = {
        { "", "empty" },
        { "<svg><path d=\"v\"></", "malformed path data" },
        { svg (R"~(<path d="v"/>)~"), "malformed path data" },
        { svg (R"~(<path d="M0 0 L10"/>)~"), "malformed path data" },
        { svg (R"~(<path d="M0 0 A0 0 0 0 1 10 10"/>)~"), "malformed path data" },
        // A sign no longer hides a number from the range check.
        { svg (R"~(<path d="M0 0h-1e17"/>)~"), "a number out of range" },
        { svg (R"~(<rect width="-1e17" height="1"/>)~"), "a number out of range" },
        { svg (R"~(<rect width="1" style="stroke-width:-1e9"/>)~"), "a number out of range" },
        { svg (R"~(<style>.a{stroke-width:1e300}</style>)~"), "a number out of range" },
        { svg (R"~(<rect width="&#49;e9" height="1"/>)~"), "a number out of range" },
        // Small numbers that add up or multiply past the integer range.
        { svg ("<path d=\"M0 0" + repeated ("h999999", 200) + "\"/>"), "coordinates out of range" },
        { svg (R"~(<g transform="scale(1000)"><g transform="scale(1000)"><g transform="scale(1000)"><rect width="10" height="10"/></g></g></g>)~"), "coordinates out of range" },
        { svg (R"~(<g transform="skewX(89.99999)"><rect width="1000" height="1000"/></g>)~"), "coordinates out of range" },
        { svg (R"~(<rect width="1" height="1" stroke="#000"/>)~", R"~( width="1000" height="1000" viewBox="0 0 0.00001 0.00001" preserveAspectRatio="none")~"), "coordinates out of range" },
        { svg (R"~(<g transform="scale(100000)"><rect width="1" height="1" stroke="#000" stroke-width="100000"/></g>)~"), "coordinates out of range" },
        // The framework turns a text about an origin it has already placed.
        { svg (R"~(<text x="4" y="30" font-size="6">Vesper<tspan dx="2">Amp</tspan></text>)~", R"~( width="64" height="32" viewBox="-4 -234 2 6" preserveAspectRatio="xMidYMid slice")~"), "text under a magnifying transform" },
        { svg (R"~(<defs><text id="t">Amp</text></defs><use xlink:href="#t" transform="scale(2)"/>)~"), "text under a magnifying transform" },
        { svg (R"~(<text x="900000" dx="900000">Vesper</text>)~"), "coordinates out of range" },
        { svg (R"~(<defs><path id="far" d="M0 0h900000"/></defs><g transform="scale(500)"><use xlink:href="#far"/></g>)~"), "coordinates out of range" },
        { svg (R"~(<clipPath id="c"><rect width="900000" height="1"/></clipPath><g transform="scale(500)"><rect clip-path="url(#c)" width="1" height="1"/></g>)~"), "coordinates out of range" },
        { svg (R"~(<path d="M0 0h90000v90000h-90000z" stroke="#000" stroke-dasharray="0.01"/>)~"), "dashes too fine" },
        { svg (R"~(<g style="stroke-dasharray:1e-5 0"><path d="M0 0h50000"/></g>)~"), "dashes too fine" },
        // Recursion, files and structure.
        { svg (R"~(<use id="a" xlink:href="#b"/><use id="b" xlink:href="#a"/>)~"), "a use naming a use" },
        { svg (R"~(<image xlink:href="/etc/hostname" width="10" height="10"/>)~"), "an image element" },
        { svg (repeated ("<g>", 64) + repeated ("</g>", 64)), "nested too deeply" },
        { svg (repeated ("<g/>", 10000)), "too many elements" },
        { svg ("<style>" + repeated (".a{fill:#fff}", 20000) + "</style>" + repeated (R"~(<g><g><rect class="a"/></g></g>)~", 100)), "style sheet too costly" },
        { svg (R"~(<rect fill="url(#g)"/>)~" + repeated ("<g/>", 9000)), "references too costly" },
        { svg (R"~(<rect width="1" width="2"/>)~"), "repeated attribute" },
        { svg (R"~(<rect width=1/>)~"), "malformed tag" },
        { svg ("<rect/>") + "<svg/>", "a second root" },
        { "<html><body/></html>", "not an svg document" },
        { svg ("<g>"), "mismatched end tag" },
        { svg ("<text>&nbsp;</text>"), "unknown reference" },
        { svg ("<?pi?>text"), "unreadable XML" },
        { "<!DOCTYPE svg [<!ENTITY a \"1\">]>" + svg ("<g/>"), "unreadable XML" },
        { svg ("<path d=\"M0 0" + repeated ("h1v1", 300000) + "\"/>"), "too large" },
    };
    // One document here is over a megabyte long, so the failure message shows just the first 300
    // characters.
    for (const auto& c : cases)
        EXPECT_EQ (refusalOf (c.document), c.reason) << c.document.substr (0, 300);
}

// Both directions are checked on files: those in the first folder must pass without a reason, and
// the listed ones must be stopped by the screen and by both readers that take raw bytes.
TEST (SvgScreen, RealArtIsAdmittedAndTheBrokenArtReproducersAreRefusedByBothReaders)
{
    VESPER_REQUIRE_FIXTURE (real, "real/art");
    VESPER_REQUIRE_FIXTURE (broken, "broken/art");
    for (const auto& file : real.findChildFiles (juce::File::findFiles, false, "*.svg"))
    {
        juce::MemoryBlock bytes;
        // An unreadable file ends the test here, since an empty block would otherwise be judged in
        // place of the art.
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (SvgScreen::refusal (static_cast<const char*> (bytes.getData()), bytes.getSize()), "") << file.getFileName();
    }

    // Unlike the first folder, these are picked by name. Only the refusal matters for them, not
    // its wording, which is why admits is asked instead of refusal.
    for (const char* name : { "svg_path_command_without_number.svg", "svg_stroke_huge_coordinates.svg", "svg_nested_100000.svg",
                              "svg_long_path.svg", "svg_entity_expansion_bomb.svg", "svg_doctype_external_entity.svg", "empty.svg" })
    {
        juce::MemoryBlock bytes;
        broken.getChildFile (name).loadFileAsData (bytes);
        EXPECT_FALSE (SvgScreen::admits (static_cast<const char*> (bytes.getData()), bytes.getSize())) << name;
        // Run under AddressSanitizer: neither reader may hand these to the framework.
        EXPECT_TRUE (meridian::face::aboutTheProduct ("VesperAmp", true, bytes).productArt == nullptr) << name;
        // The mask reader takes the bytes by itself, so it has to refuse them without help from
        // the check above.
        EXPECT_EQ (meridian::face::LogoMask::parse (bytes.getData(), bytes.getSize()), nullptr) << name;
    }
}
} // namespace
