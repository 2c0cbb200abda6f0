/*
 * Turns the trackers' current values into a Reading and paints from it. The timer compares a new
 * Reading with the last one to decide on a repaint; paint then builds its own, so the picture
 * shows the values at paint time. A left column holds the texts, and the rest holds the cents
 * scale or the strobe bands. Both trackers are read without a null check, so they must exist and
 * outlive the component.
 */
#include "face/tuner/TunerFace.h"

#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"

#include <cmath>

namespace meridian::face
{
namespace
{
// The tuner's roles in the face palette.
const juce::Colour& offColour = violet;
const juce::Colour& onColour = orange;
const juce::Colour& noteColour = tunerInk;
const juce::Colour& inTuneColour = inTuneGreen;
const juce::Colour& bandLilac = lavender;
constexpr float labelHeight = 21.2265625f;
constexpr float minorTickAlpha = 0.4f;
constexpr float majorTickAlpha = 0.9f;

const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

void text (juce::Graphics& g, const juce::String& s, float height, juce::Colour colour, juce::Rectangle<float> area,
           juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (faceFont (height));
    g.drawText (s, area, justification, false);
}
} // namespace

TunerFace::TunerFace (const NeedleTracker* needleTracker, const StrobeTracker* strobeTracker)
    : needle (needleTracker), strobe (strobeTracker)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

TunerFace::~TunerFace()
{
    stopTimer();
}

void TunerFace::timerCallback()
{
    auto now = reading();
    // The strobe phases are not part of Reading, so two equal readings can still need different
    // bands.
    const bool bandsMove = now.strobeMode && now.hasReading;
    if (shownOnce && ! bandsMove && now == lastShown)
        return; // the same picture again: leave it, and what lies under it, alone
    lastShown = std::move (now);
    shownOnce = true;
    repaint();
}

TunerFace::Reading TunerFace::reading() const
{
    Reading r;
    const float frequency = needle->frequencyHz;
    const float cents = needle->cents;
    r.hasReading = isOn && frequency > 0.0f;
    r.strobeMode = strobe->active != 0;
    // In strobe mode a target note of zero or more wins; otherwise the semitone nearest to the
    // frequency is taken, counted so that the reference pitch is 69. With a 440 Hz reference, 450
    // Hz gives 69.39 and so 69: letter index 9, A, and octave 69 / 12 - 1 = 4.
    if (r.strobeMode && strobe->targetNote >= 0)
        r.note = strobe->targetNote;
    else if (frequency > 0.0f)
        r.note = (int) std::lroundf (12.0f * std::log2f (frequency / needle->referenceHz) + 69.0f);
    // The second modulo keeps the index in range for negative notes: -1 gives -1 + 12 = 11.
    r.letter = noteNames[((r.note % 12) + 12) % 12];
    r.octave = juce::String (r.note / 12 - 1);

    const int reference = (int) std::nearbyint (needle->referenceHz);
    if (reference != 440)
        r.referenceText = "A " + juce::String (reference);
    r.status = isOn ? (isMuted ? "MUTE" : "ON") : "OFF";
    r.statusColour = isOn ? onColour : offColour;

    r.humShown = isOn && frequency > 0.0f && needle->humHz != 0;
    r.humText = "HUM " + juce::String (needle->humHz);
    const bool inTune = frequency > 0.0f && std::abs (cents) <= inTuneCents;
    r.letterColour = inTune ? inTuneColour : noteColour;
    // Share of the far colour: 10 cents off blends in 10 / 25 = 0.4 of it, and from 25 cents on it
    // is complete.
    const float warmth = std::min (1.0f, std::abs (cents) / needleWarmsToOrangeByCents);
    const auto warmed = inTuneColour.interpolatedWith (onColour, warmth);
    if (r.humShown)
        r.needleColour = warmed.withMultipliedAlpha (0.4f);
    else
        r.needleColour = inTune ? inTuneColour : warmed;
    r.barColour = r.humShown ? bandLilac.withAlpha (0.4f) : r.needleColour;
    // Cents clamped to -50..50 and shifted: -10 gives 40, and 70 gives 100.
    r.needlePosition = cents < -50.0f ? 0.0f : std::min (cents, 50.0f) + 50.0f;
    return r;
}

// Fades a harmonic from bars to an even glow as its drift grows. Multiplier × drift up to 8 gives
// speed 1 (no glow), 14 or more gives 0 (no bars). Level runs from 0 at 0.05 to 1 at 0.5. With
// multiplier 2, drift 5.5 and relative level 0.275, both come to 0.5, so glow is 0.125 and alpha
// 0.65 × 0.5 × 0.5 = 0.1625.
TunerFace::StrobeWeights TunerFace::strobeWeights (const StrobeHarmonic& harmonic, int multiplier)
{
    const float speed = juce::jlimit (0.0f, 1.0f, 1.0f - ((float) multiplier * (float) std::abs (harmonic.driftRate) - 8.0f) / 6.0f);
    const float level = juce::jlimit (0.0f, 1.0f, (harmonic.relativeLevel - 0.05f) / 0.45f);
    StrobeWeights weights;
    weights.glow = (1.0f - speed) * level * 0.5f;
    weights.alpha = level > 0.0f ? (0.3f + 0.7f * level) * 0.5f * speed : 0.0f;
    return weights;
}

void TunerFace::paint (juce::Graphics& g)
{
    const auto shown = reading();
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY();
    const float contentWidth = std::max (bounds.getWidth() - 36.0f, 0.0f);
    const float contentHeight = std::max (bounds.getHeight() - 20.0f, 0.0f);
    const float column = std::min (contentWidth, 96.0f);
    const float columnRight = x + 18.0f + column;

    if (shown.referenceText.isNotEmpty())
        text (g, shown.referenceText, labelHeight, bandLilac.withAlpha (0.8f), { x + 18.0f, y + 10.0f, column, 20.0f },
              juce::Justification::centredLeft);
    text (g, shown.status, labelHeight, shown.statusColour, { x + 18.0f, y + 10.0f + contentHeight - 24.0f, column, 24.0f },
          juce::Justification::centredLeft);

    if (shown.humShown)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (faceFont (24.0f), shown.humText, 0.0f, 0.0f);
        const float textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
        text (g, shown.humText, 24.0f, noteColour,
              { columnRight - 4.0f - (textWidth + 2.0f), y + 10.0f, textWidth + 2.0f, contentHeight },
              juce::Justification::centredRight);
    }
    else if (shown.hasReading)
    {
        text (g, shown.letter, 52.0f, shown.letterColour, { x + 18.0f, y + 10.0f, std::max (column - 26.0f, 0.0f), contentHeight },
              juce::Justification::centredRight);
        const float octaveWidth = std::min (column, 24.0f);
        text (g, shown.octave, labelHeight, bandLilac.withAlpha (0.8f),
              { columnRight - octaveWidth, y + 10.0f + 0.42f * contentHeight, octaveWidth, 0.58f * contentHeight },
              juce::Justification::centredLeft);
    }
    else
    {
        g.setColour (bandLilac.withAlpha (0.35f));
        g.fillRoundedRectangle (x + 18.0f + column / 2.0f - 15.0f, y + 10.0f + contentHeight / 2.0f - 2.5f, 30.0f, 5.0f, 2.5f);
    }

