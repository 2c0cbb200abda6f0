#include "vesper/sky/Space.h"

#include "dsp/math/CpuFeatures.h"
#include "face/widgets/FrameBlit.h"
#include "vesper/sky/detail/BackdropRow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <tmmintrin.h>

namespace meridian::vesper
{
namespace
{
constexpr int nebulaWidth = 480, nebulaHeight = 240;
constexpr double shortestFrame = 1.0 / 62.0;
constexpr int stepsPerKey = 8; // steps between the backdrop's exact keys at rest

float smooth (float q)
{
    q = std::clamp (q, 0.0f, 1.0f);
    return q * q * (3.0f - 2.0f * q);
}

/** Five octaves of value noise over a 256-entry lattice, hashed by 32-bit wrap-around. */
class Lattice
{
public:
    explicit Lattice (juce::Random& random)
    {
        for (auto& v : values)
            v = random.nextFloat();
    }

    float fbm (float x, float y) const
    {
        float sum = 0.0f, weight = 0.5f, frequency = 1.0f;
        for (int o = 0; o < 5; ++o)
        {
            sum += weight * value (x * frequency, y * frequency);
            weight *= 0.5f;
            frequency *= 2.03f;
        }
        return sum;
    }

private:
    float at (uint32_t k) const { return values[(k ^ (k >> 13)) & 255u]; }

    float value (float x, float y) const
    {
        const float ix = std::floor (x), iy = std::floor (y);
        const float fx = x - ix, fy = y - iy;
        const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
        const uint32_t k = (uint32_t) (int32_t) ix * 0x165667B1u + (uint32_t) (int32_t) iy * 0x27D4EB2Fu;
        const float a = at (k), b = at (k + 0x165667B1u), c = at (k + 0x27D4EB2Fu), e = at (k + 0x3E2B52E0u);
        return a + (b - a) * sx + (c - a) * sy + (a - b - c + e) * sx * sy;
    }

