#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace meridian::vesper
{
/** Exact grids of a slowly moving picture, made a few steps apart at moments t (any unit that
    grows as the picture moves), with rows in between blended from the two keys around the
    present. Values are 0..1 and kept in 16 bits (1/65535 steps), which halves what a blended
    row reads. The next key is made a share at a time while the present moves toward it, so no
    step makes a whole grid; a step that outruns it finishes it first. No key is made past
    `last`: beyond it the caller makes its rows itself. Message thread. */
class GridKeys
{
public:
    /** Row `row` of the exact grid at moment t, rowFloats floats into `out`. */
    using MakeRow = std::function<void (int row, float t, float* out)>;

    /** Drops every key; keys made after this have `rows` rows of `rowFloats` floats. */
    void reset (int rows, size_t rowFloats);

    /** Readies rows at t with keys `span` apart, made at most `last`, over about `steps`
        calls a span. False when no two keys can hold t (t past `last` less a span, or a span
        not above 0); the rows are the caller's then. */
    bool serve (float t, float span, float last, int steps, const MakeRow& make);

    /** Row `row` at the t of the last serve that returned true. */
    void row (int row, float* out) const;
    /** The same, `wide` (eight values a pass, the same floats) only on a core with AVX2. */
    void row (int row, float* out, bool wide) const;

private:
    struct Key
    {
        float t = 0.0f;
        int made = 0; // rows made so far
        std::vector<uint16_t> grid;
    };

    void start (Key& key, float t);
    void makeUpTo (Key& key, int rows, const MakeRow& make);

    std::array<Key, 3> keys; // the keys before and after the present, and the next one
    size_t earlier = 0, later = 1, next = 2;
    bool isServing = false, hasNext = false;
    int rowCount = 0;
    size_t floatsPerRow = 0;
    std::vector<float> fresh; // a row as made, before it is kept
    float fraction = 0.0f;
};
} // namespace meridian::vesper
