#pragma once

#include <string_view>

namespace meridian::face
{
/** The framework's readings of SVG lengths and transforms, and bounds on them, for the screen.
    A bound maps a point whose coordinates are within p to one within scale * p + shift. */
struct SvgMeasure
{
    struct Bound
    {
        double scale = 1.0, shift = 0.0;
    };

    /** The largest magnitude among the numbers in `text`, leaving out "#" colours and names;
        infinity when one is out of range (beyond `SvgPathData::largestNumber`). */
    static double largestNumber (std::string_view text);

    /** At least the framework's reading of any length in `text`: its largest number times the
        largest unit the text may carry (96 for "in", a hundredth of `percentOf` for "%"). */
    static double magnitude (std::string_view text, double percentOf);

    /** The framework's reading of one length: the leading number, scaled by the unit its last
        two characters name. */
    static float length (std::string_view text, float percentOf);

    /** Reads up to `count` lengths of a list (a view box) as the framework does; how many. */
    static int lengths (std::string_view text, float* values, int count, float percentOfX, float percentOfY);

    /** A bound for a transform list as the framework reads it, never shrinking (scale and shift
        at least 1 and 0: an element may be drawn without its transform). Infinite scale when
        the transform is not finite. */
    static Bound transform (std::string_view text);

    /** `outer` applied after `inner`. */
    static Bound after (Bound outer, Bound inner);
};
} // namespace meridian::face