    std::array<float, 256> values {};
};

juce::Image makeNebula (juce::Random& random)
{
    const Lattice lattice (random);
    const float ox = 50.0f * random.nextFloat();
    const float oy = 50.0f * random.nextFloat();
    const juce::Colour deep (0xff2a1260u), violet (0xff6a2bb8u), pink (0xffb04aa8u), orange (0xffff8a3du);

    juce::Image image (juce::Image::ARGB, nebulaWidth, nebulaHeight, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int i = 0; i < nebulaHeight; ++i)
        for (int j = 0; j < nebulaWidth; ++j)
        {
            const float s = (float) j / (float) nebulaWidth, t = (float) i / (float) nebulaHeight;
            const float x = 3.2f * s + ox, y = 1.6f * t + oy;
            const float wx = lattice.fbm (x, y);
            const float wy = lattice.fbm (x + 5.2f, y + 1.3f);
            const float n = lattice.fbm (x + 3.5f * wx, y + 3.5f * wy);
            const float r = std::hypot ((s - 0.5f) * 2.0f, (t - 0.5f) * 2.0f);
            const float alpha = (1.0f - smooth ((r - 0.55f) / 0.45f)) * smooth ((n - 0.42f) / 0.36f);
            auto colour = deep.interpolatedWith (violet, smooth ((n - 0.45f) * 4.0f))
                              .interpolatedWith (pink, smooth ((n - 0.68f) / 0.22f))
                              .interpolatedWith (orange, 0.7f * smooth ((lattice.fbm (2.0f * x + 9.0f, 2.0f * y) - 0.8f) / 0.15f));
            pixels.setPixelColour (j, i, colour.withAlpha (0.85f * alpha));
        }
    return image;
}

/** The nebula's premultiplied texels as floats 0..1 (blue, green, red, alpha: the order of an RGB
    pixel's bytes), for sampling while painting. */
std::vector<float> texelsOf (const juce::Image& image)
{
    std::vector<float> texels ((size_t) (image.getWidth() * image.getHeight() * 4));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    size_t k = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            texels[k++] = p->getBlue() / 255.0f;
            texels[k++] = p->getGreen() / 255.0f;
            texels[k++] = p->getRed() / 255.0f;
            texels[k++] = p->getAlpha() / 255.0f;
        }
    return texels;
}

/** For each texel, whether it and its neighbours to the right, below and diagonally are all
    clear: a sample between them adds nothing. The last row and column are marked clear, as no
    sample starts there. */
std::vector<uint8_t> clearCellsOf (const std::vector<float>& texels)
{
    const int iw = nebulaWidth, ih = nebulaHeight;
    std::vector<uint8_t> clear ((size_t) (iw * ih), 1);
    const auto alpha = [&] (int x, int y) { return texels[((size_t) y * iw + (size_t) x) * 4 + 3]; };
    for (int y = 0; y + 1 < ih; ++y)
        for (int x = 0; x + 1 < iw; ++x)
            clear[(size_t) y * iw + (size_t) x] = alpha (x, y) + alpha (x + 1, y) + alpha (x, y + 1) + alpha (x + 1, y + 1) == 0.0f;
    return clear;
}

/** The columns [first, last] of a row where start + x * step stays inside [0, limit]. */
void clipSpan (double start, double stepPerPixel, double limit, int& first, int& last)
{
    if (std::abs (stepPerPixel) < 1e-12)
    {
        if (start < 0.0 || start > limit)
            last = first - 1;
        return;
    }
    double a = (0.0 - start) / stepPerPixel, b = (limit - start) / stepPerPixel;
    if (a > b)
        std::swap (a, b);
    first = std::max (first, (int) std::ceil (a));
    last = std::min (last, (int) std::floor (b));
}

// A 4 x 4 ordered dither keeps the near-black gradients from banding.
constexpr float ditherRows[4][4] = { { 0.03125f, 0.53125f, 0.15625f, 0.65625f },
                                     { 0.78125f, 0.28125f, 0.90625f, 0.40625f },
                                     { 0.21875f, 0.71875f, 0.09375f, 0.59375f },
                                     { 0.96875f, 0.46875f, 0.84375f, 0.34375f } };

juce::Colour colourAt (juce::Colour from, juce::Colour to, float t) { return from.interpolatedWith (to, t); }

/** Adds a nebula over one row of the half-resolution grid at device height deviceY: its texels
    sampled bilinearly through m (device position to texel position), at the opacity. */
void addNebulaRow (float* row, int cw, float deviceY, const juce::AffineTransform& m, float opacity,
                   const float* texels, const uint8_t* clear)
{
    const int iw = nebulaWidth, ih = nebulaHeight;
    const double u = m.mat01 * deviceY + m.mat02 - 0.5, v = m.mat11 * deviceY + m.mat12 - 0.5;
    const double du = 2.0 * m.mat00, dv = 2.0 * m.mat10;
    int first = 0, last = cw - 1;
    clipSpan (u, du, iw - 1.001, first, last);
    clipSpan (v, dv, ih - 1.001, first, last);
    const auto one = _mm_set1_ps (1.0f), level = _mm_set1_ps (opacity);
    for (int k = first; k <= last; ++k)
    {
        const float fu = (float) (u + du * k), fv = (float) (v + dv * k);
        const int iu = (int) fu, iv = (int) fv;
        const float au = fu - (float) iu, av = fv - (float) iv;
        const size_t cell = (size_t) iv * iw + (size_t) iu;
        if (clear[cell] != 0)
            continue; // premultiplied and clear: nothing to add
        const float* t00 = texels + cell * 4;
        const float* t10 = t00 + 4;
        const float* t01 = t00 + (size_t) iw * 4;
        const float* t11 = t01 + 4;
        const auto a00 = _mm_loadu_ps (t00), a10 = _mm_loadu_ps (t10), a01 = _mm_loadu_ps (t01), a11 = _mm_loadu_ps (t11);
        const auto across = _mm_set1_ps (au), down = _mm_set1_ps (av);
        const auto top = _mm_add_ps (a00, _mm_mul_ps (_mm_sub_ps (a10, a00), across));
        const auto bottom = _mm_add_ps (a01, _mm_mul_ps (_mm_sub_ps (a11, a01), across));
        const auto texel = _mm_mul_ps (_mm_add_ps (top, _mm_mul_ps (_mm_sub_ps (bottom, top), down)), level);
        const auto keep = _mm_sub_ps (one, _mm_shuffle_ps (texel, texel, _MM_SHUFFLE (3, 3, 3, 3)));
        float* out = row + k * 4;
        _mm_storeu_ps (out, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (out), keep), texel));
    }
}

