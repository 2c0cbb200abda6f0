/*
 * Tells the user about a device or cabinet file that is missing or unreadable, in a banner laid
 * over a host component where it covers no control if possible. `update` fetches the text and,
 * when there is one, has `place` gather obstacles and marked rooms and ask `findRoom` for a free
 * span. Host callbacks repeat the placing after a resize or a change of children. The banner's
 * life is tied to the host: it deletes itself when the host goes.
 */
#include "face/panels/MissingFileBanner.h"

#include "processor/AmpProcessor.h"
#include "resources/Palette.h"

#include <algorithm>

namespace meridian::face
{
namespace
{
// `findRoom` returns nothing larger than the maximum and uses no span below the minimum; a span
// that reaches both roomy sizes beats one that does not.
constexpr int maxWidth = 420;
constexpr int maxHeight = 150;
constexpr int minWidth = 40;
constexpr int minHeight = 24;
constexpr int roomyWidth = 150;
constexpr int roomyHeight = 64;
const juce::Colour edgeColour { 0xffe06a6au };

// Any component can offer itself as a place for the banner by setting this property; without it
// the answer is false.
bool isRoom (const juce::Component& component)
{
    return static_cast<bool> (component.getProperties().getWithDefault ("missingFileRoom", false));
}
} // namespace

// Tries each pairing of a left, right and top edge and lets the span reach down to the first block
// below. For an area of 400 x 200 at the origin and an obstacle of 400 x 98 at its top, the grown
// block ends at y 100: top 0 is blocked, top 100 gives 400 x 100.
juce::Rectangle<int> findRoom (juce::Rectangle<int> area, const std::vector<juce::Rectangle<int>>& obstacles)
{
    std::vector<juce::Rectangle<int>> blocks;
    blocks.reserve (obstacles.size());
    // Growing by 2 keeps a small gap around each obstacle. Obstacles that do not reach into the
    // area drop out here.
    for (const auto& obstacle : obstacles)
        if (const auto grown = obstacle.expanded (2).getIntersection (area); grown.getWidth() > 0 && grown.getHeight() > 0)
            blocks.push_back (grown);

    // A span of 600 x 200 at the origin becomes 420 x 150 at (90, 25).
    const auto centred = [] (int left, int right, int top, int bottom)
    {
        const int w = std::min (right - left, maxWidth);
        const int h = std::min (bottom - top, maxHeight);
        return juce::Rectangle<int> (left + (right - left - w) / 2, top + (bottom - top - h) / 2, w, h);
    };
    // An open area is one span, cut to the banner's largest size like any other.
    if (blocks.empty())
        return area.getWidth() >= minWidth && area.getHeight() >= minHeight
                   ? centred (area.getX(), area.getRight(), area.getY(), area.getBottom())
                   : juce::Rectangle<int>();

    // A free span can be widened until each side meets the area's border or a block, so these
    // edges are the only ones worth trying.
    std::vector<int> lefts { area.getX() }, rights { area.getRight() }, tops { area.getY() };
    for (const auto& block : blocks)
    {
        lefts.push_back (block.getRight());
        rights.push_back (block.getX());
        tops.push_back (block.getBottom());
    }

    // Far above the largest plain score of 420 * 150 = 63000, so it settles the choice: 500 x 30
    // scores 12600 and loses to 150 x 64 with 9600 plus the bonus.
    constexpr juce::int64 roomyBonus = juce::int64 (1) << 40;
    juce::int64 bestScore = -1;
    int bestL = 0, bestR = 0, bestT = 0, bestB = 0;
    for (const int left : lefts)
        for (const int right : rights)
        {
            // Also drops pairs whose right edge lies left of the left edge.
            if (right - left < minWidth)
                continue;
            for (const int topEdge : tops)
            {
                int bottom = area.getBottom();
                bool blocked = false;
                for (const auto& block : blocks)
                {
                    // Blocks that merely touch the span's sides do not count as overlapping.
                    if (block.getX() >= right || block.getRight() <= left)
                        continue;
                    // With the top edge at 50, a block from 80 to 120 cuts the bottom to 80, while
                    // one from 40 to 60 covers the top edge and rules the span out.
                    if (block.getY() > topEdge)
                        bottom = std::min (bottom, block.getY());
                    else if (block.getBottom() > topEdge)
                    {
                        blocked = true;
                        break;
                    }
                }
                if (blocked || bottom - topEdge < minHeight)
                    continue;
                const int width = right - left;
                const int height = bottom - topEdge;
                juce::int64 score = juce::int64 (std::min (width, maxWidth)) * std::min (height, maxHeight);
                if (width >= roomyWidth && height >= roomyHeight)
                    score += roomyBonus;
                // On equal scores the first span found stays.
                if (score > bestScore)
                {
                    bestScore = score;
                    bestL = left;
                    bestR = right;
                    bestT = topEdge;
                    bestB = bottom;
                }
            }
        }

    return bestScore < 0 ? juce::Rectangle<int>() : centred (bestL, bestR, bestT, bestB);
}

namespace
{
/** "This project uses “name”" + what became of it + ", or choose another <word>." */
juce::String projectUsesMessage (const juce::String& name, const char* whatBecameOfIt, const juce::String& word)
{
    // The quotation marks are UTF-8 bytes, which juce::String must be told; its plain `const
    // char*` constructor expects ASCII.
    return juce::String (juce::CharPointer_UTF8 ("This project uses \xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"))
           + whatBecameOfIt + ", or choose another " + word + ".";
}
} // namespace

juce::String missingFileMessage (const juce::String& name, const juce::String& word)
{
    return projectUsesMessage (name, ", which is not on this computer. Ask whoever sent the project for it", word);
}

juce::String refusedFileMessage (const juce::String& name, const juce::String& word)
{
    return projectUsesMessage (name, ", whose file could not be read. Replace the file", word);
}

// One message at a time, the first that applies: device before cabinet, and within each an
// unreadable file before a missing one.
juce::String missingFileText (AmpProcessor& processor)
{
    if (const auto device = processor.refusedDeviceName(); device.isNotEmpty())
        return refusedFileMessage (device, "channel");
    if (const auto device = processor.missingDeviceName(); device.isNotEmpty())
        return missingFileMessage (device, "channel");
    if (const auto cabinet = processor.refusedCabinetName(); cabinet.isNotEmpty())
        return refusedFileMessage (cabinet, "cabinet");
    if (const auto cabinet = processor.missingCabinetName(); cabinet.isNotEmpty())
        return missingFileMessage (cabinet, "cabinet");
    return {};
}

MissingFileBanner::MissingFileBanner (juce::Component& hostToUse, std::function<juce::String()> source)
    : host (&hostToUse), textSource (std::move (source))
{
    // Clicks go through to whatever lies beneath the banner.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setAlwaysOnTop (true);
    host->addChildComponent (this, -1);
    host->addComponentListener (this);
    update();
    startTimerHz (4);
}

MissingFileBanner::~MissingFileBanner()
{
    // `host` is null here when the host went first; otherwise it would keep calling a deleted
    // listener.
    if (host != nullptr)
        host->removeComponentListener (this);
}

void MissingFileBanner::update()
{
    const auto next = textSource ? textSource() : juce::String();
    const bool changed = next != text;
    text = next;
    if (text.isNotEmpty())
    {
        // Done on every update with a text, even an unchanged one, since controls can move without
        // a callback from the host.
        place();
        if (changed)
            repaint();
        bringToFront();
    }
    // Comes last, so the banner appears already in its place.
    setVisible (text.isNotEmpty());
}

void MissingFileBanner::bringToFront()
{
    // Moving to the front changes the host's child order, which calls `componentChildrenChanged`
    // and so this method again; the test ends that loop.
    if (host != nullptr && host->getChildComponent (host->getNumChildComponents() - 1) != this)
        toFront (false);
}

std::vector<juce::Rectangle<int>> MissingFileBanner::collectObstacles() const
{
    std::vector<juce::Rectangle<int>> obstacles;
    if (host == nullptr)
        return obstacles;
    auto* top = host->getTopLevelComponent();
    // A twelfth of the window's area: 80000 for 1200 x 800. A knob of 60 x 60 is then an obstacle,
    // while a panel of 600 x 400 is searched for smaller parts.
    const auto limit = std::max<juce::int64> (1, juce::int64 (top->getWidth()) * top->getHeight() / 12);
    // Starts at the window rather than the host, because components outside the host can overlap
    // it too.
    collectObstaclesOf (*top, *top, limit, obstacles);
    return obstacles;
}

void MissingFileBanner::collectObstaclesOf (juce::Component& parent, juce::Component& top, juce::int64 limit,
                                            std::vector<juce::Rectangle<int>>& into) const
{
    for (auto* child : parent.getChildren())
    {
        // Skipping a room skips its children as well, so nothing inside it counts as an obstacle.
        if (child == this || ! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0 || isRoom (*child))
            continue;
        // The host and its ancestors are only searched: as obstacles they would cover the whole
        // area.
        if (child == host || child->isParentOf (host))
        {
            collectObstaclesOf (*child, top, limit, into);
            continue;
        }
        bool onSelf = false, onChildren = false;
        child->getInterceptsMouseClicks (onSelf, onChildren);
        const auto inTop = top.getLocalArea (&parent, child->getBounds());
        // The size is measured in window coordinates to match `limit`, but the stored bounds are
        // in the host's, where `findRoom` works.
        if (onSelf && juce::int64 (inTop.getWidth()) * inTop.getHeight() <= limit)
            into.push_back (host->getLocalArea (&parent, child->getBounds()));
        else if (child->getNumChildComponents() > 0 && (onSelf || onChildren))
            collectObstaclesOf (*child, top, limit, into);
    }
}

void MissingFileBanner::collectRooms (juce::Component& parent, std::vector<juce::Rectangle<int>>& into) const
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (isRoom (*child))
            into.push_back (host->getLocalArea (&parent, child->getBounds()));
        // Rooms may be nested; an outer one is listed, and so tried, before those inside it.
        collectRooms (*child, into);
    }
}