    // The column is at most contentWidth wide, so free, gap and rest cannot go negative. A
    // component 300 wide has 264 of content: 96 for the column, 8 of gap, 142 for the meter and 18
    // left empty at the right.
    const float free = contentWidth - column;
    const float gap = std::min (free, 8.0f);
    const float meterX = columnRight + gap;
    const float rest = free - gap;
    const float meterWidth = rest - std::min (rest, 18.0f);
    if (shown.strobeMode)
        paintStrobeBands (g, shown, { meterX, y + 14.0f, std::max (meterWidth, 0.0f), std::max (contentHeight - 8.0f, 0.0f) });
    else
        paintScale (g, shown, { meterX, y, meterWidth, 0.0f }, y + 10.0f, contentHeight);
}

// Takes only x and width from meter; the vertical layout comes from top and contentHeight, with up
// to 24 pixels at the bottom kept for the labels.
void TunerFace::paintScale (juce::Graphics& g, const Reading& shown, juce::Rectangle<float> meter, float top,
                            float contentHeight)
{
    const float mx = meter.getX(), mw = meter.getWidth();
    const float labelBand = std::min (contentHeight, 24.0f);
    const float meterHeight = contentHeight - labelBand;
    const float centreY = top + meterHeight / 2.0f;
    // Multiples of 25 get the tall ticks. v = -25 lands at a quarter of the width, less 1 pixel to
    // centre the 2-pixel bar.
    for (int v = -50; v <= 50; v += 5)
    {
        const bool major = v % 25 == 0;
        const auto colour = v == 0 ? onColour : offColour;
        g.setColour (colour.withAlpha (major ? majorTickAlpha : minorTickAlpha));
        const float h = (major ? 0.8f : 0.45f) * meterHeight;
        g.fillRect (mx + (float) (std::min (v, 50) + 50) * mw / 100.0f - 1.0f, centreY - h / 2.0f, 2.0f, h);
    }
    const char* const labels[] = { "-50", "-25", "0", "+25", "+50" };
    for (int i = 0; i < 5; ++i)
        text (g, labels[i], labelHeight, bandLilac.withAlpha (0.6f),
              { mx + (float) (i * 25) * mw / 100.0f - 30.0f, top + contentHeight - labelBand, 60.0f, labelBand },
              juce::Justification::centred);
    if (! shown.hasReading)
        return;
    juce::Path path;
    path.addRoundedRectangle (mx + mw * shown.needlePosition / 100.0f - 2.0f, centreY - meterHeight / 2.0f, 4.0f, meterHeight,
                              2.0f, 2.0f);
    juce::DropShadow (shown.needleColour, 8, {}).drawForPath (g, path);
    g.setColour (shown.needleColour);
    g.fillPath (path);
}

