#include "face/about/AboutTheProduct.h"

#include "appkit/chrome/LogoDrawables.h"
#include "appkit/credits/BuildStamp.h"
#include "appkit/credits/CreditsTable.h"
#include "resources/NoticeResources.h"
#include "resources/Palette.h"
#include "resources/ProductTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace meridian
{
namespace
{
juce::String campaign (const ProductInfo* row, bool standalone)
{
    const auto source = row != nullptr ? row->webName() : juce::String();
    return "utm_source=" + source + "&utm_medium=" + (standalone ? "app" : "plugin");
}

std::shared_ptr<const juce::Drawable> pictureFrom (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return {};
    const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    if (image.isValid())
    {
        auto drawable = std::make_shared<juce::DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }
    if (auto svg = juce::Drawable::createFromImageData (bytes.getData(), bytes.getSize()))
        return std::shared_ptr<const juce::Drawable> (std::move (svg));
    return {};
}
} // namespace

quillmark::appkit::AboutConfig aboutConfig (const juce::String& productKey, bool standalone)
{
    using quillmark::appkit::AboutConfig;
    const auto* row = findProductInfo (productKey);
    const auto& stamp = quillmark::appkit::thisBuild();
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
    config.productArt = quillmark::appkit::drawingOf (pictureFrom (pictureBytes));
    if (const auto* row = findProductInfo (productKey))
        config.product = *row;
    return config;
}
} // namespace face
} // namespace meridian
