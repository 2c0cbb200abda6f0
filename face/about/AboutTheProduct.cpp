/*
 * Builds the data an about box shows for a product: names, tagged links, build stamp, credits,
 * colours and notice. aboutConfig fills what depends on the product key and build alone;
 * aboutTheProduct calls it and adds the picture and the product row. The picture bytes are tried
 * as an image first and then as an SVG document, which must pass several checks before it is
 * parsed and again before it is accepted.
 */
#include "face/about/AboutTheProduct.h"

#include "appkit/chrome/LogoDrawables.h"
#include "appkit/credits/BuildStamp.h"
#include "appkit/credits/CreditsTable.h"
#include "face/art/ArtFiles.h"
#include "face/art/svg/SvgScreen.h"
#include "resources/NoticeResources.h"
#include "resources/Palette.h"
#include "resources/ProductTable.h"
#include "resources/Utf8.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>

namespace meridian
{
namespace
{
// An unknown product has no row and leaves the source empty, giving
// "utm_source=&utm_medium=plugin" in a plugin. The caller supplies the "?" in front.
juce::String campaign (const ProductInfo* row, bool standalone)
{
    const auto source = row != nullptr ? row->webName() : juce::String();
    return "utm_source=" + source + "&utm_medium=" + (standalone ? "app" : "plugin");
}

bool startsWith (const juce::MemoryBlock& bytes, const char* text, std::size_t offset = 0)
{
    const auto length = std::strlen (text);
    // The size test comes first so that memcmp stays inside the block: looking for "WEBP" at
    // offset 8 needs at least 12 bytes.
    return bytes.getSize() >= offset + length && std::memcmp (static_cast<const char*> (bytes.getData()) + offset, text, length) == 0;
}

// Gives a null pointer for bytes that yield no usable picture. The order of the steps matters:
// UTF-8 is checked before a juce::String is made, and the screen runs before the XML parser.
std::shared_ptr<const juce::Drawable> pictureFrom (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return {};
    // Images go through the art decoder, which refuses damaged files instead of failing in the codec.
    const bool isWebp = startsWith (bytes, "RIFF") && startsWith (bytes, "WEBP", 8);
    // decodeArt picks WebP by file extension but PNG and JPEG by their first bytes, so the made-up
    // name carries the result of the signature test. The plain "picture" sends the bytes through
    // the PNG and JPEG tests.
    const auto image = face::decodeArt (bytes.getData(), bytes.getSize(), isWebp ? "picture.webp" : "picture");
    if (image.isValid())
    {
        auto drawable = std::make_shared<juce::DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }
    const auto* text = static_cast<const char*> (bytes.getData());
    // Strictly: JUCE's own check passes overlong forms (C0 80 for a NUL), which its strings then
    // copy past their end.
    if (! isValidUtf8 (std::string_view (text, bytes.getSize())))
        return {};
    // The screen and the parser are given this same string, so what was admitted is exactly what
    // gets parsed.
    const auto svgText = face::svgDocumentText (juce::String::fromUTF8 (text, (int) bytes.getSize()));
    // The framework's XML and SVG readers hang, recurse, read past the text or overflow on some
    // damaged documents: only what the screen admits reaches them.
    if (! face::SvgScreen::admits (svgText.toRawUTF8(), svgText.getNumBytesAsUTF8()))
        return {};
    const auto document = juce::parseXML (svgText);
    // Well-formed XML with another root element is not a picture.
    if (document == nullptr || ! document->hasTagName ("svg"))
        return {};
    auto svg = juce::Drawable::createFromSVG (*document);
    if (svg == nullptr)
        return {};
    // A document that draws nothing counts as no picture, so the default one shows; one whose
    // extent would take the renderer past its integer range is refused.
    const auto bounds = svg->getDrawableBounds().transformedBy (svg->getTransform());
    // Infinite and NaN values fail here too. A drawing with no content has zero width, below the
    // 0.001 minimum, and is turned down; a position 200000 units off is turned down by the upper
    // limit.
    const auto isSane = [] (float value, float least, float most) { return std::isfinite (value) && value >= least && value <= most; };
    if (! (isSane (bounds.getWidth(), 1.0e-3f, 1.0e5f) && isSane (bounds.getHeight(), 1.0e-3f, 1.0e5f)
           && isSane (bounds.getX(), -1.0e5f, 1.0e5f) && isSane (bounds.getY(), -1.0e5f, 1.0e5f)))
        return {};
    return std::shared_ptr<const juce::Drawable> (std::move (svg));
}
} // namespace

// The key itself serves as the product name, and a key without a table row still gets a full
// configuration, with an empty campaign source in its links.
quillmark::appkit::AboutConfig aboutConfig (const juce::String& productKey, bool standalone)
{
    using quillmark::appkit::AboutConfig;
    const auto* row = findProductInfo (productKey);
    const auto& stamp = quillmark::appkit::thisBuild();
    // Built from pointer and length, so the text needs no terminating zero.
    const juce::String site (makerSite.data(), makerSite.size());

    AboutConfig config;
    config.productName = productKey;
    config.byline = "by Tolland Rook";
    config.productLink = productLink (productKey, standalone);
    config.siteLink = site + "?" + campaign (row, standalone);
    config.commit = stamp.commit;
    config.buildTime = stamp.buildTime;
    config.dirty = stamp.dirty;
    config.platform = "Linux";
    config.architecture = "x86_64";
    config.builder = "Marit Holloway";
    config.distribution = "Freeware";
    config.credits = quillmark::appkit::shippedCredits();
    config.extraName = "core ";
    config.makerLogo = quillmark::appkit::drawingOf (quillmark::appkit::chrome::logoDrawable (juce::Colours::white));
    config.markVendorColour = juce::Colour (0xffac93ff);
    config.markNameColour = juce::Colours::white;
    config.accentColour = facePalette::violet;
    config.linkColour = facePalette::lavender;
    config.highlightColour = facePalette::orange;
    config.textColour = juce::Colour (0xffece9f6);
    config.backgroundColour = juce::Colour (0xff111119);
    config.updateSourceText = AboutConfig::defaultUpdateSourceText();
    config.updatePrivacyText = AboutConfig::defaultPrivacyText();
    // The embedded resource is read by its stated size; trim drops blank lines at either end.
    config.notice = juce::String::fromUTF8 (BinaryData::notice_txt, BinaryData::notice_txtSize).trim();
    config.supportPrompt = "Like the app?";
    config.supportLabel = "Feed the Rook";
    config.supportLink = site + "/feed-the-rook?" + campaign (row, standalone);
    return config;
}

namespace face
{
quillmark::appkit::AboutConfig aboutTheProduct (const juce::String& productKey, bool standalone,
                                                const juce::MemoryBlock& pictureBytes)
{
    auto config = aboutConfig (productKey, standalone);
    // A refused picture arrives here as a null pointer and is passed on as such, without an error.
    config.productArt = quillmark::appkit::drawingOf (pictureFrom (pictureBytes));
    // For an unknown key config.product keeps the value it was constructed with.
    if (const auto* row = findProductInfo (productKey))
        config.product = *row;
    return config;
}
} // namespace face
} // namespace meridian