void TunerFace::paintStrobeBands (juce::Graphics& g, const Reading& shown, juce::Rectangle<float> area)
{
    constexpr float span = 48.0f, bandGap = 3.0f;
    const float bandHeight = (area.getHeight() - 2.0f * bandGap) / 3.0f;
    for (int k = 0; k < 3; ++k)
    {
        // Bands stack upwards: in a height of 96 they are 30 tall, with tops 30, 63 and 96 above
        // the bottom edge.
        const float top = area.getBottom() - (float) (k + 1) * bandHeight - (float) k * bandGap;
        const juce::Rectangle<float> band { area.getX(), top, area.getWidth(), bandHeight };
        g.setColour (offColour.withAlpha (0.16f));
        g.fillRect (band);
        if (! shown.hasReading)
            continue;
        const int multiplier = StrobeTracker::multipliers[(size_t) k];
        const auto& harmonic = strobe->harmonics[(size_t) k];
        const auto weights = strobeWeights (harmonic, multiplier);
        if (weights.glow > 0.0f)
        {
            g.setColour (bandLilac.withAlpha (0.5f).withMultipliedAlpha (weights.glow));
            g.fillRect (band);
        }
        if (weights.alpha <= 0.0f)
            continue;
        const float period = span / (float) multiplier;
        // A phase step of 1 moves the pattern 48 pixels, which is a whole number of periods for an
        // integer multiplier, so a wrap from 1 to 0 makes no jump. Phase 0.75 with multiplier 2
        // gives 36 mod 24 = 12.
        const float offset = std::fmod ((float) harmonic.strobePhase * span, period);
        // Restores the clip at the end of the pass; otherwise the next band would be clipped to
        // this one and vanish.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::roundToInt (band.getX()), juce::roundToInt (top), juce::roundToInt (band.getWidth()),
                            juce::roundToInt (bandHeight));
        // alpha sets the width of the bars, not their opacity: period 24 and alpha 0.1 give 2.4
        // pixels, centred by a pad of 4.8 in the 12-pixel half period. The half period caps the
        // 2-pixel minimum too.
        const float barWidth = std::min (std::max (weights.alpha * period, 2.0f), period / 2.0f);
        const float pad = (period / 2.0f - barWidth) / 2.0f;
        g.setColour (shown.barColour);
        // Starting one period early covers the left edge, and the clip cuts off what sticks out.
        for (float t = area.getX() + offset - period; t < area.getRight(); t += period)
            g.fillRect (t + pad, top, barWidth, bandHeight);
    }
}
} // namespace meridian::face