/** Spreads the half-resolution grid over the target's device rows, two grid rows (from
    `gridRow (i, row)`) held in `rows` at a time. */
template <typename GridRow>
void spreadGrid (juce::Image& target, std::vector<float>& rows, size_t rowFloats, GridRow&& gridRow)
{
    rows.resize (2 * rowFloats);
    float* upper = rows.data();
    float* lower = upper + rowFloats;
    int upperRow = -2; // the grid row in `upper`; `lower` holds the next

    juce::Image::BitmapData pixels (target, juce::Image::BitmapData::writeOnly);
    const bool wide = dsp::CpuFeatures::hasAvx2Fma();
    for (int y = 0; y < target.getHeight(); ++y)
    {
        const int i0 = y / 2;
        if (i0 != upperRow)
        {
            if (i0 == upperRow + 1)
                std::swap (upper, lower);
            else
                gridRow (i0, upper);
            gridRow (i0 + 1, lower);
            upperRow = i0;
        }
        detail::BackdropRow row;
        row.upper = upper;
        row.lower = lower;
        row.down = (y & 1) != 0 ? 0.75f : 0.25f;
        row.dither = ditherRows[(size_t) (y & 3)];
        row.line = pixels.getLinePointer (y);
        row.width = target.getWidth();
        row.pixelStride = pixels.pixelStride;
        row.spread (wide);
    }
}
} // namespace

Space::Space()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    // The first stars lie anywhere in depth; a reborn one starts at the far end.
    for (auto& star : stars)
    {
        star.x = (2.0f * random.nextFloat() - 1.0f) * 1.6f;
        star.y = (2.0f * random.nextFloat() - 1.0f) * 0.45f;
        star.z = 0.95f * random.nextFloat() + 0.05f;
        star.w = random.nextFloat();
    }
    for (size_t k = 0; k < nebulae.size(); ++k)
    {
        nebulae[k] = makeNebula (random);
        texels[k] = texelsOf (nebulae[k]);
        clearCells[k] = clearCellsOf (texels[k]);
    }
    cloud[0].layer = 0;
    cloud[0].progress = 0.0f;
    cloud[1].layer = 1;
    cloud[1].progress = 0.5f;
    newCloudPlace (cloud[0]);
    newCloudPlace (cloud[1]);
}

void Space::parentHierarchyChanged()
{
    // Attached once the sky is on screen: an attachment reaches for the window system even when
    // it goes, which a Space painted off screen (the art generator's) must not.
    if (vblankAttachment == nullptr && getPeer() != nullptr)
        vblankAttachment = std::make_unique<juce::VBlankAttachment> (this, [this] { vblank(); });
}

Space::~Space() = default;

void Space::newStar (Star& star)
{
    star.x = (2.0f * random.nextFloat() - 1.0f) * 1.6f;
    star.y = (2.0f * random.nextFloat() - 1.0f) * 0.45f;
    star.z = 1.0f;
    star.w = random.nextFloat();
}

void Space::newCloudPlace (Cloud& c)
{
    c.angle = juce::MathConstants<float>::twoPi * random.nextFloat();
    c.offsetX = random.nextFloat() - 0.5f;
    c.offsetY = (random.nextFloat() - 0.5f) * 0.4f;
}

void Space::vblank() { vblankAt (juce::Time::getMillisecondCounterHiRes() / 1000.0); }

void Space::vblankAt (double now)
{
    if (! isVisible())
        return;
    if (now - lastFrame < shortestFrame)
        return;
    lastFrame = now;
    const float v = lastStep < 0.0 ? 0.0f : flight::clampStep (now - lastStep);
    lastStep = now;
    step (v);
}

void Space::step (float v)
{
    v = flight::clampStep (v);
    ++stepCount;
    flight::stepCpuFlight (flight, travel, steer, v);
    const float speed = flight.speed, slide = flight.slide;
    for (auto& star : stars)
    {
        star.z -= speed * v;
        star.x -= slide * v;
        if (star.x < -1.6f)
            star.x += 3.2f;
        else if (star.x > 1.6f)
            star.x -= 3.2f;
        if (star.z <= 0.03f)
            newStar (star);
    }
    for (auto& c : cloud)
    {
        c.progress += v * (0.3f * speed + 0.025f);
        c.drift -= (3.2f * c.progress * c.progress + 0.7f) * 0.8f * slide * v;
        if (c.progress >= 1.0f)
        {
            c.progress -= 1.0f;
            c.drift = 0.0f;
            c.layer = (c.layer + 2) % 3;
            newCloudPlace (c);
        }
    }
    repaint();
}