void MissingFileBanner::place()
{
    if (host == nullptr)
        return;
    const auto obstacles = collectObstacles();
    std::vector<juce::Rectangle<int>> rooms;
    collectRooms (*host, rooms);

    const auto hostBounds = host->getLocalBounds();
    // The first room with a roomy span wins, even if a later one has more space.
    for (const auto& room : rooms)
    {
        const auto found = findRoom (room.getIntersection (hostBounds), obstacles);
        if (found.getWidth() >= roomyWidth && found.getHeight() >= roomyHeight)
        {
            setBounds (found);
            return;
        }
    }

    const int w = hostBounds.getWidth(), h = hostBounds.getHeight();
    // Without such a room the whole host inside a 6-pixel margin is searched, and a small span
    // will do.
    if (const auto found = findRoom ({ 6, 6, std::max (0, w - 12), std::max (0, h - 12) }, obstacles);
        found.getWidth() > 0 && found.getHeight() > 0)
    {
        setBounds (found);
        return;
    }
    // Last resort, laid over the controls: a host 300 high gets a strip from y 230 to 294. Below
    // 77 the banner fills the host inside the margin.
    if (h >= 77)
        setBounds (6, h - 70, std::max (0, w - 12), 64);
    else
        setBounds (6, 6, std::max (0, w - 12), std::max (0, h - 12));
}

