#pragma once

namespace quillmark::rigplayer
{
/** Up to four biquad sections (transposed direct form II, double precision) over two channels. */
struct Cascade
{
    static constexpr int maxSections = 4;

    double coefficients[maxSections][5] {}; ///< b0, b1, b2, a1, a2 (a0 = 1)
    double s1[2][maxSections] {};
    double s2[2][maxSections] {};
    int sections = 0;

    void clearStates() noexcept;
    /** Every section in order over one channel (c < 2), in place. */
    void run (float* x, int c, int len) noexcept;
};

/** A Butterworth high- or low-pass of order 1..8 at hz; returns the section count (0: no filter,
    as for a low-pass at or above 0.45 x rate). A high-pass corner is held at 0.45 x rate. */
int designButterworth (Cascade& cascade, bool highPass, int order, double hz, double rate) noexcept;
} // namespace quillmark::rigplayer