Space::View Space::view() const
{
    View v;
    v.area = (windshield.getWidth() > 0 && windshield.getHeight() > 0 ? windshield : getLocalBounds()).toFloat();
    v.vanishing = v.area.getCentre() + juce::Point<float> (0.75f * flight.steering.steer2 * v.area.getHeight(), 0.0f);
    v.bank = juce::AffineTransform::rotation (-flight::fullRoll * flight.steering.steer3, v.vanishing.x, v.vanishing.y);
    v.warp = flight::warpOf (flight.speed);
    return v;
}

Space::Mark Space::markOf (const Star& star, const View& v) const
{
    Mark mark;
    const float near = 1.0f - star.z;
    mark.alpha = smooth (near / 0.12f) * std::min (1.35f * near, 1.0f);
    if (mark.alpha < 1.0f / 255.0f)
        return mark;
    const float half = v.area.getWidth() / 2.0f;
    const float speed = flight.speed, slide = flight.slide;
    const float span = 0.03f + 0.1f * std::clamp (speed / 1.6f, 0.0f, 1.0f);
    mark.head = { star.x / star.z * half + v.vanishing.x, star.y / star.z * half + v.vanishing.y };
    const auto head = mark.head.transformedBy (v.bank);
    if (! getLocalBounds().toFloat().expanded (4.0f).contains (head))
        return mark;
    mark.tail = { (star.x + slide * span) / (star.z + speed * span) * half + v.vanishing.x,
                  star.y / (star.z + speed * span) * half + v.vanishing.y };
    mark.size = 2.6f * near * near + 0.5f;
    // The dot's radius reaches past the streak's half width; one more unit for the soft edge.
    mark.box = juce::Rectangle<float> (head, mark.tail.transformedBy (v.bank)).expanded (0.5f * mark.size + 1.0f);
    return mark;
}

Space::Layer Space::layerOf (const Cloud& c, const View& v, float scale) const
{
    Layer layer;
    const auto& image = nebulae[(size_t) c.layer];
    if (! image.isValid())
        return layer;
    layer.nebula = c.layer;
    layer.opacity = 0.8f * std::sin (juce::MathConstants<float>::pi * c.progress);
    const float zoom = 3.2f * c.progress * c.progress + 0.7f;
    const float s = v.area.getWidth() / (float) image.getWidth() * zoom;
    const juce::Point<float> centre (v.vanishing.x + c.drift * v.area.getWidth() / 2.0f + c.offsetX * v.area.getWidth() * 0.35f * c.progress,
                                     v.vanishing.y + c.offsetY * v.area.getWidth() * 0.35f * c.progress);
    layer.back = juce::AffineTransform::translation (-image.getWidth() / 2.0f, -image.getHeight() / 2.0f)
                     .rotated (0.15f * c.angle)
                     .scaled (s)
                     .translated (centre)
                     .followedBy (v.bank)
                     .scaled (scale)
                     .inverted();
    return layer;
}

void Space::paint (juce::Graphics& g)
{
    const auto v = view();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // One device pixel more each way: the blit lands on whole pixels, up to half a pixel off.
    const int pw = (int) std::ceil ((float) getWidth() * scale) + 1, ph = (int) std::ceil ((float) getHeight() * scale) + 1;
    if (getWidth() < 1 || getHeight() < 1 || ! (scale > 0.0f))
        return;
    if (backdrop.getWidth() != pw || backdrop.getHeight() != ph)
    {
        backdrop = juce::Image (juce::Image::RGB, pw, ph, false);
        backdropSteps = -1;
    }

    // Ground, nebulae and warp glow go into one opaque image at device pixels, made again only
    // once the flight moved (other repaints over the glass reuse it) and copied unscaled.
    if (backdropSteps != stepCount || backdropScale != scale || backdropArea != v.area)
    {
        paintBackdrop (backdrop, scale, v);
        backdropSteps = stepCount;
        backdropScale = scale;
        backdropArea = v.area;
    }
    const auto toUser = juce::AffineTransform::scale (1.0f / scale);
    // A rim of at least a device pixel and a half, in whole units.
    const auto inside = getLocalBounds().reduced (std::max (1, (int) std::ceil (1.5f / scale)));
    {
        // The rim as the glass has always shown it: the backdrop filtered onto its fractional
        // place, its edge pixels part covered.
        juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (inside);
        g.drawImageTransformed (backdrop.getClippedImage ({ juce::roundToInt ((float) getWidth() * scale),
                                                            juce::roundToInt ((float) getHeight() * scale) }),
                                toUser);
    }
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (inside);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        face::blitImage (g, backdrop, toUser);
    }
    paintStars (g, v);
}

