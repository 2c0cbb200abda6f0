/*
 * Checks what the about page is told for an edition, in two layers: aboutConfig gives the names,
 * links, build data and texts, and aboutTheProduct adds the product and a picture made from the
 * bytes it is handed. The picture comes back as a drawing function, so inkOf runs it on a blank
 * image and counts what it painted. Bytes that cannot be drawn must leave that function null.
 */
#include "appkit/credits/BuildStamp.h"
#include "appkit/credits/CreditsTable.h"
#include "face/about/AboutTheProduct.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock pngOfASquare()
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics (image).fillAll (juce::Colour (0xff20c0a0));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock bytesOf (const char* text)
{
    // strlen leaves the closing NUL out and stops at the first one, so a document given here
    // cannot hold a real NUL byte.
    return { text, std::strlen (text) };
}

/** Ink of a picture drawn into a 64-pixel square of a 100-pixel image. */
int inkOf (const quillmark::appkit::AboutConfig::SquareDrawing& draw)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        // The inner scope ends the Graphics before the pixels are counted, so all drawing has
        // reached the image by then.
        juce::Graphics g (image);
        // A 64-pixel square centred on 50 covers 18 to 82, so the strip of rows 0 to 16 checked
        // below lies wholly above it.
        draw (g, 50.0f, 50.0f, 64.0f);
    }
    // Nothing outside the square.
    EXPECT_EQ (meridian::test::inkCount (image, juce::Colours::transparentBlack, 40, { 0, 0, 100, 17 }), 0);
    return meridian::test::inkCount (image);
}
} // namespace

TEST (AboutTheProduct, TheEditionsConfigurationNamesItsLinksBuildAndTexts)
{
    const auto config = meridian::aboutConfig ("VesperAmp", true);
    EXPECT_EQ (config.productName, "VesperAmp");
    EXPECT_EQ (config.byline, "by Tolland Rook");
    EXPECT_EQ (config.productLink, "https://www.tollandrook.com/quillmark/guitar-amps/vesper-amp?utm_source=vesper-amp&utm_medium=app");
    EXPECT_EQ (config.siteLink, "https://www.tollandrook.com?utm_source=vesper-amp&utm_medium=app");
    EXPECT_EQ (config.supportLink, "https://www.tollandrook.com/feed-the-rook?utm_source=vesper-amp&utm_medium=app");
    // The second argument picks the medium in the links: true gives app, false gives plugin.
    EXPECT_TRUE (meridian::aboutConfig ("VesperAmp", false).supportLink.endsWith ("utm_medium=plugin"));
    EXPECT_EQ (config.commit, quillmark::appkit::thisBuild().commit);
    EXPECT_EQ (config.buildTime, quillmark::appkit::thisBuild().buildTime);
    EXPECT_EQ (config.platform, "Linux");
    EXPECT_EQ (config.architecture, "x86_64");
    EXPECT_EQ (config.credits.size(), quillmark::appkit::shippedCredits().size());
    EXPECT_EQ (config.updateSourceText, "Asks GitHub for the latest release. Nothing is sent to us.");
    EXPECT_TRUE (config.updatePrivacyText.startsWith ("The request goes to api.github.com, which sees your IP address"));
    // Our own notice, trimmed, is the small print.
    EXPECT_TRUE (config.notice.contains ("not affiliated"));
    EXPECT_EQ (config.notice, config.notice.trim());
    EXPECT_TRUE (config.makerLogo != nullptr);
    // aboutConfig leaves the product and its picture unset; aboutTheProduct fills them in.
    EXPECT_FALSE (config.product.has_value());
    EXPECT_TRUE (config.productArt == nullptr);

    // An unknown edition keeps the name it was given but gets no product link.
    const auto unknown = meridian::aboutConfig ("Nobody", true);
    EXPECT_EQ (unknown.productLink, "");
    EXPECT_EQ (unknown.productName, "Nobody");
}

TEST (AboutTheProduct, ThePictureComesFromImageOrSvgBytesAndDamagedBytesGiveNone)
{
    const auto withPng = meridian::face::aboutTheProduct ("VesperAmp", true, pngOfASquare());
    ASSERT_TRUE (withPng.product.has_value());
    EXPECT_EQ (withPng.product->displayName(), "Vesper Amp");
    ASSERT_TRUE (withPng.productArt != nullptr);
    // The full square is 64 × 64 = 4096 pixels; 3600 leaves room for soft edges.
    EXPECT_GT (inkOf (withPng.productArt), 60 * 60);

    const auto withSvg = meridian::face::aboutTheProduct (
        "VesperAmp", true,
        bytesOf (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 20"><rect width="10" height="20" fill="#ff8a3d"/></svg>)"));
    ASSERT_TRUE (withSvg.productArt != nullptr);
    // Proportions kept: a 1:2 picture fills half the square's width.
    EXPECT_NEAR (inkOf (withSvg.productArt), 32 * 64, 140);
    // An XML declaration may come first, so SVG cannot be recognised by a leading <svg alone.
    const auto withHeader = meridian::face::aboutTheProduct (
        "VesperAmp", true,
        bytesOf (R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)"));
    EXPECT_TRUE (withHeader.productArt != nullptr);

    // Damaged, empty, hanging or out-of-range documents. The fuzz target found the last one and the
    // overlong NUL (C0 80), which JUCE's strings would copy past their end.
    for (const auto& damaged : { juce::MemoryBlock(), bytesOf ("\x89PNG\r\n\x1a\n broken"), bytesOf ("<svg"),
                                  bytesOf ("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><stop off\xc0\x80set=\"0\"/></svg>"),
                                  bytesOf (R"(<svg xmlns="http://www.w3.org/2000/svg"><?pi?>text<rect width="4" height="4"/></svg>)"),
                                  bytesOf (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 06 0166666666666666666666666666666VesperAmp6666666666666666666666666666666666@6666666666 20"><rect width="55" height="20" fill="#ff8a3d"/><circle cx="5" gy="5" r="3"/></svg>)") })
        EXPECT_TRUE (meridian::face::aboutTheProduct ("VesperAmp", true, damaged).productArt == nullptr);

    EXPECT_GT (inkOf (withPng.makerLogo), 500);
}
