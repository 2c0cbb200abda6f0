/*
 * Paints the processor's load as a history graph, one row for each reported slot, an overrun count
 * and two buttons. paint() reads the figures anew each time and keeps none of them; between paints
 * only the countdown behind the COPIED label is held here. Layout works by slicing strips off the
 * top of one area, while the buttons hang from the bottom edge, and mouseDown() repeats their
 * positions by hand, so the two must change together.
 */
#include "face/panels/LoadBreakdown.h"

#include "dsp/chain/LoadFigures.h"
#include "face/panels/LoadReport.h"
#include "face/text/FaceTypeface.h"
#include "face/text/TextDrawing.h"
#include "processor/AmpProcessor.h"
#include "resources/Palette.h"

#include <algorithm>

namespace meridian::face
{
namespace
{
constexpr int rowHeight = 22;
constexpr int buttonWidth = 78;
constexpr int buttonHeight = 24;
constexpr int resetX = 12;
constexpr int copyX = 98;
constexpr int copiedTickCount = 24; // 1.6 s at 15 Hz

void spaced (juce::Graphics& g, const juce::String& text, juce::Colour colour, juce::Justification justification,
             juce::Rectangle<int> area, float spacing)
{
    g.setColour (colour);
    drawSpacedText (g, text, faceFont (13.0f), justification.getFlags(), area.toFloat(), spacing);
}
} // namespace

LoadBreakdown::LoadBreakdown (AmpProcessor& processorToShow) : processor (&processorToShow)
{
    // The 164 is everything but the rows: 4 margin, 24 title, 64 graph, 6 gap, 26 footer, 8 gap
    // and 32 for the buttons. Ten slots make it 384 high.
    setSize (360, 164 + rowHeight * static_cast<int> (LoadReport::visibleSlots (processor->getProduct()).size()));
    startTimerHz (15);
    titleColour = ink;
    textColour = keyLilac;
    faintColour = keyLilacDim;
}

LoadBreakdown::~LoadBreakdown() { stopTimer(); }

void LoadBreakdown::tick()
{
    if (copiedCountdown > 0)
        --copiedCountdown;
    // Asked for on every tick, with or without a countdown, because the figures change without
    // telling this view.
    repaint();
}

juce::Colour LoadBreakdown::rowColour (int slot) const
{
    if (slot == dsp::slotTotal)
        return titleColour;
    // A slot tied to a parameter is bright while that parameter is above 0.5 and faint otherwise.
    // A slot without one keeps the normal colour.
    if (const char* id = LoadReport::slotParameter (slot))
        if (auto* parameter = processor->parameterState().getParameter (id))
            return parameter->getValue() > 0.5f ? textColour : faintColour;
    return textColour;
}

void LoadBreakdown::paint (juce::Graphics& g)
{
    const auto report = LoadReport::read (*processor);
    const auto& figures = processor->loadFigures();

    auto area = getLocalBounds().reduced (12, 4);
    const int width = area.getWidth();

    auto title = area.removeFromTop (24);
    spaced (g, "DSP LOAD", titleColour, juce::Justification::centredLeft, title, 0.1f);
    spaced (g, "MEAN / WORST", textColour, juce::Justification::centredRight, title, 0.08f);

    const auto graph = area.removeFromTop (64);
    const float graphHeight = (float) graph.getHeight();
    g.setColour (loadBackdrop);
    g.fillRoundedRectangle (graph.toFloat(), 3.0f);
    g.setColour (violetRule);
    // The graph's full height stands for 250, so this rule, 0.4 of the height above the bottom,
    // marks 100 percent.
    g.fillRect (juce::Rectangle<float> ((float) graph.getX(), (float) graph.getY() + 0.6f * graphHeight, (float) graph.getWidth(), 1.0f));

    const float column = (float) width / (float) dsp::LoadFigures::historyLength;
    // With more entries than pixels the columns get narrower than a pixel; a bar of at least one
    // keeps them visible.
    const float barWidth = std::max (column, 1.0f);
    // Relaxed loads read each value whole but in no set order, so one paint may mix older and
    // newer entries.
    const int newest = figures.loadHistoryIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < dsp::LoadFigures::historyLength; ++i)
    {
        // Walks the ring from the oldest entry to the newest: with a length of 4 and the newest at
        // 2, the order is 3, 0, 1, 2. The second modulo keeps the index from going negative.
        const int entry = ((newest + 1 + i) % dsp::LoadFigures::historyLength + dsp::LoadFigures::historyLength) % dsp::LoadFigures::historyLength;
        const float value = LoadReport::shown (figures.loadHistory[static_cast<std::size_t> (entry)].load (std::memory_order_relaxed));
        if (value <= 0.01f)
            continue;
        // A load of 100 reaches 0.4 * 64 = 25.6 pixels, and anything past 250 stops at the top.
        const float height = std::min (1.0f, value / 250.0f) * graphHeight;
        g.setColour (value > 100.0f ? orange : violet.withAlpha (0.75f));
        g.fillRect (juce::Rectangle<float> ((float) graph.getX() + (float) i * column, (float) graph.getBottom() - height, barWidth, height));
    }

