/*
 * Draws a live picture of the amp stage's dry and wet signals and asks for a repaint when that
 * picture has changed. setView picks the view and starts the timer. Each tick takes in new
 * spectrum data or steps the fade, hashes what the view would draw, and compares the hash with the
 * last one. paint then reads the shape or overview tap again, while the spectrum view draws what
 * the tick left in the analysers. Ticks and painting overwrite the same sample copies and scratch
 * trace without a lock, so both must stay on the message thread.
 */
#include "face/panels/Monitor.h"

#include "dsp/chain/AmpStage.h"
#include "processor/AmpProcessor.h"
#include "resources/Palette.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace meridian::face
{
namespace
{
// Enough for single samples and bins, because their ordering comes from the acquire loads and the
// fence around them.
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int shapeReadAttempts = 4;
constexpr int shapeWindow = 600;
constexpr float traceReach = 0.92f;
// Floor for the peak that traces are scaled by, so near silence is enlarged at most 0.92 / 0.02 =
// 46 times.
constexpr float smallestPeak = 0.02f;
constexpr float historyDb = 80.0f;
constexpr float silentDotSize = 2.0f;
// Fade lengths are for the full range from 0 to 1. The cap on a step keeps a late tick from
// removing more than 100 / 200 = half of the fade at once.
constexpr double fadeInMs = 30.0, fadeOutMs = 200.0, quietAfterMs = 100.0, longestStepMs = 100.0;
constexpr float loudDb = -50.0f, floorOfLoudDb = -120.0f;

const juce::Colour drySpectrum = withAlphaByte (juce::Colour (0xff9fb0ccu), 0.7f);

// Keeps a NaN or infinity out of the sums and peaks, where a single one would spoil the whole
// frame.
float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

/** Height share of a level on the 80 dB scale of the Wave and Envelope views. */
float heightShare (float v) noexcept
{
    // Written as a negation so that NaN lands here too, along with zero and negative values that
    // have no logarithm.
    if (! (v > 0.0f))
        return 0.0f;
    // For example 0.1 is -20 dB, which gives (-20 + 80) / 80 = 0.75 of the height; 0.0001 and
    // anything below it gives 0.
    return std::clamp ((std::max (20.0f * std::log10 (v), -historyDb) + historyDb) / historyDb, 0.0f, 1.0f);
}

/** An FNV-1a hash over the bits of what a view draws. */
struct Fingerprint
{
    void add (float v) noexcept
    {
        // Hashing the bits means 0.0 and -0.0 count as different, while a NaN whose bits stay the
        // same counts as unchanged.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, sizeof bits);
        // A whole 32-bit word goes in per step. The product wraps around, which is defined for
        // unsigned values, and the result depends on the order of the calls.
        hash = (hash ^ bits) * 1099511628211ull;
    }
    void add (juce::Rectangle<float> r) noexcept
    {
        for (const float v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
            add (v);
    }
    std::uint64_t hash = 14695981039346656037ull;
};

// The first point has to open a sub-path, otherwise the path would begin with a line from the
// origin.
void addPoint (juce::Path& path, bool first, float x, float y)
{
    if (first)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}
} // namespace

// Starts hidden with no timer running, so nothing is read until setView chooses a view. Mouse
// clicks pass through to what lies beneath.
Monitor::Monitor (AmpProcessor* processorToRead) : processor (processorToRead)
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

Monitor::~Monitor()
{
    stopTimer();
}

void Monitor::setView (int newView)
{
    // Out-of-range numbers go to the nearest view: -3 hides the monitor and 9 shows the transfer
    // view.
    shown = std::clamp (newView, static_cast<int> (none), static_cast<int> (transfer));
    setVisible (shown != none);
    if (shown == none)
        stopTimer();
    else
        startTimerHz (shown == spectrum ? 30 : 60);
    // Makes the next tick count as a change whatever its hash is, since the stored hash belongs to
    // the previous setting.
    drawnKnown = false;
    repaint();
}

juce::Rectangle<float> Monitor::area() const noexcept
{
    if (drawingArea.getWidth() > 0.0f && drawingArea.getHeight() > 0.0f)
        return drawingArea;
    return getLocalBounds().toFloat();
}

void Monitor::paint (juce::Graphics& g)
{
    if (processor == nullptr || shown == none)
        return;
    const auto r = area();
    if (shown == spectrum)
    {
        paintSpectrum (g, r);
        return;
    }
    // Restores the clip on each of the returns below. The spectrum has left by now because it sets
    // a tighter clip of its own.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (r.toNearestInt());
    if (shown == wave)
    {
        paintWave (g, r);
        return;
    }
    // The tap is read afresh, so the picture may be newer than the data the last tick hashed; the
    // next tick then sees a different hash and repaints. Before the first published frame there is
    // nothing to draw.
    if (! readShapeTap())
        return;
    if (shown == shape)
        paintShape (g, r);
    else if (shown == envelope)
        paintEnvelope (g, r);
    else
        paintTransfer (g, r);
}

// Copies both rings into dryShape and wetShape, oldest sample first, then matches the wet level to
// the dry. The copy is kept when the sequence counter was even and unchanged around it, otherwise
// it is tried again.
bool Monitor::readShapeTap() noexcept
{
    const auto& amp = processor->ampStage();
    std::uint32_t before = amp.monitorSequence.load (std::memory_order_acquire);
    if (before == 0)
    {
        // Without data the peak must read as silence, because stepFade uses it next.
        peakOfDry = 0.0f;
        return false;
    }
    for (int attempt = 1;; ++attempt)
    {
        // The index is clamped so that the ring lookups below stay in bounds whatever was loaded.
        // It marks the oldest sample: at 2047 the copy takes element 2047 first, then 0, 1 and so
        // on.
        const int position = std::clamp (amp.monitorIndex.load (relaxed), 0, shapeSize - 1);
        for (int i = 0; i < shapeSize; ++i)
        {
            const auto k = static_cast<std::size_t> ((position + i) % shapeSize);
            dryShape[static_cast<std::size_t> (i)] = finiteOrZero (amp.monitorIn[k].load (relaxed));
            wetShape[static_cast<std::size_t> (i)] = finiteOrZero (amp.monitorOut[k].load (relaxed));
        }
        // Keeps the relaxed sample loads above from being ordered after the second look at the
        // counter; without it a torn copy could pass as whole.
        std::atomic_thread_fence (std::memory_order_acquire);
        const auto after = amp.monitorSequence.load (relaxed);
        // An odd counter marks a write in progress, so 7 before and 7 after is still rejected,
        // while 8 and 8 is accepted.
        if (((before & 1u) == 0 && after == before) || attempt == shapeReadAttempts)
            break; // a frame still torn after the last try is drawn as it is
        before = amp.monitorSequence.load (std::memory_order_acquire);
    }

    // Level match in double precision; a broken sample above was drawn as 0.
    double drySquares = 0.0, wetSquares = 0.0;
    for (int i = 0; i < shapeSize; ++i)
    {
        drySquares += static_cast<double> (dryShape[static_cast<std::size_t> (i)]) * dryShape[static_cast<std::size_t> (i)];
        wetSquares += static_cast<double> (wetShape[static_cast<std::size_t> (i)]) * wetShape[static_cast<std::size_t> (i)];
    }
    // Near silence on either side skips the match, which avoids dividing by almost nothing and
    // blowing up noise.
    if (drySquares > 1e-12 && wetSquares > 1e-12 && std::isfinite (drySquares) && std::isfinite (wetSquares))
    {
        // The root of the energy ratio equals the ratio of RMS levels: a dry RMS of 0.1 and a wet
        // one of 0.2 give 0.5, so the wet copy is halved.
        const auto match = static_cast<float> (std::sqrt (drySquares / wetSquares));
        for (auto& x : wetShape)
            x *= match;
    }
    // Taken from the dry copy alone, so the fade follows the input and not the gain of the stage.
    peakOfDry = 0.0f;
    for (const float x : dryShape)
        peakOfDry = std::max (peakOfDry, std::abs (x));
    return true;
}

void Monitor::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> r)
{
    const double rate = processor->getSampleRate();
    // Until the processor reports a sample rate, 48 kHz stands in so that the frequency axis can
    // still be computed.
    const SpectrumFrame frame { r, rate > 0.0 ? rate : 48000.0 };
    const auto clip = r.toNearestInt();
    const juce::Graphics::ScopedSaveState saved (g);
    // Cutting two pixels off the bottom hides a curve that lies on the floor, as its thin stroke
    // is centred on the bottom edge. The max keeps the height from going negative in a very low
    // area.
    g.reduceClipRegion (clip.withHeight (std::max (0, clip.getHeight() - 2)));
    dry.drawCurve (g, frame, drySpectrum, 1.1f, scratch);
    wet.drawCurve (g, frame, orange, 1.4f, scratch);
}

bool Monitor::readOverview() noexcept
{
    const auto& amp = processor->ampStage();
    // The acquire load comes before the bin reads, so bins finished before this count was
    // published are seen complete.
    const auto completed = amp.overviewBinCount.load (std::memory_order_acquire);
    if (completed == 0)
        return false;
    // The chain's 640 bins, oldest first; the bin being filled repeats the newest whole one.
    const auto filling = static_cast<int> (completed % overviewColumns);
    // Copies 639 bins and leaves out the one being filled. With 642 completed, filling is 2, so j
    // = 0 reads bin 3, the oldest, and j = 638 wraps round to bin 1, the newest.
    for (int j = 0; j < overviewColumns - 1; ++j)
    {
        const auto k = static_cast<std::size_t> ((filling + 1 + j) % overviewColumns);
        overview[static_cast<std::size_t> (j)] = { amp.overviewInMin[k].load (relaxed), amp.overviewInMax[k].load (relaxed),
                                                   amp.overviewOutMin[k].load (relaxed), amp.overviewOutMax[k].load (relaxed) };
    }
    overview[overviewColumns - 1] = overview[overviewColumns - 2];
    return true;
}

void Monitor::paintWave (juce::Graphics& g, juce::Rectangle<float> r)
{
    if (! readOverview())
        return;
    // Each bin at its own place across the width, the newest repeated at the right edge; the
    // history scrolls smoothly by the share of the newest bin already filled.
    const auto& amp = processor->ampStage();
    const float pixels = static_cast<float> (std::max (2, static_cast<int> (r.getWidth())));
    const float binWidth = pixels / overviewColumns;
    // The divisor is at least 1, so a bin size of zero cannot divide by zero, and the clamp limits
    // the scroll to one bin.
    const float filled = std::clamp (static_cast<float> (amp.overviewBinFill.load (relaxed)) / static_cast<float> (std::max (1, amp.overviewSamplesPerBin())), 0.0f, 1.0f);
    const auto drawPair = [&] (std::size_t low, std::size_t high, juce::Colour colour)
    {
        const auto yOf = [&] (int column)
        {
            const auto& c = overview[static_cast<std::size_t> (column)];
            // The level of a bin is its larger excursion from zero: a minimum of -0.5 and a
            // maximum of 0.3 give 0.5.
            return r.getBottom() - heightShare (std::max (-c[low], c[high])) * r.getHeight();
        };
        scratch.clear();
        // Draws 641 points, the last repeating column 639. With a quarter of the bin filled, all
        // points shift left by a quarter of a bin, and the clip set in paint cuts off what leaves
        // the left edge.
        for (int j = 0; j <= overviewColumns; ++j)
            scratch.add (r.getX() + (static_cast<float> (j) - filled) * binWidth, yOf (std::min (j, overviewColumns - 1)));
        scratch.draw (g, colour, 1.4f);
    };
    drawPair (0, 1, orange);
    drawPair (2, 3, lavender);
}

void Monitor::paintShape (juce::Graphics& g, juce::Rectangle<float> r)
{
    // drawnFingerprint leaves the samples out in the same case, so both tests must agree.
    if (fades && ! (fade > 0.0f))
        return;
    // Searches the newer half backwards for the latest rise through zero and ends the trace there,
    // which keeps a steady tone from jittering sideways. A crossing at 1500 shows samples 900 to
    // 1499; without a crossing the trace ends at the newest sample.
    int end = shapeSize - 1;
    for (int i = shapeSize - 2; i >= shapeSize / 2 + 1; --i)
        if (dryShape[static_cast<std::size_t> (i)] <= 0.0f && dryShape[static_cast<std::size_t> (i + 1)] > 0.0f)
        {
            end = i;
            break;
        }
    const int length = std::min (end, shapeWindow);
    const int start = end - length;
    if (length < 2)
        return;
    // One peak serves both traces, so their sizes stay comparable. A peak of 0.5 gives a scale of
    // 1.84 and reaches 0.92 of the half height.
    float peak = smallestPeak;
    for (int i = start; i < end; ++i)
        peak = std::max ({ peak, std::abs (dryShape[static_cast<std::size_t> (i)]), std::abs (wetShape[static_cast<std::size_t> (i)]) });
    const float scale = traceReach / peak;
    const auto drawTrace = [&] (const std::array<float, shapeSize>& samples, juce::Colour colour, float thickness)
    {
        scratch.clear();
        for (int j = 0; j < length; ++j)
            scratch.add (r.getX() + static_cast<float> (j) / static_cast<float> (length - 1) * r.getWidth(),
                         r.getCentreY() - std::clamp (samples[static_cast<std::size_t> (start + j)] * scale, -1.0f, 1.0f) * r.getHeight() / 2.0f);
        scratch.draw (g, colour, thickness);
    };
    // Both traces share one layer, so they fade as a single picture and the lower one does not
    // show through the upper. The begin and end calls must stay paired.
    if (fades)
        g.beginTransparencyLayer (fade);
    drawTrace (dryShape, withAlphaByte (lavender, 0.75f), 1.0f);
    drawTrace (wetShape, orange, 1.6f);
    if (fades)
        g.endTransparencyLayer();
}

void Monitor::paintEnvelope (juce::Graphics& g, juce::Rectangle<float> r)
{
    // 2048 / 128 makes 16 samples per column, each drawn as its largest absolute value, so short
    // peaks are not skipped.
    constexpr int width = std::max (1, shapeSize / envelopeColumns);
    const auto drawTrace = [&] (const std::array<float, shapeSize>& samples, juce::Colour colour)
    {
        scratch.clear();
        for (int j = 0; j < envelopeColumns; ++j)
        {
            float v = 0.0f;
            for (int i = width * j; i < std::min (width * (j + 1), shapeSize); ++i)
                v = std::max (v, std::abs (samples[static_cast<std::size_t> (i)]));
            scratch.add (r.getX() + static_cast<float> (j) / (envelopeColumns - 1) * r.getWidth(), r.getBottom() - heightShare (v) * r.getHeight());
        }
        scratch.draw (g, colour, 1.4f);
    };
    drawTrace (dryShape, lavender);
    drawTrace (wetShape, orange);
}

void Monitor::paintTransfer (juce::Graphics& g, juce::Rectangle<float> r) const
{
    // The plot is the largest centred square. Its diagonal is where wet equals dry, so a curve
    // leaving it shows how the stage bends the signal.
    const float side = std::min (r.getWidth(), r.getHeight());
    const float left = r.getX() + (r.getWidth() - side) / 2.0f, top = r.getY() + (r.getHeight() - side) / 2.0f;
    g.setColour (violetWash);
    g.drawLine (left, top + side, left + side, top, 1.0f);

    float peak = smallestPeak;
    for (int i = shapeSize / 2; i < shapeSize; ++i)
        peak = std::max ({ peak, std::abs (dryShape[static_cast<std::size_t> (i)]), std::abs (wetShape[static_cast<std::size_t> (i)]) });
    // The same scale on both axes keeps equal samples on the diagonal.
    const float scale = traceReach / peak;
    juce::Path path;
    // Room for 1024 points of three values, a marker and two coordinates, so the path need not
    // grow while it is filled.
    path.preallocateSpace (3 * shapeSize / 2);
    for (int i = shapeSize / 2; i < shapeSize; ++i)
        addPoint (path, i == shapeSize / 2,
                  left + side / 2.0f + std::clamp (dryShape[static_cast<std::size_t> (i)] * scale, -1.0f, 1.0f) * side / 2.0f,
                  top + side / 2.0f - std::clamp (wetShape[static_cast<std::size_t> (i)] * scale, -1.0f, 1.0f) * side / 2.0f);
    g.setColour (withAlphaByte (orange, 0.85f));
    const auto bounds = path.getBounds();
    // Both extents must be small: a flat but wide line is still stroked.
    if (bounds.getWidth() < silentDotSize && bounds.getHeight() < silentDotSize)
        g.fillEllipse (juce::Rectangle<float> (silentDotSize, silentDotSize).withCentre (bounds.getCentre())); // a stroke of one point draws nothing
    else
        g.strokePath (path, juce::PathStrokeType (1.0f));
}

void Monitor::timerCallback()
{
    if (processor == nullptr)
        return;
    if (shown == spectrum)
    {
        // Snapshots are taken here and not in paint, so the analysers keep moving at the timer's
        // rate however often the component is painted.
        auto& amp = processor->ampStage();
        dry.update (amp.spectrumBefore);
        wet.update (amp.spectrumAfter);
    }
    if (shown == shape && fades)
    {
        (void) readShapeTap(); // the fade follows the tap whether or not the view is painted
        stepFade();
    }
    // Has to follow the analyser update and the fade step, since both change what is about to be
    // drawn.
    const auto drawn = drawnFingerprint();
    if (drawnKnown && drawn == lastDrawn)
        return; // nothing new to draw: no repaint, so nothing under the monitor repaints either
    lastDrawn = drawn;
    drawnKnown = true;
    const auto r = area();
    // Rounded outwards so that a fractional drawing area is covered to its edges.
    repaint (juce::Rectangle<float>::leftTopRightBottom (std::floor (r.getX()), std::floor (r.getY()),
                                                          std::ceil (r.getRight()), std::ceil (r.getBottom())).toNearestInt());
}

// Hashes what the current view depends on, refilling the sample copies, the overview or the
// scratch trace on the way. Anything new that paint comes to depend on must be added here, or its
// changes will not reach the screen.
std::uint64_t Monitor::drawnFingerprint() noexcept
{
    Fingerprint f;
    const auto r = area();
    f.add (r);
    f.add (static_cast<float> (shown));
    if (shown == spectrum)
    {
        // The curves' points as the clip shows them: levels sinking out of sight change nothing.
        const double rate = processor->getSampleRate();
        const SpectrumFrame frame { r, rate > 0.0 ? rate : 48000.0 };
        for (const auto* analyser : { &dry, &wet })
        {
            analyser->curve (frame, scratch);
            for (const auto& point : scratch.trace())
                f.add (std::clamp (point.y, r.getY() - 4.0f, r.getBottom() + 4.0f));
        }
        return f.hash;
    }
    if (shown == wave)
    {
        if (! readOverview())
            return f.hash;
        // Uses the same measure as paintWave, so levels under -80 dB all hash as 0 and inaudible
        // noise causes no repaint.
        const auto heights = [] (const std::array<float, 4>& c)
        { return std::pair { heightShare (std::max (-c[0], c[1])), heightShare (std::max (-c[2], c[3])) }; };
        const auto first = heights (overview[0]);
        bool flat = true;
        for (const auto& c : overview)
        {
            const auto h = heights (c);
            flat = flat && h == first;
            f.add (h.first);
            f.add (h.second);
        }
        if (! flat) // a flat history looks the same wherever it has scrolled to
        {
            const auto& amp = processor->ampStage();
            f.add (static_cast<float> (amp.overviewBinFill.load (relaxed)) / static_cast<float> (std::max (1, amp.overviewSamplesPerBin())));
        }
        return f.hash;
    }
    // The tick has already read the tap for the fade, so the copies are used as they are and not
    // read twice.
    if (shown == shape && fades)
    {
        f.add (fade);
        if (! (fade > 0.0f))
            return f.hash; // faded out: nothing is drawn whatever the tap holds
    }
    else if (! readShapeTap())
        return f.hash;
    // The whole copies go in, so a change outside the part a view draws also leads to a repaint.
    for (const float x : dryShape)
        f.add (x);
    for (const float x : wetShape)
        f.add (x);
    return f.hash;
}

// Moves the opacity by the time passed since the last tick. Loud input raises it at once; quiet
// input must last 100 ms before it falls, so short gaps between notes do not make the trace
// flicker.
void Monitor::stepFade() noexcept
{
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    // The first tick moves nothing, as there is no earlier time to measure from. A clock that
    // steps back counts as 0 ms and a long pause as 100 ms.
    const double step = lastTick > 0.0 ? std::clamp (now - lastTick, 0.0, longestStepMs) : 0.0;
    lastTick = now;
    // The test for a positive peak comes first because zero has no logarithm. The -50 dB limit is
    // a peak of about 0.0032.
    const bool loud = peakOfDry > 0.0f && 20.0f * std::log10 (peakOfDry) > floorOfLoudDb && 20.0f * std::log10 (peakOfDry) >= loudDb;
    const auto fadeIn = [&] { fade = std::min (1.0f, fade + static_cast<float> (step / fadeInMs)); };
    if (loud)
    {
        quietSince = -1.0;
        fadeIn();
        return;
    }
    // A negative value means the input was loud until now, so this tick starts the quiet period.
    if (quietSince < 0.0)
        quietSince = now;
    // A tick of 15 ms takes 15 / 200 = 0.075 away here, while the same tick adds 0.5 when fading
    // in.
    if (now - quietSince >= quietAfterMs)
        fade = std::max (0.0f, fade - static_cast<float> (step / fadeOutMs));
    else
        fadeIn();
}

juce::var monitorTraceStyle (juce::uint32 argb, const juce::String& tap, float width)
{
    const juce::Colour colour (argb);
    // The returned var holds the reference-counted object, so nobody has to delete it.
    auto* style = new juce::DynamicObject();
    // Alpha moves from the front to the end: 0xb29fb0cc becomes "#9fb0ccb2".
    style->setProperty ("colour", juce::String::formatted ("#%02x%02x%02x%02x", colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()));
    style->setProperty ("width", width);
    style->setProperty ("tap", tap);
    return juce::var (style);
}
} // namespace meridian::face