Space::Sampling Space::samplingAt (float ahead, const View& view, float scale) const
{
    Sampling sampling;
    for (auto c : cloud)
    {
        c.progress += ahead;
        const auto layer = layerOf (c, view, scale);
        if (layer.nebula >= 0 && layer.opacity > 0.002f)
            sampling.layers[(size_t) sampling.count++] = layer;
    }
    return sampling;
}

void Space::makeGridRow (int i, float* row, const Sampling& sampling, int cw)
{
    ++rowsMade;
    const size_t rowFloats = gridRowFloats (cw);
    std::memcpy (row, ground.data() + (size_t) i * rowFloats, rowFloats * sizeof (float));
    for (int l = 0; l < sampling.count; ++l)
    {
        const auto& layer = sampling.layers[(size_t) l];
        const auto n = (size_t) layer.nebula;
        addNebulaRow (row, cw, 2.0f * (float) i, layer.back, layer.opacity, texels[n].data(), clearCells[n].data());
    }
}

bool Space::keepOrRemakeKeys (int cw, int ch, float scale, const View& view)
{
    const auto area = view.area;
    const std::array<float, 21> still { (float) cw, (float) ch, scale, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        view.vanishing.x, view.vanishing.y, flight.steering.steer3, view.warp,
                                        (float) cloud[0].layer, cloud[0].angle, cloud[0].drift, cloud[0].offsetX, cloud[0].offsetY,
                                        (float) cloud[1].layer, cloud[1].angle, cloud[1].drift, cloud[1].offsetX, cloud[1].offsetY };
    // A change below what a device pixel or a level shows (the lags' last decay) keeps the keys.
    constexpr std::array<float, 21> unseen { 0.0f, 0.0f, 0.0f, 1e-3f, 1e-3f, 1e-3f, 1e-3f, 1e-3f, 1e-3f, 1e-5f, 1e-4f,
                                             0.0f, 1e-6f, 1e-6f, 1e-6f, 1e-6f, 0.0f, 1e-6f, 1e-6f, 1e-6f, 1e-6f };
    bool settled = true;
    for (size_t k = 0; k < still.size(); ++k)
        settled = settled && std::abs (still[k] - keysMadeFor[k]) <= unseen[k];
    if (! settled)
    {
        keysMadeFor = still;
        keys.reset (ch, gridRowFloats (cw));
    }
    return settled;
}

void Space::paintBackdrop (juce::Image& target, float scale, const View& view)
{
    // Everything here is smooth: work it out on a grid of half the resolution (sample k at
    // device position 2k), then spread it over the device pixels bilinearly. A sample is four
    // floats: blue, green, red (an RGB pixel's byte order) and a spare lane. The grid is made a
    // row at a time, just before the device rows that need it, so it never leaves the cache.
    const int cw = target.getWidth() / 2 + 2, ch = target.getHeight() / 2 + 2;
    paintGround (cw, ch, scale, view.area, view.vanishing, view.warp);

    // While only the clouds' progress moves (no steering, no change of the warp), the grid is
    // blended from exact keys a few steps apart instead of made afresh at every step.
    const bool settled = keepOrRemakeKeys (cw, ch, scale, view);
    const float now = cloud[0].progress;
    const float last = now + std::min (1.0f - cloud[0].progress, 1.0f - cloud[1].progress);
    const float span = (float) stepsPerKey * (0.3f * flight.speed + 0.025f) * (float) shortestFrame;
    float keyMoment = -1.0f;
    Sampling keySampling;
    const bool keyed = settled && keys.serve (now, span, last, stepsPerKey, [&] (int i, float t, float* row)
    {
        if (t != keyMoment)
        {
            keyMoment = t;
            keySampling = samplingAt (t - now, view, scale);
        }
        makeGridRow (i, row, keySampling, cw);
    });
    const auto present = keyed ? Sampling {} : samplingAt (0.0f, view, scale);
    spreadGrid (target, rows, gridRowFloats (cw), [&] (int i, float* row)
    {
        if (keyed)
            keys.row (i, row);
        else
            makeGridRow (i, row, present, cw);
    });
}

