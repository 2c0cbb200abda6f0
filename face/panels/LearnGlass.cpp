/*
 * Follows a learner run from start to result on a see-through overlay. The learner's onStart leads
 * to begin(), which shows the glass and starts a 30 Hz repaint; its onDone leads to showTake(),
 * which sets the message and a countdown; the countdown or a click then leads to hide(). An empty
 * message means the run is still live, and both paint() and the timer go by that.
 */
#include "face/panels/LearnGlass.h"

#include "face/text/FaceText.h"
#include "face/text/FaceTypeface.h"
#include "resources/Palette.h"

#include <algorithm>

namespace meridian::face
{
namespace
{
constexpr float titleHeight = 21.2265625f;
constexpr float titleRow = 28.655859f;
constexpr float labelBoxHeight = 25.471876f;
constexpr float messageFontHeight = 39.1875f;
constexpr float smallestMessageHeight = 26.125f;
constexpr int resultTicks = 300;
const juce::Colour titleColour { 0xffc9b8f5u };

juce::Font titleFont() { return faceFont (titleHeight).withExtraKerningFactor (0.04f); }
} // namespace

LearnGlass::LearnGlass (GateLearner& gateLearner) : learner (gateLearner)
{
    // These take over the learner's two callback slots, so the learner serves one glass at a time
    // and has to outlive it.
    learner.onStart = [this] { begin(); };
    learner.onDone = [this] (GateLearner::Take take) { showTake (take); };
}

LearnGlass::~LearnGlass()
{
    stopTimer();
    // Both callbacks capture this, so they are cleared before the glass goes away.
    learner.onStart = nullptr;
    learner.onDone = nullptr;
}

void LearnGlass::begin()
{
    // Removes an earlier result, so that paint() shows the live view again.
    message.clear();
    countdown = 0;
    shown = true;
    if (onActiveChanged)
        onActiveChanged (true);
    startTimerHz (30);
    repaint();
}

void LearnGlass::showTake (GateLearner::Take take)
{
    // Code 0 carries a level, code 2 is a cancelled run, and other codes read as nothing heard.
    heard = take.code == 0;
    message = take.code == 0 ? juce::String (juce::roundToInt (take.valueDb)) + " dB"
            : take.code == 2 ? juce::String ("CANCELLED")
                             : juce::String ("NOTHING HEARD");
    countdown = resultTicks;
    if (! isTimerRunning())
        startTimerHz (30);
    repaint();
}

void LearnGlass::hide()
{
    stopTimer();
    message.clear();
    shown = false;
    if (onActiveChanged)
        onActiveChanged (false);
    repaint();
}

void LearnGlass::timerCallback()
{
    // The countdown falls only while a message is up. From 300 at 30 Hz, the 300th tick hides the
    // glass, after ten seconds.
    if (message.isNotEmpty() && countdown-- <= 1)
    {
        hide();
        return;
    }
    repaint();
}

void LearnGlass::mouseDown (const juce::MouseEvent&)
{
    // Cancelling does not hide the glass; a take with code 2 then shows as the result.
    if (learner.isRunning())
        learner.cancel();
    else
        hide();
}

bool LearnGlass::hitTest (int, int)
{
    // While hidden the glass hits nothing, so clicks reach what lies under it.
    return shown;
}

juce::Rectangle<float> LearnGlass::contentArea() const
{
    return getLocalBounds().toFloat().reduced (insets.x, insets.y);
}

float LearnGlass::levelY (float levelDb, juce::Rectangle<float> area)
{
    // The scale spans 80 dB: -50 dB is 40 above the bottom and lands at half height, and levels
    // outside the range stay on the edges.
    return area.getBottom() - area.getHeight() * (std::clamp (levelDb, -90.0f, -10.0f) + 90.0f) / 80.0f;
}

float LearnGlass::messageHeight (const juce::String& text, juce::Rectangle<float> area)
{
    float height = messageFontHeight;
    const float width = textBounds (faceFont (height).withExtraKerningFactor (0.06f), text).getWidth();
    if (width > area.getWidth() && width > 0.0f)
    {
        // Text width grows with font height, so one scaling fits it: 400 wide in an area of 300
        // gives 39.1875 * 0.75, about 29.4. At 800 wide the result would be 14.7, so it is raised
        // to 26.125 and the text may overrun the area.
        height *= area.getWidth() / width;
        if (height > area.getHeight())
            height = area.getHeight();
        height = std::max (height, smallestMessageHeight);
    }
    else if (height > area.getHeight())
        height = std::max (area.getHeight(), smallestMessageHeight);
    return height;
}

void LearnGlass::paint (juce::Graphics& g)
{
    if (! shown)
        return;
    auto area = contentArea();

    g.setColour (titleColour);
    g.setFont (titleFont());
    const auto titleArea = area.removeFromTop (std::min (area.getHeight(), titleRow));
    g.drawText (message.isEmpty() ? juce::String (juce::CharPointer_UTF8 ("LEARN \xe2\x80\x94 STAY QUIET")) : juce::String ("LEARN"),
                titleArea, juce::Justification::centredLeft, false);
    area.removeFromTop (std::min (area.getHeight(), 4.0f));

    const auto& history = learner.levelHistory();
    // The graph is dimmed behind a result so that the message stands out.
    const float k = message.isEmpty() ? 1.0f : 0.35f;
    if (history.size() >= 2)
    {
        juce::Path line, fill;
        for (std::size_t i = 0; i < history.size(); ++i)
        {
            // Dividing by 89 lets 90 levels span the full width; a shorter history fills only the
            // left part.
            const juce::Point<float> p (area.getX() + (float) i * area.getWidth() / 89.0f, levelY (history[i], area));
            if (i == 0)
            {
                line.startNewSubPath (p);
                // The fill starts and ends on the bottom edge, while the line holds just the
                // levels, so the stroke does not run along the base.
                fill.startNewSubPath (p.x, area.getBottom());
            }
            else
                line.lineTo (p);
            fill.lineTo (p);
        }
        fill.lineTo (line.getCurrentPosition().x, area.getBottom());
        fill.closeSubPath();
        g.setColour (violet.withAlpha (0.18f * k));
        g.fillPath (fill);
        g.setColour (violet.withAlpha (k));
        g.strokePath (line, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (learner.isRunning() && learner.loudestLevelDb() > -119.0f && message.isEmpty())
    {
        // The same margin and limits from GateLearner are applied to the loudest level so far, so
        // the dashed line moves as the run hears more.
        const float t = std::clamp (learner.loudestLevelDb() + GateLearner::marginDb, GateLearner::lowestDb, GateLearner::highestDb);
        const float y = levelY (t, area);
        const float dashes[] = { 8.0f, 6.0f };
        g.setColour (lavender);
        g.drawDashedLine ({ area.getX(), y, area.getRight(), y }, dashes, 2, 2.0f);
        juce::Rectangle<float> box (area.getRight() - 160.0f, y - 2.0f - labelBoxHeight, 160.0f, labelBoxHeight);
        // Near the top the label would leave the area, so it moves below the line.
        if (box.getY() < area.getY())
            box.setY (y + 2.0f);
        g.setColour (ink);
        g.setFont (titleFont());
        g.drawText (juce::String (juce::roundToInt (t)) + " dB", box, juce::Justification::centredRight, false);
    }

    if (message.isNotEmpty())
    {
        g.setColour (heard ? ink : titleColour);
        g.setFont (faceFont (messageHeight (message, area)).withExtraKerningFactor (0.06f));
        g.drawText (message, area, juce::Justification::centred, false);
    }
}
} // namespace meridian::face