    area.removeFromTop (6);
    for (const auto& row : report.rows)
    {
        auto line = area.removeFromTop (rowHeight);
        const auto colour = rowColour (row.slot);
        // The order of the cuts sets the columns: label from the left, worst from the right edge,
        // mean beside it, and the bar gets what is left. Of 336 pixels that leaves 130, or 118
        // after the margins.
        spaced (g, row.label, colour, juce::Justification::centredLeft, line.removeFromLeft (std::min (96, line.getWidth())), 0.08f);
        spaced (g, juce::String (juce::roundToInt (row.worst)) + "%", row.worst > 100.0f ? orange : faintColour,
                juce::Justification::centredRight, line.removeFromRight (58), 0.06f);
        // The mean turns orange above 50, the worst only above 100.
        spaced (g, juce::String (row.mean, 1) + "%", row.mean > 50.0f ? orange : colour, juce::Justification::centredRight,
                line.removeFromRight (52), 0.06f);

        const auto track = line.reduced (6, 7).toFloat();
        g.setColour (violetWash);
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (row.slot == dsp::slotTotal ? violet : orange.withAlpha (0.8f));
        // Held between 0 and 1, so a mean above 100 fills the track without running into the
        // figures.
        g.fillRoundedRectangle (track.withWidth (juce::jlimit (0.0f, 1.0f, row.mean / 100.0f) * track.getWidth()), 2.0f);
    }

    const auto footer = area.removeFromTop (26);
    juce::String overruns ("OVERRUNS  ");
    overruns << juce::String (report.overruns);
    if (report.overruns != 0)
        overruns << "  = AUDIBLE DROPS";
    spaced (g, overruns, report.overruns != 0 ? orange : textColour, juce::Justification::centredLeft, footer, 0.08f);

    const int buttonY = getHeight() - 32;
    drawButton (g, resetX, buttonY, "RESET", false);
    drawButton (g, copyX, buttonY, copiedCountdown > 0 ? "COPIED" : "COPY", copiedCountdown > 0);
}

void LoadBreakdown::drawButton (juce::Graphics& g, int x, int y, const juce::String& word, bool active) const
{
    g.setColour (loadPanelFill);
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) x, (float) y, (float) buttonWidth, (float) buttonHeight), 12.0f);
    g.setColour (active ? orange : violetRule);
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the fill.
    g.drawRoundedRectangle (juce::Rectangle<float> ((float) x + 0.5f, (float) y + 0.5f, buttonWidth - 1.0f, buttonHeight - 1.0f), 12.0f, 1.0f);
    spaced (g, word, active ? orange : textColour, juce::Justification::centred, { x, y, buttonWidth, buttonHeight }, 0.1f);
}

void LoadBreakdown::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const int h = getHeight();
    // The same band the buttons are drawn in: 24 pixels high, ending 8 above the bottom.
    if (position.y < h - 32 || position.y >= h - 8)
        return;
    if (position.x >= resetX && position.x < resetX + buttonWidth)
    {
        processor->loadFigures().clearPeaks();
        repaint();
    }
    else if (position.x >= copyX && position.x < copyX + buttonWidth)
    {
        // Takes a new reading, so the copied text can be slightly newer than the figures on
        // screen.
        if (copyText)
            copyText (LoadReport::read (*processor).text());
        copiedCountdown = copiedTickCount;
        repaint();
    }
}
} // namespace meridian::face
