/*
 * Checks how font bytes become a typeface: the compiled-in font is shared between calls, bytes
 * that cannot be used give a null typeface, and a null typeface still leads to a font that draws.
 * Byte blocks go through typefaceFromBytes, and drawCaption turns a resulting font into pixels, so
 * a font counts as working only once it leaves ink. The damaged blocks are made in memory from a
 * real font or from noise, while the last test reads shared fixture files and skips itself without
 * them.
 */
#include "face/text/FaceTypeface.h"
#include "face/text/TextDrawing.h"
#include "tests/support/FaceKit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>


namespace
{
using namespace meridian;

juce::Image drawCaption (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    face::drawThickText (g, text, font, { 0.0f, 0.0f, 200.0f, 40.0f }, 0.0f);
    return image;
}

TEST (FaceTypeface, IsBuiltOnceFromTheCompiledInFont)
{
    const auto first = face::faceTypeface();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), face::faceTypeface().get());
    EXPECT_EQ (first->getName(), "League Spartan");
    const auto font = face::faceFont (21.0f);
    // The sized font must hold the shared typeface itself, not a substitute found by name.
    EXPECT_EQ (font.getTypefacePtr().get(), first.get());
    EXPECT_FLOAT_EQ (font.getHeight(), 21.0f);
    EXPECT_FALSE (test::inkColumns (drawCaption (font, "VESPER")).empty());
}

TEST (FaceTypeface, DamagedBytesGiveNoTypefaceAndTheBoldFallbackStillDraws)
{
    const auto real = juce::File (VESPER_SOURCE_DIR "/resources/fonts/LeagueSpartan-Regular.otf");
    juce::MemoryBlock good;
    ASSERT_TRUE (real.loadFileAsData (good));

    std::vector<std::vector<unsigned char>> damaged;
    // An empty vector has size 0 and its data pointer may be null, so this case covers both.
    damaged.push_back ({});
    damaged.push_back ({ 'O', 'T', 'T', 'O' });
    std::vector<unsigned char> noise (4096);
    // The fixed seed gives the same junk bytes on every run.
    std::mt19937 random (7);
    for (auto& byte : noise)
        byte = (unsigned char) random();
    damaged.push_back (noise);
    // The earlier push_back copied the vector, so this edit leaves the pure noise case as it was.
    noise[0] = 0; noise[1] = 1; noise[2] = 0; noise[3] = 0; // a TrueType tag over junk
    damaged.push_back (noise);
    const auto* bytes = static_cast<const unsigned char*> (good.getData());
    // The header takes 12 bytes and each table record 16, so 200 bytes hold 11 whole records and
    // 12 bytes of the next.
    damaged.push_back ({ bytes, bytes + 200 });           // cut inside the table directory
    std::vector<unsigned char> woff (bytes, bytes + good.getSize());
    // Only the four tag bytes change; the rest is still the whole OpenType font.
    std::memcpy (woff.data(), "wOF2", 4);
    damaged.push_back (woff);

    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ (face::typefaceFromBytes (damaged[i].data(), damaged[i].size()), nullptr) << "case " << i;

    // The undamaged bytes do open, so the nulls above come from the damage and not from this font.
    EXPECT_NE (face::typefaceFromBytes (good.getData(), good.getSize()), nullptr);

    const auto fallback = face::fontFrom (nullptr, 20.0f);
    EXPECT_TRUE (fallback.isBold());
    EXPECT_FALSE (test::inkColumns (drawCaption (fallback, "OFF")).empty());
}
} // namespace

#include "tests/support/Fixtures.h"

namespace
{
TEST (FaceTypeface, FixtureFontsOpenOnlyWhenWhole)
{
    const auto broken = vesper::test::fixture ("broken/art");
    const auto real = vesper::test::fixture ("real/art");
    if (broken == juce::File() || real == juce::File())
        GTEST_SKIP() << "shared fixtures absent";

    struct Case { juce::File file; bool opens; };
    const Case cases[] = {
        { broken.getChildFile ("empty.otf"), false },
        { broken.getChildFile ("font_junk_4_bytes.otf"), false },
        { broken.getChildFile ("font_table_directory_cut.otf"), false },
        { broken.getChildFile ("font_table_offsets_past_end.ttf"), false },
        { broken.getChildFile ("font_without_charmap.ttf"), false }, // FreeType opens it; the framework would crash
        { real.getChildFile ("font_OpenSans.woff2"), false },
        { real.getChildFile ("font_SourceSansPro-Regular.otf"), true },
        { real.getChildFile ("font_ArefRuqaa-Regular.ttf"), true },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        c.file.loadFileAsData (bytes);
        EXPECT_EQ (meridian::face::typefaceFromBytes (bytes.getData(), bytes.getSize()) != nullptr, c.opens)
            << c.file.getFileName();
    }

    // May open; whatever it gives must draw without reading outside the bytes (run under ASan).
    juce::MemoryBlock glyf;
    broken.getChildFile ("font_glyf_length_past_end.ttf").loadFileAsData (glyf);
    if (const auto typeface = meridian::face::typefaceFromBytes (glyf.getData(), glyf.getSize()))
        drawCaption (juce::Font (typeface).withHeight (20.0f), "Amp");
}
} // namespace
