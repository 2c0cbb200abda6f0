/*
 * Writes an image's rows straight into the software renderer's frame when its placement comes down
 * to a whole-pixel shift, and leaves other cases to JUCE. blitIntoFrame() settles its conditions
 * before touching a pixel, so a refusal leaves the frame ready for the ordinary drawing call. Rows
 * are cut to each clip rectangle; an AVX2 loop can take the bulk of a row, and JUCE's pixel blend
 * finishes it.
 */
#include "face/widgets/FrameBlit.h"

#include "dsp/math/CpuFeatures.h"
#include "face/widgets/DeviceTransform.h"

#include <cstdint>
#include <optional>

#include <immintrin.h>

namespace meridian::face
{
namespace detail
{
namespace
{
// Returns how many pixels were written, a multiple of 8. The target attribute emits AVX2 whatever
// the processor, so the caller must have checked for it.
__attribute__ ((target ("avx2"))) int copyRgbWide (juce::PixelARGB* dest, const juce::PixelRGB* src, int width) noexcept
{
    const auto* s = reinterpret_cast<const uint8_t*> (src);
    // The shuffle works within each 128-bit half, so each half holds its own four RGB pixels; that
    // is why the second load starts 12 bytes on. Each -1 leaves a zero byte, which opaque then
    // fills with 255.
    const __m256i spread = _mm256_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                             0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32 (static_cast<int> (0xff000000u));
    int i = 0;
    // The upper half reads 16 bytes from pixel i + 4: it stays inside the row while i + 10 <= width.
    for (; i + 10 <= width; i += 8)
    {
        const __m128i lower = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + 3 * i));
        const __m128i upper = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + 3 * i + 12));
        const __m256i both = _mm256_inserti128_si256 (_mm256_castsi128_si256 (lower), upper, 1);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + i),
                             _mm256_or_si256 (_mm256_shuffle_epi8 (both, spread), opaque));
    }
    // For width 17 one pass runs, as 8 + 10 exceeds 17, and nine pixels are left to the caller.
    return i;
}

// The framework's blend, per component: min (255, s + (d (256 - source alpha) >> 8)).
__attribute__ ((target ("avx2"))) int blendArgbWide (juce::PixelARGB* dest, const juce::PixelARGB* src, int width) noexcept
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32 (256);
    int i = 0;
    for (; i + 8 <= width; i += 8)
    {
        const __m256i s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + i));
        const __m256i d = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dest + i));
        const __m256i keep = _mm256_sub_epi32 (full, _mm256_srli_epi32 (s, 24));
        // Copies the factor into both 16-bit halves; the unpacking below doubles that again,
        // giving one factor for each of a pixel's four components.
        const __m256i keepPairs = _mm256_or_si256 (keep, _mm256_slli_epi32 (keep, 16));
        // The largest product, 255 * 256 = 65280, fits 16 unsigned bits, so the low half loses
        // nothing. A component of 200 under source alpha 128 keeps 200 * 128 >> 8 = 100; under
        // alpha 0 it is unchanged.
        const __m256i low = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero),
                                                                   _mm256_unpacklo_epi32 (keepPairs, keepPairs)), 8);
        const __m256i high = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero),
                                                                    _mm256_unpackhi_epi32 (keepPairs, keepPairs)), 8);
        // Unpacking and packing both work within 128-bit halves, so the pixels return to their
        // order; the saturating add supplies the limit of 255.
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + i), _mm256_adds_epu8 (s, _mm256_packus_epi16 (low, high)));
    }
    return i;
}
} // namespace

// The wide forms do the bulk and say where they stopped; the framework's own pixel blend does the rest.
void copyRgbRow (juce::PixelARGB* dest, const juce::PixelRGB* src, int width, bool wide) noexcept
{
    for (int i = wide ? copyRgbWide (dest, src, width) : 0; i < width; ++i)
        dest[i].blend (src[i]);
}

void blendArgbRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int width, bool wide) noexcept
{
    for (int i = wide ? blendArgbWide (dest, src, width) : 0; i < width; ++i)
        dest[i].blend (src[i]);
}
} // namespace detail

namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

/** Where the renderer would copy `image` unscaled: its top left in frame pixels. */
std::optional<juce::Point<int>> unscaledPlace (const SavedState& state, const juce::AffineTransform& placement)
{
    const auto t = state.transform.getTransformWith (placement);
    if (! SavedState::isOnlyTranslationAllowingError (t, 0.002f)) // the renderer's own test and tolerance
        return std::nullopt;
    // In 1/256 pixel, as the renderer rounds; off whole pixels only low quality still copies.
    const int x = (int) (t.getTranslationX() * 256.0f), y = (int) (t.getTranslationY() * 256.0f);
    // The mask 224 tests the top three fraction bits, so only offsets under 1/8 pixel past a whole
    // one pass: 10.04 gives 2570, fraction 10, and is placed at 10, while 10.5 gives fraction 128
    // and is refused.
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((x | y) & 224) != 0)
        return std::nullopt;
    return juce::Point<int> ((x + 128) >> 8, (y + 128) >> 8);
}

bool blitIntoFrame (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    auto* state = softwareStateOf (g);
    const auto format = image.getFormat();
    if (state == nullptr || ! image.isValid() || (format != juce::Image::RGB && format != juce::Image::ARGB)
        || ! state->image.isValid() || state->image.getFormat() != juce::Image::ARGB)
        return false;
    if (state->clip == nullptr)
        return true; // nothing shows
    const auto* rectangles = dynamic_cast<const RectangleClip*> (state->clip.get());
    // Other clip kinds can cover pixels partly, and a fill alpha below 255 means reduced opacity;
    // the row writers handle neither.
    if (rectangles == nullptr || state->fillType.colour.getAlpha() != 255)
        return false;
    const auto place = unscaledPlace (*state, placement);
    if (! place)
        return false;

    const auto area = juce::Rectangle<int> (place->x, place->y, image.getWidth(), image.getHeight())
                          .getIntersection (state->image.getBounds());
    if (area.isEmpty())
        return true;
    // Both views start at the visible part, so one pair of coordinates serves source and frame. An
    // image placed at x = -5 is read from its column 5.
    const juce::Image::BitmapData source (image, area.getX() - place->x, area.getY() - place->y, area.getWidth(), area.getHeight());
    const juce::Image::BitmapData frame (state->image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                         juce::Image::BitmapData::readWrite);
    // The rows are treated as packed pixel arrays, which holds only for these strides.
    if (frame.pixelStride != 4 || source.pixelStride != (format == juce::Image::RGB ? 3 : 4))
        return false;
    const bool wide = dsp::CpuFeatures::hasAvx2Fma();
    for (const auto& r : rectangles->clip)
    {
        // The clip is in frame pixels, so the shared origin is subtracted. A rectangle that misses
        // the area has no height and writes no rows.
        const auto part = r.getIntersection (area) - area.getPosition();
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* to = reinterpret_cast<juce::PixelARGB*> (frame.getPixelPointer (part.getX(), y));
            const auto* from = source.getPixelPointer (part.getX(), y);
            if (format == juce::Image::RGB)
                detail::copyRgbRow (to, reinterpret_cast<const juce::PixelRGB*> (from), part.getWidth(), wide);
            else
                detail::blendArgbRow (to, reinterpret_cast<const juce::PixelARGB*> (from), part.getWidth(), wide);
        }
    }
    return true;
}
} // namespace

bool blitImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    // True also covers a draw with nothing visible, where no pixels change.
    if (blitIntoFrame (g, image, placement))
        return true;
    g.drawImageTransformed (image, placement);
    return false;
}
} // namespace meridian::face
