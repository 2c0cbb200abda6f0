#pragma once

#include "face/art/svg/SvgMeasure.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace meridian::face
{
/** An SVG document read without recursion into a flat list of its elements, parents before
    children, with what the screen weighs of each: its transform, its own geometry's reach,
    its references and the framework's view box state. Reading stops at the first fault
    (malformed XML, too deep or too many elements, bad path data, a number out of range, an
    `image`). */
class SvgOutline
{
public:
    struct Element
    {
        int parent = -1;
        std::string tag; // without its namespace
        SvgMeasure::Bound local; // own transform after any view box placement
        double reach = 0.0; // own geometry, in its own coordinates
        double length = 0.0; // at least its outline's length, in its own coordinates
        double textPlace = 0.0; // the x, y, dx and dy a text is placed by
        std::size_t textBytes = 0;
        bool isShape = false, isText = false, isUse = false, isClipPath = false;
        std::string useTarget;
        double useShift = 0.0;

        /** What the framework's reader carries down to the children. */
        struct Carried
        {
            float width = 512.0f, height = 512.0f, viewBoxW = 0.0f, viewBoxH = 0.0f;
            double placeX = 0.0, placeY = 0.0, placeDx = 0.0, placeDy = 0.0;
            bool isInStyle = false;
        } carried;
    };

    /** Reads the document; the fault found, or empty. */
    std::string_view read (std::string_view document);

    const std::vector<Element>& elements() const noexcept { return list; }

    /** The element a reference "#id" finds as the framework searches (the first below the root
        in document order, not a "defs"), or -1. */
    int targetOf (const std::string& id) const;

    /** At least any stroke width or font size the style texts and attributes may give. */
    double styleReach() const;

    /** The most dash entries per unit of dash period among the dash arrays the style texts and
        attributes may give (the framework's dash loop steps once per entry); 0 without dashes. */
    double dashDensity() const noexcept { return densestDashes; }

    std::size_t styleBytes() const noexcept { return styleText; }
    double totalDepth() const noexcept { return depthSum; }
    bool hasClasses() const noexcept { return anyClass; }
    bool hasReferences() const noexcept { return anyReference; }
    std::size_t referenceCount() const noexcept { return references; }

private:
    struct Attribute
    {
        std::string name, value;
    };

    std::vector<Element> list;
    std::vector<int> open;
    std::unordered_map<std::string, int> firstWithId;
    std::size_t styleText = 0, references = 0;
    double depthSum = 0.0, styleLengths = 1.0, stylePercents = 0.0, widestViewBox = 0.0, densestDashes = 0.0;
    bool anyClass = false, anyReference = false;

    std::string_view element (std::string_view tag, const std::vector<Attribute>& attributes, bool closesAtOnce);
    std::string_view measure (Element& e, const Element& above, const std::vector<Attribute>& attributes) const;
    std::string_view noteAttributes (const std::vector<Attribute>& attributes);
    /** Notes text: an element's content (`isContent`), or a style attribute's value. */
    std::string_view text (std::string_view plain, bool isContent = true);
    void noteStyleLength (std::string_view value);
    void noteDashes (std::string_view dashes);
};
} // namespace meridian::face
