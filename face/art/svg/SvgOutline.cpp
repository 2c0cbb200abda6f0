/*
 * Walks an SVG document once as XML and lists its elements in document order, each with limits on
 * how far and how long its drawing can be. `read` splits the text and hands start tags to
 * `element` and content to `text`; `element` copies the parent's carried values, notes the
 * attributes, measures and then appends. A fault travels back as a short reason, and an empty one
 * means go on, so the first fault ends the walk. Dash density, style lengths and the widest view
 * box build up over the whole document and are complete only after `read` succeeds. `read` clears
 * nothing first, so each document needs a fresh object.
 */
#include "face/art/svg/SvgOutline.h"

#include "face/art/svg/SvgPathData.h"
#include "face/art/svg/SvgScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace meridian::face
{
namespace
{
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNameStart (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (unsigned char) c >= 0x80;
}
bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool contains (std::string_view text, std::string_view part) { return text.find (part) != std::string_view::npos; }

std::string_view withoutNamespace (std::string_view name)
{
    // "svg:rect" becomes "rect".
    const auto colon = name.rfind (':');
    return colon == std::string_view::npos ? name : name.substr (colon + 1);
}

// Expects a code up to 0x10ffff that is no surrogate, which `decoded` checks first. For example
// 0xe9 becomes the bytes c3 a9.
void appendUtf8 (std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += (char) code;
    else if (code < 0x800)
        out += { (char) (0xc0 | (code >> 6)), (char) (0x80 | (code & 0x3f)) };
    else if (code < 0x10000)
        out += { (char) (0xe0 | (code >> 12)), (char) (0x80 | ((code >> 6) & 0x3f)), (char) (0x80 | (code & 0x3f)) };
    else
        out += { (char) (0xf0 | (code >> 18)), (char) (0x80 | ((code >> 12) & 0x3f)), (char) (0x80 | ((code >> 6) & 0x3f)),
                 (char) (0x80 | (code & 0x3f)) };
}

/** The text with its references replaced: the five named ones and character numbers. */
std::optional<std::string> decoded (std::string_view raw)
{
    std::string out;
    // Enough for the whole result, as a reference is always longer than the bytes it stands for.
    out.reserve (raw.size());
    for (std::size_t at = 0; at < raw.size();)
    {
        if (raw[at] != '&')
        {
            out += raw[at++];
            continue;
        }
        const auto end = raw.find (';', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto name = raw.substr (at + 1, end - at - 1);
        at = end + 1;
        static constexpr std::pair<std::string_view, char> named[] = { { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "quot", '"' }, { "apos", '\'' } };
        const auto known = std::find_if (std::begin (named), std::end (named), [&] (const auto& n) { return n.first == name; });
        if (known != std::end (named))
        {
            out += known->second;
            continue;
        }
        // The size includes the "#", so a number has at most nine digits.
        if (name.size() < 2 || name.size() > 10 || name[0] != '#')
            return std::nullopt;
        const bool isHex = name[1] == 'x' || name[1] == 'X';
        const auto digits = name.substr (isHex ? 2 : 1);
        std::uint32_t code = 0;
        for (const char c : digits)
        {
            const int digit = c >= '0' && c <= '9' ? c - '0'
                            : isHex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : isHex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            // Testing the code before each step keeps the multiplication well inside 32 bits; the
            // last digit's result is tested after the loop.
            if (digit < 0 || code > 0x10ffff)
                return std::nullopt;
            code = code * (isHex ? 16u : 10u) + (std::uint32_t) digit;
        }
        // "&#x;" has no digits, zero would put a NUL into the text, and surrogates are not
        // characters in UTF-8.
        if (digits.empty() || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;
        appendUtf8 (out, code);
    }
    return out;
}

/** The name at `at`, advancing past it; empty when none starts there. */
std::string_view nameAt (std::string_view text, std::size_t& at)
{
    const auto start = at;
    if (at < text.size() && isNameStart (text[at]))
        while (at < text.size() && isNameChar (text[at]))
            ++at;
    return text.substr (start, at - start);
}

void skipSpace (std::string_view text, std::size_t& at)
{
    while (at < text.size() && isSpace (text[at]))
        ++at;
}
} // namespace

// Returns the reason for the first fault, or an empty view when the document was read to its end.
// The local `text` hides the method of that name, hence `this->text` below.
std::string_view SvgOutline::read (std::string_view document)
{
    // Whatever follows a NUL is not looked at.
    auto text = document.substr (0, document.find ('\0'));
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);
    std::size_t at = 0;
    skipSpace (text, at);
    if (text.substr (at, 5) == "<?xml")
    {
        const auto end = text.find ("?>", at);
        if (end == std::string_view::npos)
            return "unreadable XML";
        at = end + 2;
    }

    // The names of the open elements as written, prefix included, for matching end tags. It grows
    // and shrinks in step with `open`, which holds the same elements as indexes into `list`.
    std::vector<std::string_view> openNames;
    bool isRootClosed = false;
    while (at < text.size())
    {
        // Without another "<" the rest of the document is one last piece of text.
        const auto lt = std::min (text.find ('<', at), text.size());
        if (lt > at)
        {
            const auto chunk = text.substr (at, lt - at);
            if (open.empty())
            {
                // Around the root only white space may stand, and `text` needs an open element to
                // credit the bytes to.
                if (! std::all_of (chunk.begin(), chunk.end(), isSpace))
                    return "text outside the root";
            }
            else
            {
                const auto plain = decoded (chunk);
                if (! plain)
                    return "unknown reference";
                if (const auto fault = this->text (*plain); ! fault.empty())
                    return fault;
            }
        }
        if (lt == text.size())
            break;
        at = lt;
        const auto rest = text.substr (at);
        if (rest.substr (0, 4) == "<!--")
        {
            const auto end = text.find ("-->", at + 4);
            if (end == std::string_view::npos)
                return "unclosed comment";
            at = end + 3;
            continue;
        }
        if (rest.substr (0, 9) == "<![CDATA[")
        {
            const auto end = text.find ("]]>", at + 9);
            // Content is credited to the innermost open element, so a CDATA section outside the
            // root is refused. It is passed on undecoded, since "&" has no special meaning in it.
            if (end == std::string_view::npos || open.empty())
                return "misplaced CDATA";
            if (const auto fault = this->text (text.substr (at + 9, end - at - 9)); ! fault.empty())
                return fault;
            at = end + 3;
            continue;
        }
        if (rest.substr (0, 2) == "</")
        {
            at += 2;
            const auto name = nameAt (text, at);
            skipSpace (text, at);
            // `open` is tested first: `openNames.back()` needs an entry to look at.
            if (open.empty() || name != openNames.back() || at == text.size() || text[at] != '>')
                return "mismatched end tag";
            ++at;
            open.pop_back();
            openNames.pop_back();
            // Closing the outermost element closes the document; after this only space and
            // comments may follow.
            isRootClosed = open.empty();
            continue;
        }

        ++at;
        const auto name = nameAt (text, at);
        // Also stops "<!DOCTYPE" and a later "<?", as neither "!" nor "?" starts a name. No
        // document can therefore define references of its own.
        if (name.empty())
            return "malformed tag";
        if (isRootClosed)
            return "a second root";
        std::vector<Attribute> attributes;
        bool closesAtOnce = false;
        for (;;)
        {
            skipSpace (text, at);
            if (text.substr (at, 2) == "/>")
            {
                closesAtOnce = true;
                at += 2;
                break;
            }
            if (at < text.size() && text[at] == '>')
            {
                ++at;
                break;
            }
            const auto attributeName = nameAt (text, at);
            skipSpace (text, at);
            if (attributeName.empty() || at == text.size() || text[at] != '=')
                return "malformed tag";
            ++at;
            skipSpace (text, at);
            if (at == text.size() || (text[at] != '"' && text[at] != '\''))
                return "malformed tag";
            // Only the quote that opened the value ends it, so the other kind may stand inside.
            const auto end = text.find (text[at], at + 1);
            if (end == std::string_view::npos)
                return "malformed tag";
            const auto raw = text.substr (at + 1, end - at - 1);
            at = end + 1;
            const auto value = decoded (raw);
            // The raw text is searched for "<", because "&lt;" is allowed and decodes to the same
            // character.
            if (contains (raw, "<") || ! value)
                return "malformed attribute";
            // With repeats refused, looking up an attribute by name has one answer.
            if (std::any_of (attributes.begin(), attributes.end(), [&] (const Attribute& a) { return a.name == attributeName; }))
                return "repeated attribute";
            attributes.push_back ({ std::string (attributeName), *value });
        }
        // `element` itself adds to `open`, so the name is added below only once it has accepted
        // the element.
        if (const auto fault = element (name, attributes, closesAtOnce); ! fault.empty())
            return fault;
        if (! closesAtOnce)
            openNames.push_back (name);
        else
            isRootClosed = open.empty();
    }
    // Also the answer for a document with no element at all, so `list.front()` below has an
    // element to read.
    if (! isRootClosed)
        return "unclosed element";
    if (list.front().tag != "svg")
        return "not an svg document";
    return {};
}

// The index in `list` of the element an id stands for, or -1 when there is none.
int SvgOutline::targetOf (const std::string& id) const
{
    const auto found = firstWithId.find (id);
    return found == firstWithId.end() ? -1 : found->second;
}

double SvgOutline::styleReach() const
{
    // Percentages are resolved only here, since a wider view box may come after the style that
    // uses them. With 50% noted and a widest view box of 400 this is at least 200.
    return std::max (styleLengths, stylePercents * 0.01 * widestViewBox);
}

std::string_view SvgOutline::element (std::string_view tag, const std::vector<Attribute>& attributes, bool closesAtOnce)
{
    if (list.size() >= (std::size_t) SvgScreen::mostElements)
        return "too many elements";
    // Counts the new element too, so the root has depth 1.
    const auto depth = open.size() + 1;
    if (depth > (std::size_t) SvgScreen::deepestNesting)
        return "nested too deeply";

    static const Element topLevel;
    // A reference into `list`, valid only until the `push_back` below; the new element is
    // therefore built apart and added last. `topLevel` stands in as the root's parent.
    const auto& above = open.empty() ? topLevel : list[(std::size_t) open.back()];
    Element e;
    e.parent = open.empty() ? -1 : open.back();
    e.tag = std::string (withoutNamespace (tag));
    e.carried = above.carried;
    // Inherited, so text in an element nested inside a style element counts as style text too.
    e.carried.isInStyle = above.carried.isInStyle || e.tag == "style";

    // Must come before `measure`, so that an out-of-range number is refused before limits are
    // worked out from it.
    if (const auto fault = noteAttributes (attributes); ! fault.empty())
        return fault;
    if (const auto fault = measure (e, above, attributes); ! fault.empty())
        return fault;

    const auto index = (int) list.size();
    for (const auto& a : attributes)
        if (a.name == "id" && index > 0 && tag != "defs")
            firstWithId.emplace (a.value, index);
    // Follows `measure`, which sets this element's view box.
    widestViewBox = std::max ({ widestViewBox, (double) e.carried.viewBoxW, (double) e.carried.viewBoxH });
    // Three elements nested in one another add 1 + 2 + 3 = 6.
    depthSum += (double) depth;
    list.push_back (std::move (e));
    if (! closesAtOnce)
        open.push_back (index);
    return {};
}

std::string_view SvgOutline::noteAttributes (const std::vector<Attribute>& attributes)
{
    for (const auto& [name, value] : attributes)
    {
        // Names the framework never reads as numbers.
        const bool isNumeric = ! contains (name, ":") && name != "id" && name != "class" && name != "href" && name != "xmlns"
                               && name != "font-family" && name.rfind ("data-", 0) != 0;
        // The negated test also catches the infinity `largestNumber` returns for a number beyond
        // the limit.
        if (isNumeric && ! (SvgMeasure::largestNumber (value) <= SvgPathData::largestNumber))
            return "a number out of range";
        if (name == "style" || name == "stroke-width" || name == "font-size")
            (void) text (value, false);
        if (name == "stroke-dasharray")
            noteDashes (value);
        anyClass = anyClass || name == "class";
        // Adds one per attribute however many conditions it meets, and counts "clip-path" whatever
        // its value.
        if (contains (value, "url(") || name == "xlink:href" || name == "clip-path")
        {
            anyReference = true;
            ++references;
        }
    }
    return {};
}

std::string_view SvgOutline::text (std::string_view plain, bool isContent)
{
    if (isContent)
    {
        // Content needs an open element, which `read` makes sure of before calling.
        auto& holder = list[(std::size_t) open.back()];
        holder.textBytes += plain.size();
        // Ordinary text only adds to its element's byte count; just style text is searched for
        // numbers and declarations.
        if (! holder.carried.isInStyle)
            return {};
        styleText += plain.size();
        if (! (SvgMeasure::largestNumber (plain) <= SvgPathData::largestNumber))
            return "a number out of range";
        if (contains (plain, "url(") || contains (plain, "clip-path"))
            anyReference = true;
    }
    for (auto at = plain.find ("stroke-dasharray"); at != std::string_view::npos; at = plain.find ("stroke-dasharray", at + 1))
    {
        const auto colon = plain.find (':', at);
        // The value runs to the next ";" or "}". With neither, the length passed is huge and
        // `substr` cuts it to the end of the text.
        if (colon != std::string_view::npos)
            noteDashes (plain.substr (colon + 1, plain.find_first_of (";}", colon) - colon - 1));
    }
    // Any stroke width or font size a declaration may give.
    if (! contains (plain, ":"))
        noteStyleLength (plain);
    // Takes what follows every colon, whichever property it belongs to, which can only raise the
    // maxima. In "a:hover{stroke-width:3}" both colons lead to the 3.
    for (auto colon = plain.find (':'); colon != std::string_view::npos; colon = plain.find (':', colon + 1))
        noteStyleLength (plain.substr (colon + 1, plain.find_first_of (";}", colon) - colon - 1));
    return {};
}

void SvgOutline::noteStyleLength (std::string_view value)
{
    // As the framework reads a length: the unit is in the value's last two characters.
    while (! value.empty() && (isSpace (value.back()) || value.back() == '\f'))
        value.remove_suffix (1);
    // The largest number in the value counts, wherever it stands, with the unit taken from the
    // end: "2in" notes 192 and "12px" notes 12.
    const auto largest = SvgMeasure::largestNumber (value);
    const auto unit = value.substr (value.size() - std::min<std::size_t> (value.size(), 2));
    if (! unit.empty() && unit.back() == '%')
        stylePercents = std::max (stylePercents, largest);
    else
        styleLengths = std::max (styleLengths, largest * (unit == "in" || unit == "mm" || unit == "cm" || unit == "pc" ? 96.0 : 1.0));
}

void SvgOutline::noteDashes (std::string_view dashes)
{
    // As SVGState::parseDashArray reads it, but with a percentage as next to nothing; an entry
    // of zero or less counts as 0.001, and a single one draws no dashes.
    double period = 0.0, entries = 0.0;
    bool isSingleEmpty = false;
    // `entries` grows only after an entry was read, so the break leaves the exact count.
    for (std::size_t at = 0;; ++entries)
    {
        while (at < dashes.size() && (isSpace (dashes[at]) || dashes[at] == ','))
            ++at;
        const auto start = at;
        double value = 0.0;
        if (! SvgPathData::readNumber (dashes, at, value))
            break;
        // Takes the unit along, so that `length` can scale the entry by it.
        while (at < dashes.size() && ((dashes[at] >= 'a' && dashes[at] <= 'z') || (dashes[at] >= 'A' && dashes[at] <= 'Z') || dashes[at] == '%'))
            ++at;
        const auto token = dashes.substr (start, at - start);
        value = contains (token, "%") ? 1.0e-6 : (double) SvgMeasure::length (token, 0.0f);
        // True only while the first entry is the last one read and is zero or less; a second entry
        // clears it.
        isSingleEmpty = entries == 0.0 && value <= 0.0;
        period += value > 0.0 ? value : 0.001;
    }
    if (entries > 1.0 || (entries == 1.0 && ! isSingleEmpty))
        densestDashes = std::max (densestDashes, entries / period);
}

// Fills in `e` from its attributes and the parent's carried values, and returns a reason if the
// element is refused. It changes nothing else, so a refused element leaves no trace in `list`.
std::string_view SvgOutline::measure (Element& e, const Element& above, const std::vector<Attribute>& attributes) const
{
    const auto find = [&] (std::string_view name) -> const std::string* {
        for (const auto& a : attributes)
            if (a.name == name)
                return &a.value;
        return nullptr;
    };
    // The larger side of the parent's view box, so a percentage is covered on either axis.
    const double percentOf = std::max (above.carried.viewBoxW, above.carried.viewBoxH);
    const auto magnitude = [&] (std::string_view name) {
        const auto* value = find (name);
        return value != nullptr ? SvgMeasure::magnitude (*value, percentOf) : 0.0;
    };

    if (const auto* transform = find ("transform"))
        e.local = SvgMeasure::transform (*transform);
    for (auto [name, place] : { std::pair { "x", &e.carried.placeX }, { "y", &e.carried.placeY }, { "dx", &e.carried.placeDx }, { "dy", &e.carried.placeDy } })
        if (find (name) != nullptr)
            *place = magnitude (name);

    const auto& tag = e.tag;
    if (tag == "image")
        return "an image element";
    if (tag == "svg")
    {
        // A missing width or height is taken from the parent, and a size of zero or less becomes
        // 100.
        e.carried.width = find ("width") != nullptr ? SvgMeasure::length (*find ("width"), above.carried.viewBoxW) : above.carried.width;
        e.carried.height = find ("height") != nullptr ? SvgMeasure::length (*find ("height"), above.carried.viewBoxH) : above.carried.height;
        if (e.carried.width <= 0.0f)
            e.carried.width = 100.0f;
        if (e.carried.height <= 0.0f)
            e.carried.height = 100.0f;
        const double widthBound = std::max ((double) e.carried.width, magnitude ("width"));
        const double heightBound = std::max ((double) e.carried.height, magnitude ("height"));
        float box[4] = {};
        if (const auto* viewBox = find ("viewBox"))
        {
            // The box counts only with four numbers and a positive width and height. Otherwise the
            // inherited view box stays, and the element's own size does not take its place.
            if (SvgMeasure::lengths (*viewBox, box, 4, above.carried.viewBoxW, above.carried.viewBoxH) == 4 && box[2] > 0.0f && box[3] > 0.0f)
            {
                e.carried.viewBoxW = box[2];
                e.carried.viewBoxH = box[3];
                e.reach = std::max (std::abs (box[0]), std::abs (box[1]));
                if (find ("preserveAspectRatio") != nullptr)
                {
                    // The larger ratio covers either way of fitting the box. A box of "0 0 100 50"
                    // in a 200 by 200 area gives max (2, 4) = 4 and a shift of 400.
                    const double fit = std::max (widthBound / box[2], heightBound / box[3]);
                    const SvgMeasure::Bound placement { std::max (1.0, fit), fit * (std::abs (box[0]) + std::abs (box[1])) + widthBound + heightBound };
                    // The element's own transform is applied outside the placement.
                    e.local = SvgMeasure::after (e.local, placement);
                }
            }
        }
        else
        {
            // The size serves as the view box only where no element above has set one.
            if (above.carried.viewBoxW == 0.0f)
                e.carried.viewBoxW = e.carried.width;
            if (above.carried.viewBoxH == 0.0f)
                e.carried.viewBoxH = e.carried.height;
        }
        // Its content area: the view box in its own coordinates.
        e.reach += std::max (e.carried.viewBoxW, e.carried.viewBoxH);
    }
    else if (tag == "path")
    {
        e.isShape = true;
        if (const auto* data = find ("d"))
        {
            // A path without "d" skips this and keeps its default reach and length.
            const auto extent = SvgPathData::extent (*data);
            if (! extent)
                return "malformed path data";
            e.reach = extent->reach;
            e.length = extent->length;
        }
    }
    else if (tag == "rect" || tag == "circle" || tag == "ellipse" || tag == "line")
    {
        e.isShape = true;
        // Sums every name whichever shape it is, since one the shape does not use can only raise
        // the limit. A rect at 10, 0 of 100 by 50 gets a reach of 320 and a length of 2560,
        // against a true outline of 300.
        for (const auto* name : { "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2" })
            e.reach += 2.0 * magnitude (name);
        e.length = 8.0 * e.reach;
    }
    else if (tag == "polygon" || tag == "polyline")
    {
        e.isShape = true;
        e.reach = magnitude ("points");
        const auto* points = find ("points");
        // Corners are estimated from separators: "0,0 10,0 10,10" has five, so with a reach of 10
        // the length is 2 * 10 * 7 = 140.
        const auto corners = points != nullptr ? (double) std::count_if (points->begin(), points->end(), [] (char c) { return c == ',' || c == ' '; }) : 0.0;
        e.length = 2.0 * e.reach * (corners + 2.0);
    }
    else if (tag == "use")
    {
        e.isUse = true;
        // Only a link within the document names a target, held without its "#"; with another link
        // `useTarget` is left as it was.
        if (const auto* link = find ("xlink:href"); link != nullptr && ! link->empty() && link->front() == '#')
            e.useTarget = link->substr (1);
        e.useShift = magnitude ("x") + magnitude ("y");
    }
    else if (tag == "text" || tag == "tspan")
    {
        e.isText = true;
        // The sum of all four places, inherited ones included, so offsets that add up are covered.
        e.textPlace = e.carried.placeX + e.carried.placeY + e.carried.placeDx + e.carried.placeDy;
    }
    e.isClipPath = tag == "clipPath";
    return {};
}
} // namespace meridian::face