void Space::paintGround (int cw, int ch, float scale, juce::Rectangle<float> area, juce::Point<float> vanishing, float warp)
{
    // The ground moves only with the vanishing point and the warp: kept until either does.
    const std::array<float, 8> key { (float) cw, (float) ch, scale, vanishing.x, vanishing.y, warp, area.getWidth(), area.getHeight() };
    if (key == groundKey && ground.size() == gridRowFloats (cw) * (size_t) ch)
        return;
    groundKey = key;

    const juce::Colour inner (0xff070616u), outer (0xff010104u), glow (0xffcfc4ffu);
    const float groundReach = std::hypot (area.getWidth() / 2.0f, area.getHeight() / 2.0f);
    const float glowReach = 1.4f * area.getHeight();

    // The ground's gradient (and the warp glow) by distance from the vanishing point, as a table.
    constexpr int steps = 4096;
    const float reach = std::max (groundReach, glowReach);
    std::array<std::array<float, 3>, steps + 1> shade {};
    for (int k = 0; k <= steps; ++k)
    {
        const float d = reach * (float) k / steps;
        auto colour = colourAt (inner, outer, std::min (d / groundReach, 1.0f));
        float r = colour.getFloatRed(), gr = colour.getFloatGreen(), b = colour.getFloatBlue();
        if (warp > 0.0f)
        {
            const float a = 0.35f * warp * std::max (0.0f, 1.0f - d / glowReach);
            r = r * (1.0f - a) + glow.getFloatRed() * a;
            gr = gr * (1.0f - a) + glow.getFloatGreen() * a;
            b = b * (1.0f - a) + glow.getFloatBlue() * a;
        }
        shade[(size_t) k] = { r, gr, b };
    }

    ground.resize (gridRowFloats (cw) * (size_t) ch);
    for (int i = 0; i < ch; ++i)
    {
        const float deviceY = 2.0f * (float) i;
        const float dy = deviceY / scale - vanishing.y;
        float* row = ground.data() + (size_t) i * gridRowFloats (cw);
        for (int k = 0; k < cw; ++k)
        {
            const float dx = 2.0f * (float) k / scale - vanishing.x;
            const float d = std::min (std::sqrt (dx * dx + dy * dy) / reach, 1.0f);
            const auto& colour = shade[(size_t) (d * steps)];
            row[k * 4] = colour[2];
            row[k * 4 + 1] = colour[1];
            row[k * 4 + 2] = colour[0];
            row[k * 4 + 3] = 0.0f;
        }
    }
}

void Space::paintStars (juce::Graphics& g, const View& v)
{
    const float warp = v.warp;
    const juce::Colour violet (0xffb79cffu), peach (0xffffc89au), white (0xffe8ecffu), warpWhite (0xffd6e2ffu);

    for (const auto& star : stars)
    {
        const auto mark = markOf (star, v);
        const auto box = mark.box.getSmallestIntegerContainer();
        if (box.isEmpty() || ! g.clipRegionIntersects (box))
            continue;
        const auto tint = star.w < 0.12f ? violet : (star.w < 0.18f ? peach : white);
        const auto colour = colourAt (tint, warpWhite, 0.6f * warp);
        // Clipped to its own box, each star's edge tables cover only its rows.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (box);
        g.addTransform (v.bank);
        // The shapes the framework's drawLine and fillEllipse make, in one path kept for them all.
        g.setColour (colour.withAlpha ((0.35f + 0.5f * warp) * mark.alpha));
        starShape.clear();
        starShape.addLineSegment ({ mark.tail, mark.head }, 0.8f * mark.size);
        g.fillPath (starShape);
        g.setColour (colour.withAlpha (mark.alpha));
        starShape.clear();
        starShape.addEllipse (mark.head.x - mark.size / 2.0f, mark.head.y - mark.size / 2.0f, mark.size, mark.size);
        g.fillPath (starShape);
    }
}
} // namespace meridian::vesper
