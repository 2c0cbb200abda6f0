/*
 * Checks a direct image copy against the framework's own drawing, byte for byte. One test works on
 * single rows, in a plain form and, where the processor has the instructions, a wide one. The
 * other draws whole images through a graphics context, where the blit either goes straight or
 * leaves the drawing to the ordinary way, and tells which by its result. Fixed seeds give the same
 * noise on every run.
 */
#include "dsp/math/CpuFeatures.h"
#include "face/widgets/FrameBlit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
namespace face = meridian::face;

juce::Image noise (juce::Image::PixelFormat format, int w, int h, int seed)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Premultiplied, with runs of clear and opaque pixels, as pictures have.
            const int kind = random.nextInt (4);
            // About a quarter of the pixels are clear and a quarter opaque, the two ends a blend
            // may treat apart; the others take a random alpha.
            const auto a = (juce::uint8) (kind == 0 ? 0 : kind == 1 ? 255 : random.nextInt (256));
            const auto c = [&] { return (juce::uint8) (a == 0 ? 0 : random.nextInt (a + 1)); };
            image.setPixelAt (x, y, juce::Colour::fromRGBA (c(), c(), c(), a));
        }
    return image;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    // Rows are compared one by one since a line may end in padding whose bytes mean nothing. Both
    // images must have the same size and format, as a's width and da's stride serve for both.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

TEST (FrameBlit, BothRowFormsWriteTheFrameworksBlendAndNothingPastTheRow)
{
    std::vector<bool> forms { false };
    if (meridian::dsp::CpuFeatures::hasAvx2Fma())
        forms.push_back (true);
    juce::Random random (7);
    constexpr int guard = 12;
    for (const bool wide : forms)
        for (int width = 0; width <= 45; ++width)
        {
            // The guard after the frame's row catches a write past it; the sources are the row
            // alone, so that the address sanitizer catches a read past them.
            std::vector<juce::PixelARGB> under ((size_t) (width + guard)), source ((size_t) width);
            std::vector<juce::PixelRGB> rgb ((size_t) width);
            for (auto& p : under)
                p.setARGB ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                           (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
            // A colour part may exceed its alpha here: 200 at alpha 10 over 200 sums to 200 + (200
            // × 246 >> 8) = 392, which has to be held at 255 and not carry into its neighbour.
            for (auto& p : source) // not premultiplied as often: the sum saturates
                p.setARGB ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                           (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
            for (auto& p : rgb)
                p.setARGB (255, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));

            auto blended = under, copied = under, expectBlended = under, expectCopied = under;
            for (int i = 0; i < width; ++i)
            {
                expectBlended[(size_t) i].blend (source[(size_t) i]);
                expectCopied[(size_t) i].blend (rgb[(size_t) i]);
            }
            face::detail::blendArgbRow (blended.data(), source.data(), width, wide);
            face::detail::copyRgbRow (copied.data(), rgb.data(), width, wide);
            // The whole vector is compared, guard included: the expected row was changed up to
            // width alone, so a stray write past it shows.
            EXPECT_EQ (std::memcmp (blended.data(), expectBlended.data(), blended.size() * 4), 0) << "blend, width " << width << (wide ? " wide" : "");
            EXPECT_EQ (std::memcmp (copied.data(), expectCopied.data(), copied.size() * 4), 0) << "copy, width " << width << (wide ? " wide" : "");
        }
}

TEST (FrameBlit, WritesWhatTheFrameworkDrawsAndGoesStraightOnlyWhereItWouldCopyUnscaled)
{
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        float scale;         // the context's
        juce::Point<float> at; // the image's place in device pixels
        std::function<void (juce::Graphics&)> clip;
        juce::Graphics::ResamplingQuality quality;
        float opacity;
        bool straight;
    };
    // The holes leave a clip of several rectangles, so a single image row has to be drawn in
    // pieces.
    const auto rectangles = [] (juce::Graphics& g) {
        g.excludeClipRegion ({ 20, 10, 15, 30 });
        g.excludeClipRegion ({ 50, 40, 40, 7 });
    };
    const auto none = [] (juce::Graphics&) {};
    const auto ellipse = [] (juce::Graphics& g) {
        juce::Path p;
        p.addEllipse (5.0f, 5.0f, 90.0f, 60.0f);
        g.reduceClipRegion (p);
    };
    const auto low = juce::Graphics::lowResamplingQuality, high = juce::Graphics::highResamplingQuality;
    const Case cases[] {
        { "RGB under a clip of rectangles", juce::Image::RGB, 1.0f, { 7.0f, 3.0f }, rectangles, low, 1.0f, true },
        { "ARGB under a clip of rectangles", juce::Image::ARGB, 1.0f, { 7.0f, 3.0f }, rectangles, low, 1.0f, true },
        { "RGB at a scale, a third of a pixel off", juce::Image::RGB, 0.6124f, { 7.3f, -2.6f }, none, low, 1.0f, true },
        { "ARGB partly off the frame", juce::Image::ARGB, 1.0f, { -11.0f, 52.0f }, none, low, 1.0f, true },
        { "high quality off whole pixels resamples", juce::Image::RGB, 1.0f, { 7.4f, 3.0f }, none, high, 1.0f, false },
        { "high quality on whole pixels", juce::Image::ARGB, 2.0f, { 8.0f, 4.0f }, none, high, 1.0f, true },
        { "a clip along a path", juce::Image::ARGB, 1.0f, { 7.0f, 3.0f }, ellipse, low, 1.0f, false },
        { "half opacity", juce::Image::ARGB, 1.0f, { 7.0f, 3.0f }, none, low, 0.5f, false },
    };
    // At (-11, 52) on the 100 × 70 frame this 83 × 61 picture loses 11 columns at the left and
    // keeps 18 rows, so source and frame rows start at different places.
    const auto picture = noise (juce::Image::ARGB, 83, 61, 3);
    for (const auto& c : cases)
    {
        const auto image = c.format == juce::Image::RGB ? picture.convertedToFormat (juce::Image::RGB) : picture;
        const auto under = noise (juce::Image::ARGB, 100, 70, 11);
        // createCopy is needed because copying a juce::Image shares its pixels, and both drawings
        // would then land in one frame.
        auto ours = under.createCopy(), theirs = under.createCopy();
        // The context's scale undoes the 1 / scale, leaving a plain shift by at in device pixels.
        // At scale 2 and (8, 4), a pixel x goes to (x + 8) / 2 and then to x + 8.
        const auto placement = juce::AffineTransform::translation (c.at).scaled (1.0f / c.scale);
        bool straight = false;
        for (auto* frame : { &ours, &theirs })
        {
            juce::Graphics g (*frame);
            c.clip (g);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setImageResamplingQuality (c.quality);
            g.setOpacity (c.opacity);
            if (frame == &ours)
                straight = face::blitImage (g, image, placement);
            else
                g.drawImageTransformed (image, placement);
        }
        EXPECT_TRUE (sameBytes (ours, theirs)) << c.name;
        // A false result still means the image was drawn, since the bytes have to agree either
        // way.
        EXPECT_EQ (straight, c.straight) << c.name;
    }
}