void MissingFileBanner::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // A hidden banner needs no placing, as `update` does that before showing it.
    if (wasResized && isVisible())
        place();
}

void MissingFileBanner::componentChildrenChanged (juce::Component&)
{
    if (! isVisible())
        return;
    bringToFront();
    place();
}

void MissingFileBanner::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    // Cleared first so that the destructor does not unregister again. The banner must have been
    // created with `new`, and no member may be touched after the `delete`.
    host = nullptr;
    delete this;
}

void MissingFileBanner::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> shape (bounds.getX() + 0.5f, bounds.getY() + 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f),
                                        std::max (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (bannerFill.withAlpha (0.94f));
    g.fillRoundedRectangle (shape, 6.0f);
    g.setColour (edgeColour);
    g.drawRoundedRectangle (shape, 6.0f, 2.0f);

    const int textHeight = std::max (0, getHeight() - 12);
    g.setColour (ink);
    g.setFont (juce::Font (14.0f));
    // One line per 16 pixels, at least one: a banner 64 high has 52 for text, so three lines. The
    // scale of 1.0 keeps letters from being squeezed.
    g.drawFittedText (text, { 10, 6, std::max (0, getWidth() - 20), textHeight }, juce::Justification::centred,
                      std::max (1, textHeight / 16), 1.0f);
}
} // namespace meridian::face
