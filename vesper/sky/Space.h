#pragma once

#include "vesper/sky/FlightMaths.h"
#include "vesper/sky/GridKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace meridian::vesper
{
/** The CPU sky: 700 stars in perspective and two drifting nebulae, flown by the channel lever
    and banked by steering. Steps at the display's vertical blank (at most 62 a second, only
    while visible); its three nebula images are made once, from its own seeded generator, so
    every Space draws the same sky. Message thread only; opaque; takes no clicks. */
class Space : public juce::Component
{
public:
    Space();
    ~Space() override;

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    /** The vertical-blank step at the high-resolution clock's time. */
    void vblank();
    /** The same at a given time in seconds (the clock is the caller's). */
    void vblankAt (double nowSeconds);
    /** Moves the flight by v seconds (clamped to 0..0.05) and repaints. */
    void step (float v);

    // Written by the editor (message thread).
    float travel = 0.0f;
    float steer = 0.0f;
    juce::Rectangle<int> windshield;

    struct Star
    {
        float x, y, z, w;
    };
    struct Cloud
    {
        int layer = 0;
        float progress = 0.0f, angle = 0.0f, drift = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    };

    const flight::CpuFlight& flightState() const noexcept { return flight; }
    const std::array<Star, 700>& starField() const noexcept { return stars; }
    const std::array<Cloud, 2>& clouds() const noexcept { return cloud; }
    const juce::Image& nebula (int index) const { return nebulae[(size_t) index]; }
    /** Rows of the backdrop's half-resolution grid made so far, by sampling the nebulae. */
    int64_t gridRowsMade() const noexcept { return rowsMade; }

private:
    /** Where the sky is drawn: the area, its vanishing point, the bank about it, the warp. */
    struct View
    {
        juce::Rectangle<float> area;
        juce::Point<float> vanishing;
        juce::AffineTransform bank;
        float warp = 0.0f;
    };
    /** A star as drawn: streak from tail to head, a dot of the size at head (before the bank),
        and the box both cover after it (empty when the star is not drawn). */
    struct Mark
    {
        juce::Point<float> head, tail;
        float size = 0.0f, alpha = 0.0f;
        juce::Rectangle<float> box;
    };
    /** A cloud as the backdrop shows it: its nebula, device position to texel, opacity. */
    struct Layer
    {
        int nebula = -1;
        juce::AffineTransform back;
        float opacity = 0.0f;
    };

    /** The clouds the backdrop samples: the visible ones' layers. */
    struct Sampling
    {
        std::array<Layer, 2> layers {};
        int count = 0;
    };

    View view() const;
    Mark markOf (const Star& star, const View& v) const;
    /** Cloud c through the view, at scale device pixels a unit (visible or not). */
    Layer layerOf (const Cloud& c, const View& v, float scale) const;
    void newStar (Star& star);
    void newCloudPlace (Cloud& c);
    void paintBackdrop (juce::Image& target, float scale, const View& view);
    /** The clouds as they are with `ahead` more progress each (the flight moved on, nothing else). */
    Sampling samplingAt (float ahead, const View& view, float scale) const;
    /** Row i of the half-resolution grid, cw samples wide: the ground and the sampled clouds. */
    void makeGridRow (int i, float* row, const Sampling& sampling, int cw);
    /** Keeps the grid's keys if they hold for this view (nothing but the clouds' progress moved)
        and returns true; otherwise forgets them, sets them up for this view and returns false. */
    bool keepOrRemakeKeys (int cw, int ch, float scale, const View& view);
    /** Floats in a grid row cw samples wide (four a sample). */
    static constexpr size_t gridRowFloats (int cw) { return (size_t) cw * 4; }
    /** The ground's gradient and warp glow on the backdrop's coarse grid, into `ground`. */
    void paintGround (int cw, int ch, float scale, juce::Rectangle<float> area, juce::Point<float> vanishing, float warp);
    void paintStars (juce::Graphics& g, const View& v);

    std::array<Star, 700> stars {};
    juce::Random random { 3239 };
    flight::CpuFlight flight;
    double lastStep = -1.0, lastFrame = 0.0;
    std::array<juce::Image, 3> nebulae;
    std::array<std::vector<float>, 3> texels; // the nebulae's premultiplied texels, BGRA 0..1
    std::array<std::vector<uint8_t>, 3> clearCells; // where a sample between four texels adds nothing
    std::array<Cloud, 2> cloud;
    juce::Image backdrop;
    int stepCount = 0, backdropSteps = -1; // flight steps taken, and at which the backdrop was made
    float backdropScale = 0.0f;
    juce::Rectangle<float> backdropArea;
    std::vector<float> rows;                   // two rows of the backdrop at half resolution, BGR and a spare, 0..1
    std::vector<float> ground;                 // the whole half-resolution grid without the nebulae
    std::array<float, 8> groundKey {};         // what the ground was worked out for
    GridKeys keys;                             // the grid's exact keys while only the clouds move
    std::array<float, 21> keysMadeFor {};      // all the keys hold but the clouds' progress
    int64_t rowsMade = 0;
    juce::Path starShape; // each star's streak, then its dot: grown once, then reused
    std::unique_ptr<juce::VBlankAttachment> vblankAttachment;
};
} // namespace meridian::vesper
