#include "face/art/svg/SvgScreen.h"

#include "face/art/svg/SvgOutline.h"
#include "resources/ReadableXml.h"

#include <algorithm>
#include <vector>

namespace meridian::face
{
namespace
{
using Element = SvgOutline::Element;

/** Work bounds for the framework's look-ups: each class look-up reads the whole style sheet at
    every level up the tree, and each reference searches the whole tree. */
constexpr double mostStyleWork = 1.0e8;
constexpr double mostReferenceWork = 2.0e8;
/** Steps of the framework's dash loop, which also stalls once a float position stops growing. */
constexpr double mostDashSteps = 1.0e6;

/** How far the framework may reach: every element's geometry through the chain of transforms
    above it, each `use` through its target, and clip paths through any chain. The framework
    turns a text about an origin it has already placed, so a text goes through its chain twice,
    and under a chain that magnifies the error compounds with the nesting: refused. */
class Reach
{
public:
    explicit Reach (const SvgOutline& outlineIn)
        : outline (outlineIn), elements (outlineIn.elements()), own (elements.size()), ownLength (elements.size()),
          targets (elements.size(), -1), hasText (elements.size(), false)
    {
    }

    std::string_view refusal()
    {
        measureOwn();
        if (const auto fault = addUses(); ! fault.empty())
            return fault;
        return placeAll();
    }

private:
    const SvgOutline& outline;
    const std::vector<Element>& elements;
    std::vector<double> own, ownLength;
    std::vector<int> targets;
    std::vector<bool> hasText; // the element or one below it is a text

    void measureOwn()
    {
        const double stroke = outline.styleReach();
        const double fontSize = std::max (15.0, stroke);
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            const auto& e = elements[i];
            own[i] = e.reach + (e.isShape ? stroke : 0.0);
            ownLength[i] = e.length;
            if (e.isText)
                own[i] += e.textPlace + fontSize * 4.0 * ((double) e.textBytes + 2.0);
        }
        for (auto i = elements.size(); i-- > 0;)
        {
            hasText[i] = hasText[i] || elements[i].isText;
            if (elements[i].parent >= 0 && hasText[i])
                hasText[(std::size_t) elements[i].parent] = true;
        }
    }

    /** Targets are drawn raw or with their own transform; either is within their subtree's reach. */
    std::string_view addUses()
    {
        const auto reaches = subtreeReach();
        const auto lengths = subtreeLength();
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            const auto& e = elements[i];
            const auto target = e.isUse ? outline.targetOf (e.useTarget) : -1;
            if (target < 0)
                continue;
            if (elements[(std::size_t) target].isUse)
                return "a use naming a use";
            targets[i] = target;
            own[i] += reaches[(std::size_t) target] + e.useShift + outline.styleReach();
            ownLength[i] += lengths[(std::size_t) target];
        }
        return {};
    }

    std::string_view placeAll() const
    {
        const auto reaches = subtreeReach();
        const auto lengths = subtreeLength();
        std::vector<SvgMeasure::Bound> chains (elements.size());
        SvgMeasure::Bound widest;
        double clipReach = 0.0, clipLength = 0.0;
        bool isTextClipped = false;
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            const auto& e = elements[i];
            chains[i] = e.parent < 0 ? e.local : SvgMeasure::after (chains[(std::size_t) e.parent], e.local);
            const bool isTextLike = e.isText || (targets[i] >= 0 && hasText[(std::size_t) targets[i]]);
            if (isTextLike && chains[i].scale > 1.0)
                return "text under a magnifying transform";
            if (! (place (chains[i], own[i], isTextLike) <= SvgScreen::largestReach))
                return "coordinates out of range";
            widest = { std::max (widest.scale, chains[i].scale), std::max (widest.shift, chains[i].shift) };
            if (e.isClipPath)
            {
                clipReach = std::max (clipReach, reaches[i]);
                clipLength += lengths[i];
                isTextClipped = isTextClipped || hasText[i];
            }
        }
        // A clip path is drawn under the chain of whichever element names it.
        if (isTextClipped && widest.scale > 1.0)
            return "text under a magnifying transform";
        if (! (place (widest, clipReach, isTextClipped) <= SvgScreen::largestReach))
            return "coordinates out of range";
        // Dash lengths are not scaled with the path they cut.
        if (! ((lengths.front() + widest.scale * clipLength) * outline.dashDensity() <= mostDashSteps))
            return "dashes too fine";
        return {};
    }

    static double place (SvgMeasure::Bound chain, double reach, bool twice)
    {
        const double placed = chain.scale * reach + chain.shift;
        return twice ? chain.scale * placed + chain.shift : placed;
    }

    /** Each element's reach in its parent's coordinates, its children included. */
    std::vector<double> subtreeReach() const
    {
        std::vector<double> children (elements.size(), 0.0), subtree (elements.size(), 0.0);
        for (auto i = elements.size(); i-- > 0;)
        {
            const auto& e = elements[i];
            subtree[i] = e.local.scale * std::max (own[i], children[i]) + e.local.shift;
            if (e.parent >= 0)
                children[(std::size_t) e.parent] = std::max (children[(std::size_t) e.parent], subtree[i]);
        }
        return subtree;
    }

    /** Each element's outline length in its parent's coordinates, its children's added. */
    std::vector<double> subtreeLength() const
    {
        std::vector<double> children (elements.size(), 0.0), subtree (elements.size(), 0.0);
        for (auto i = elements.size(); i-- > 0;)
        {
            const auto& e = elements[i];
            subtree[i] = e.local.scale * (ownLength[i] + children[i]);
            if (e.parent >= 0)
                children[(std::size_t) e.parent] += subtree[i];
        }
        return subtree;
    }
};
} // namespace

std::string_view SvgScreen::refusal (const char* text, std::size_t size)
{
    if (text == nullptr || size == 0)
        return "empty";
    if (size > largestDocument)
        return "too large";
    if (! isReadableXml (text, size))
        return "unreadable XML";

    SvgOutline outline;
    if (const auto fault = outline.read (std::string_view (text, size)); ! fault.empty())
        return fault;

    const auto& elements = outline.elements();
    if (outline.hasClasses() && (double) outline.styleBytes() * (double) outline.totalDepth() > mostStyleWork)
        return "style sheet too costly";
    const auto count = (double) elements.size();
    if (outline.hasReferences() && count * (3.0 * count + (double) outline.referenceCount()) > mostReferenceWork)
        return "references too costly";
    return Reach (outline).refusal();
}
} // namespace meridian::face
