// Kernel bodies shared by the baseline and the AVX2/FMA builds. Included inside an anonymous namespace
// by Kernels.cpp and KernelsAvx2.cpp, after they define laneBytes (16 for SSE, 32 for AVX) and madd
// (vector and scalar multiply-add). Written with the compiler's vector extensions.

typedef float vfloat __attribute__ ((vector_size (laneBytes)));
typedef int vint __attribute__ ((vector_size (laneBytes)));
// Same lanes as vfloat, but aligned to 4 bytes and allowed to alias, so loadv and storev work at
// any float address. Dereferencing a plain vfloat pointer would demand the full vector alignment,
// which samples at t - k * dilation do not have.
typedef float vfloatu __attribute__ ((vector_size (laneBytes), aligned (4), may_alias));
constexpr int lanes = laneBytes / 4;

inline vfloat loadv (const float* p) noexcept { return *reinterpret_cast<const vfloatu*> (p); }
inline void storev (float* p, vfloat v) noexcept { *reinterpret_cast<vfloatu*> (p) = v; }
inline vfloat splat (float s) noexcept { return vfloat {} + s; }
// Vector comparisons give all ones or all zeros in a lane, so the mask picks whole lanes bit by
// bit. The casts between vfloat and vint keep the bits and convert nothing.
inline vfloat select (vint mask, vfloat whenSet, vfloat otherwise) noexcept
{
    return (vfloat) ((mask & (vint) whenSet) | (~mask & (vint) otherwise));
}
// When the comparison is false, b is returned, which includes a NaN in either operand. Code that
// passes the value first and the limit second therefore turns a NaN into the limit.
inline vfloat vmin (vfloat a, vfloat b) noexcept { return select ((vint) (a < b), a, b); }
inline vfloat vmax (vfloat a, vfloat b) noexcept { return select ((vint) (a > b), a, b); }

// Compile-time shapes (COLS, TAPS > 0) let the compiler unroll the inner loops for the common layer
// sizes; 0 means "given at run time".
using quillmark::nam::kernels::ConvArgs;

// Computes RT rows by VT vectors of output starting at row r0 and frame t0, holding the sums in
// locals and storing them once at the end. At the largest size, 4 rows by 3 vectors, that is 12
// sums, 3 inputs and 1 weight: the 16 vector registers of AVX2. A larger tile would spill to
// memory.
template <int RT, int VT, int COLS, int TAPS, bool MIX>
inline void convTile (const ConvArgs& a, int r0, int t0) noexcept
{
    // A nonzero COLS or TAPS overrides the run-time field, so a kernel picked for one shape must
    // be called with args of that same shape; otherwise the weight offsets below are wrong.
    const int cols = COLS > 0 ? COLS : a.cols;
    const int taps = TAPS > 0 ? TAPS : a.taps;
    const std::ptrdiff_t xStride = a.xStride;
    float* y = a.y + r0 * a.yStride + t0;
    const float* addend = a.addend != nullptr ? a.addend + r0 * a.addendStride + t0 : nullptr;
    // The addend is read in full before anything is stored, which is why it may be y itself.
    vfloat acc[RT][VT];
    for (int r = 0; r < RT; ++r)
    {
        const vfloat start = splat (a.bias != nullptr ? a.bias[r0 + r] : 0.0f);
        for (int v = 0; v < VT; ++v)
            acc[r][v] = addend != nullptr ? loadv (addend + r * a.addendStride + lanes * v) + start : start;
    }
    for (int k = 0; k < taps; ++k)
    {
        // Taps run from oldest to newest. With taps = 3 and dilation = 4 the reads start at t0 -
        // 8, t0 - 4 and t0, so (taps - 1) * dilation samples before the block must be readable.
        const float* xk = a.x + t0 - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
        const float* wk = a.w + ((std::ptrdiff_t) k * a.rows + r0) * cols;
        for (int c = 0; c < cols; ++c)
        {
            // The input vectors are loaded once per column and reused by all RT rows; just the
            // weight changes from row to row.
            vfloat xv[VT];
            for (int v = 0; v < VT; ++v)
                xv[v] = loadv (xk + c * xStride + lanes * v);
            for (int r = 0; r < RT; ++r)
            {
                const vfloat wv = splat (wk[r * cols + c]);
                for (int v = 0; v < VT; ++v)
                    acc[r][v] = madd (wv, xv[v], acc[r][v]);
            }
        }
    }
    // The mixer reads the current frame, with no history, and goes into the same sums, so the
    // output is stored once for both terms.
    if constexpr (MIX)
        for (int c = 0; c < a.mixCols; ++c)
        {
            vfloat xv[VT];
            for (int v = 0; v < VT; ++v)
                xv[v] = loadv (a.mixIn + c * a.mixInStride + t0 + lanes * v);
            for (int r = 0; r < RT; ++r)
            {
                const vfloat wv = splat (a.mix[(r0 + r) * a.mixCols + c]);
                for (int v = 0; v < VT; ++v)
                    acc[r][v] = madd (wv, xv[v], acc[r][v]);
            }
        }
    for (int r = 0; r < RT; ++r)
        for (int v = 0; v < VT; ++v)
            storev (y + r * a.yStride + lanes * v, acc[r][v]);
}

// Finishes the frames that do not fill a vector, one sample at a time. It adds the terms in the
// same order as convTile and uses the scalar madd of the same build, so a sample gets the same
// arithmetic whether it falls in a tile or in the tail.
template <int RT, int COLS, int TAPS, bool MIX>
inline void convTail (const ConvArgs& a, int r0, int t0, int n) noexcept
{
    const int cols = COLS > 0 ? COLS : a.cols;
    const int taps = TAPS > 0 ? TAPS : a.taps;
    for (int t = t0; t < n; ++t)
    {
        float acc[RT];
        for (int r = 0; r < RT; ++r)
        {
            const float start = a.bias != nullptr ? a.bias[r0 + r] : 0.0f;
            acc[r] = a.addend != nullptr ? a.addend[(r0 + r) * a.addendStride + t] + start : start;
        }
        for (int k = 0; k < taps; ++k)
        {
            const float* xk = a.x + t - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
            const float* wk = a.w + ((std::ptrdiff_t) k * a.rows + r0) * cols;
            for (int c = 0; c < cols; ++c)
            {
                const float xs = xk[c * a.xStride];
                for (int r = 0; r < RT; ++r)
                    acc[r] = madd (wk[r * cols + c], xs, acc[r]);
            }
        }
        if constexpr (MIX)
            for (int c = 0; c < a.mixCols; ++c)
            {
                const float xs = a.mixIn[c * a.mixInStride + t];
                for (int r = 0; r < RT; ++r)
                    acc[r] = madd (a.mix[(r0 + r) * a.mixCols + c], xs, acc[r]);
            }
        for (int r = 0; r < RT; ++r)
            a.y[(r0 + r) * a.yStride + t] = acc[r];
    }
}

// Covers n frames for one group of rows with ever narrower tiles. With 8 lanes and n = 61: two
// tiles of 24 reach t = 48, 16 more do not fit, one tile of 8 reaches 56, and the tail does the
// last 5. No load or store goes past frame n.
template <int RT, int COLS, int TAPS, bool MIX>
inline void convRows (const ConvArgs& a, int r0, int n) noexcept
{
    int t = 0;
    for (; t + 3 * lanes <= n; t += 3 * lanes)
        convTile<RT, 3, COLS, TAPS, MIX> (a, r0, t);
    for (; t + 2 * lanes <= n; t += 2 * lanes)
        convTile<RT, 2, COLS, TAPS, MIX> (a, r0, t);
    for (; t + lanes <= n; t += lanes)
        convTile<RT, 1, COLS, TAPS, MIX> (a, r0, t);
    if (t < n)
        convTail<RT, COLS, TAPS, MIX> (a, r0, t, n);
}

// Splits the rows into groups of 4 and one remainder, for example 6 rows as 4 + 2. Each group runs
// over the whole block before the next starts and reads x and mixIn again, so y must not overlap
// either of them.
template <int COLS, int TAPS, bool MIX>
void convShapeRows (const ConvArgs& a, int n) noexcept
{
    int r = 0;
    for (; r + 4 <= a.rows; r += 4)
        convRows<4, COLS, TAPS, MIX> (a, r, n);
    switch (a.rows - r)
    {
        case 3: convRows<3, COLS, TAPS, MIX> (a, r, n); break;
        case 2: convRows<2, COLS, TAPS, MIX> (a, r, n); break;
        case 1: convRows<1, COLS, TAPS, MIX> (a, r, n); break;
        default: break;
    }
}

// Settles the mixer question once per call, so the tiles carry no test for it in their loops.
template <int COLS, int TAPS>
void convShape (const ConvArgs& a, int n) noexcept
{
    if (a.mix != nullptr)
        convShapeRows<COLS, TAPS, true> (a, n);
    else
        convShapeRows<COLS, TAPS, false> (a, n);
}

// Looks for an exact match of both numbers: (8, 3) gives convShape<8, 3>, while (8, 5) falls
// through to the run-time kernel. The result is never null. Rows are not part of the key, as
// convShapeRows handles any number of them.
quillmark::nam::kernels::ConvFunction convForImpl (int cols, int taps) noexcept
{
#define VESPER_NAM_SHAPE(C, K)      \
    if (cols == (C) && taps == (K)) \
        return convShape<(C), (K)>;
    // standard, lite, feather and nano sizes (16/8, 12/6, 8/4, 4/2 channels; kernel 3 and 1x1 mixers),
    // the A2 kernels (6 and 15 taps on 3 or 8 channels, head 16 taps on 1), single-input mixers
    VESPER_NAM_SHAPE (16, 3) VESPER_NAM_SHAPE (16, 1) VESPER_NAM_SHAPE (8, 3) VESPER_NAM_SHAPE (8, 1)
    VESPER_NAM_SHAPE (12, 3) VESPER_NAM_SHAPE (12, 1) VESPER_NAM_SHAPE (6, 3) VESPER_NAM_SHAPE (6, 1)
    VESPER_NAM_SHAPE (4, 3) VESPER_NAM_SHAPE (4, 1) VESPER_NAM_SHAPE (2, 3) VESPER_NAM_SHAPE (2, 1)
    VESPER_NAM_SHAPE (8, 6) VESPER_NAM_SHAPE (8, 15) VESPER_NAM_SHAPE (3, 6) VESPER_NAM_SHAPE (3, 15)
    VESPER_NAM_SHAPE (3, 3) VESPER_NAM_SHAPE (3, 1) VESPER_NAM_SHAPE (1, 16) VESPER_NAM_SHAPE (1, 3) VESPER_NAM_SHAPE (1, 1)
    // ConvNet blocks (kernel 2)
    VESPER_NAM_SHAPE (16, 2) VESPER_NAM_SHAPE (8, 2) VESPER_NAM_SHAPE (4, 2) VESPER_NAM_SHAPE (1, 2)
#undef VESPER_NAM_SHAPE
    return convShape<0, 0>;
}

void convImpl (const float* w, const float* bias, int rows, int cols, int taps, int dilation, const float* x,
               std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool add) noexcept
{
    // The fields after mixInStride are left out and so are zero-initialised: no skip and the
    // identity activation. Passing y as the addend is what makes the call accumulate.
    const ConvArgs a { w, bias, rows, cols, taps, dilation, x, xStride, y, yStride, add ? y : nullptr, yStride, nullptr, 0, nullptr, 0 };
    // The shape is looked up again on each call by this route; a caller that keeps the pointer
    // from convForImpl does it once.
    convForImpl (cols, taps) (a, n);
}

void convAccumulateImpl (const float* w, int rows, int cols, int taps, int dilation, const float* x,
                         std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n) noexcept
{
    convImpl (w, nullptr, rows, cols, taps, dilation, x, xStride, y, yStride, n, true);
}

void convApplyImpl (const float* w, const float* bias, int rows, int cols, int taps, int dilation, const float* x,
                    std::ptrdiff_t xStride, float* y, std::ptrdiff_t yStride, int n, bool add) noexcept
{
    convImpl (w, bias, rows, cols, taps, dilation, x, xStride, y, yStride, n, add);
}

// e^x for x in about -87 ... 88 (inputs are clamped there), Cephes' expf polynomial.
inline vfloat vexp (vfloat x) noexcept
{
    // The limits keep the rounded power of two within -126 ... 127, so the biased exponent built
    // below stays within 1 ... 254, the range of normal floats. Beyond it the shift would produce
    // infinity or run into the sign bit.
    x = vmin (vmax (x, splat (-87.0f)), splat (88.0f));
    const vfloat magic = splat (12582912.0f); // 1.5 * 2^23: adding it rounds to an integer
    // At this magnitude neighbouring floats are 1 apart, so the sum rounds x / ln 2 to an integer,
    // and that integer also sits in the low bits of shifted. Both uses depend on the add and the
    // subtract being done as written.
    const vfloat shifted = madd (x, splat (1.44269504088896341f), magic);
    const vfloat n = shifted - magic;
    // Subtracts n * ln 2 in two parts, 0.693359375 and -2.1219444e-4. The first has few
    // significant bits, so its product with n loses nothing and r stays accurate. For x = 1, n = 1
    // and r is about 0.30685.
    vfloat r = madd (n, splat (-0.693359375f), x);
    r = madd (n, splat (2.12194440e-4f), r);
    vfloat p = splat (1.9875691500e-4f);
    p = madd (p, r, splat (1.3981999507e-3f));
    p = madd (p, r, splat (8.3334519073e-3f));
    p = madd (p, r, splat (4.1665795894e-2f));
    p = madd (p, r, splat (1.6666665459e-1f));
    p = madd (p, r, splat (5.0000001201e-1f));
    p = madd (p * r, r, r) + splat (1.0f);
    // The difference of the bit patterns is n; adding the bias 127 and shifting by 23 builds the
    // float 2^n. For x = 1 that is 128 << 23, or 2.0, and 2.0 * e^0.30685 (about 1.35914) gives
    // 2.71828.
    const vint exponent = ((vint) shifted - (vint) magic + 127) << 23;
    return p * (vfloat) exponent;
}

// tanh as an odd/even rational function on [-7.99881, 7.99881], the approximation Eigen uses for float
// (Eigen, Core/MathFunctionsImpl.h, generic_fast_tanh_float): one division and no exponential, within
// 4e-7 of tanhf everywhere (measured against the C library; half that with FMA). Chosen over an
// exponential-based form (1.2e-7) because it costs half as much per element.
inline float broadcastAs (float, float s) noexcept { return s; }
// The first argument is a tag: its type chooses between the scalar and the vector overload and its
// value is ignored. This lets one template body serve both the vector tiles and the single-sample
// tail.
inline vfloat broadcastAs (vfloat, float s) noexcept { return splat (s); }
inline float vmin (float a, float b) noexcept { return a < b ? a : b; }
inline float vmax (float a, float b) noexcept { return a > b ? a : b; }
inline float select (bool whenTrue, float a, float b) noexcept { return whenTrue ? a : b; }

template <typename T>
inline T tanhRational (T x) noexcept
{
    // Outside this range the polynomials no longer follow tanh, so larger inputs are held at the
    // limit, where the ratio is already about 1 in magnitude.
    const T clamp = broadcastAs (x, 7.99881172180175781f);
    const T c = vmin (vmax (x, -clamp), clamp);
    const T x2 = c * c;
    T p = madd (x2, broadcastAs (x, -2.76076847742355e-16f), broadcastAs (x, 2.00018790482477e-13f));
    p = madd (x2, p, broadcastAs (x, -8.60467152213735e-11f));
    p = madd (x2, p, broadcastAs (x, 5.12229709037114e-08f));
    p = madd (x2, p, broadcastAs (x, 1.48572235717979e-05f));
    p = madd (x2, p, broadcastAs (x, 6.37261928875436e-04f));
    p = madd (x2, p, broadcastAs (x, 4.89352455891786e-03f));
    // Up to here p is a polynomial in x * x; the last factor makes it odd, so the sign of the
    // result follows the input.
    p = p * c;
    // All coefficients of q are positive and x2 is not negative, so the denominator stays above
    // zero.
    T q = madd (x2, broadcastAs (x, 1.19825839466702e-06f), broadcastAs (x, 1.18534705686654e-04f));
    q = madd (x2, q, broadcastAs (x, 2.26843463243900e-03f));
    q = madd (x2, q, broadcastAs (x, 4.89352518554385e-03f));
    // Near 0 the ratio is x * 0.99999987, closer than any tanhf difference that matters here.
    return p / q;
}

inline vfloat vtanhRational (vfloat x) noexcept { return tanhRational (x); }

// The clamp in vexp keeps the denominator finite for very negative x: at x = -100 the exponential
// stops at e^88, about 1.65e38, instead of overflowing.
inline vfloat vsigmoid (vfloat x) noexcept
{
    return splat (1.0f) / (splat (1.0f) + vexp (-x));
}

// F takes whole vectors, so leftover elements go through a zero-filled buffer and just the real
// ones are copied back. With 8 lanes and count = 10, eight go directly and two by the buffer;
// memory past count is neither read nor written.
template <vfloat (*F) (vfloat) noexcept>
inline void mapInPlace (float* data, int count) noexcept
{
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        storev (data + i, F (loadv (data + i)));
    if (i < count)
    {
        float tail[lanes] = {};
        for (int j = i; j < count; ++j)
            tail[j - i] = data[j];
        storev (tail, F (loadv (tail)));
        for (int j = i; j < count; ++j)
            data[j] = tail[j - i];
    }
}

using quillmark::nam::kernels::PlainActivation;
using quillmark::nam::kernels::PlainLayerArgs;

// The activation is chosen at compile time, so the tile has no branch per sample. The slope
// matters for leakyRelu alone: with slope 0.01, -2 becomes -0.02 and 3 stays 3.
template <PlainActivation ACT, typename T>
inline T activate (T x, float slope) noexcept
{
    if constexpr (ACT == PlainActivation::tanh)
        return tanhRational (x);
    else if constexpr (ACT == PlainActivation::relu)
        return vmax (x, broadcastAs (x, 0.0f));
    else if constexpr (ACT == PlainActivation::leakyRelu)
        return select (x > broadcastAs (x, 0.0f), x, x * broadcastAs (x, slope));
    else
        return x;
}

inline vfloat loadAs (vfloat, const float* p) noexcept { return loadv (p); }
inline float loadAs (float, const float* p) noexcept { return *p; }
inline void storeAs (float* p, vfloat v) noexcept { storev (p, v); }
inline void storeAs (float* p, float v) noexcept { *p = v; }

// One tile of VT values of type T (vectors, or single samples for the tail) starting at frame t0.
template <int C, PlainActivation ACT, int TAPS, int VT, typename T>
inline void plainLayerTile (const PlainLayerArgs& a, int t0) noexcept
{
    const int taps = TAPS > 0 ? TAPS : a.taps;
    // Frames held by one T: 4 or 8 for a vector, 1 for a float. All offsets along time are
    // multiples of it.
    constexpr int step = sizeof (T) / sizeof (float);
    const T like {};
    T z[C][VT];
    const int mixCols = a.conditionChannels;
    for (int v = 0; v < VT; ++v)
    {
        const T c = loadAs (like, a.condition + t0 + step * v);
        // Condition channel 0 is folded into the starting value together with the bias, so
        // conditionChannels must be at least 1; the loop below adds channels 1 and up.
        for (int r = 0; r < C; ++r)
            z[r][v] = madd (broadcastAs (like, a.mixWeights[r * mixCols]), c, broadcastAs (like, a.convBias[r]));
        for (int j = 1; j < mixCols; ++j)
        {
            const T cj = loadAs (like, a.condition + j * a.conditionStride + t0 + step * v);
            for (int r = 0; r < C; ++r)
                z[r][v] = madd (broadcastAs (like, a.mixWeights[r * mixCols + j]), cj, z[r][v]);
        }
    }
    for (int k = 0; k < taps; ++k)
    {
        const float* xk = a.x + t0 - (std::ptrdiff_t) (taps - 1 - k) * a.dilation;
        const float* wk = a.convWeights + k * C * C;
        for (int c = 0; c < C; ++c)
            for (int v = 0; v < VT; ++v)
            {
                const T xv = loadAs (like, xk + c * a.xStride + step * v);
                for (int r = 0; r < C; ++r)
                    z[r][v] = madd (broadcastAs (like, wk[r * C + c]), xv, z[r][v]);
            }
    }
    // From here z holds the activated values. The residual step below uses these, so it has to
    // come after this loop has finished for all channels.
    for (int r = 0; r < C; ++r)
        for (int v = 0; v < VT; ++v)
        {
            z[r][v] = activate<ACT> (z[r][v], a.slope);
            float* s = a.skip + r * a.skipStride + t0 + step * v;
            storeAs (s, loadAs (like, s) + z[r][v]);
        }
    for (int r = 0; r < C; ++r)
        for (int v = 0; v < VT; ++v)
        {
            // The residual path starts from the layer's input at the current frame, not from a
            // delayed tap. Each output row needs all C activated channels, hence a second pass
            // over the rows.
            T acc = loadAs (like, a.x + r * a.xStride + t0 + step * v) + broadcastAs (like, a.residualBias[r]);
            for (int c = 0; c < C; ++c)
                acc = madd (broadcastAs (like, a.residualWeights[r * C + c]), z[c][v], acc);
            storeAs (a.next + r * a.nextStride + t0 + step * v, acc);
        }
}

template <int C, PlainActivation ACT, int TAPS>
void plainLayerRun (const PlainLayerArgs& a, int n) noexcept
{
    // Keeps C * VT at 8 sums or fewer: 1 x 4, 2 x 4, 3 x 2 or 4 x 2. The rest of the registers are
    // left for inputs and weights.
    constexpr int VT = C <= 2 ? 4 : 2;
    int t = 0;
    for (; t + VT * lanes <= n; t += VT * lanes)
        plainLayerTile<C, ACT, TAPS, VT, vfloat> (a, t);
    // When VT is already 2 the loop above has done these widths, so this one is compiled just for
    // the four-vector case.
    if constexpr (VT > 2)
        for (; t + 2 * lanes <= n; t += 2 * lanes)
            plainLayerTile<C, ACT, TAPS, 2, vfloat> (a, t);
    for (; t + lanes <= n; t += lanes)
        plainLayerTile<C, ACT, TAPS, 1, vfloat> (a, t);
    for (; t < n; ++t)
        plainLayerTile<C, ACT, TAPS, 1, float> (a, t);
}

using PlainLayerFunction = quillmark::nam::kernels::PlainLayerFunction;

template <int C, int TAPS>
PlainLayerFunction plainLayerForActivation (PlainActivation activation) noexcept
{
    switch (activation)
    {
        case PlainActivation::identity: return plainLayerRun<C, PlainActivation::identity, TAPS>;
        case PlainActivation::tanh: return plainLayerRun<C, PlainActivation::tanh, TAPS>;
        case PlainActivation::relu: return plainLayerRun<C, PlainActivation::relu, TAPS>;
        case PlainActivation::leakyRelu: return plainLayerRun<C, PlainActivation::leakyRelu, TAPS>;
    }
    // Reached for a value outside the four enumerators, which is then treated as identity.
    return plainLayerRun<C, PlainActivation::identity, TAPS>;
}

template <int C>
PlainLayerFunction plainLayerForChannels (int taps, PlainActivation activation) noexcept
{
    // Kernel size 3 is the common one; unrolled, it also leaves the tile's chains free to overlap.
    return taps == 3 ? plainLayerForActivation<C, 3> (activation) : plainLayerForActivation<C, 0> (activation);
}

// The cases must cover 1 ... maxPlainChannels, since channel counts become template arguments
// here. Other counts give null, which plainLayerImpl tests before calling.
PlainLayerFunction plainLayerForImpl (int channels, int taps, PlainActivation activation) noexcept
{
    switch (channels)
    {
        case 1: return plainLayerForChannels<1> (taps, activation);
        case 2: return plainLayerForChannels<2> (taps, activation);
        case 3: return plainLayerForChannels<3> (taps, activation);
        case 4: return plainLayerForChannels<4> (taps, activation);
        default: return nullptr;
    }
}

void plainLayerImpl (const PlainLayerArgs& a, int n) noexcept
{
    if (const auto run = plainLayerForImpl (a.channels, a.taps, a.activation))
        run (a, n);
}

// Single-channel FIR, y[t] = bias + sum over k of w[k] * x[t - (taps - 1 - k)]: the taps are summed in
// four interleaved partial sums (k mod 4), joined as (s0 + s1) + (s2 + s3), in the vector tiles and the
// scalar tail alike, so short blocks are not held up by one long chain of dependent multiply-adds.
template <int VT, typename T>
inline void firTile (const float* w, int taps, const float* x, float* y, float bias, int t0) noexcept
{
    constexpr int step = sizeof (T) / sizeof (float);
    const T like {};
    T acc[4][VT];
    for (int v = 0; v < VT; ++v)
    {
        // The bias goes into one partial sum; in all four it would be counted four times.
        acc[0][v] = broadcastAs (like, bias);
        acc[1][v] = acc[2][v] = acc[3][v] = broadcastAs (like, 0.0f);
    }
    // Oldest sample needed for frame t0: with taps = 16 that is x + t0 - 15. Later tiles read back
    // over earlier frames, so y must not overlap x when there is more than one tap.
    const float* x0 = x + t0 - (taps - 1);
    int k = 0;
    for (; k + 4 <= taps; k += 4)
        for (int p = 0; p < 4; ++p)
        {
            const T wv = broadcastAs (like, w[k + p]);
            for (int v = 0; v < VT; ++v)
                acc[p][v] = madd (wv, loadAs (like, x0 + k + p + step * v), acc[p][v]);
        }
    // At most three taps remain, and they continue the k mod 4 pattern. With taps = 6, taps 0 ...
    // 3 go to sums 0 ... 3, then tap 4 to sum 0 and tap 5 to sum 1.
    for (int p = 0; k < taps; ++k, ++p)
    {
        const T wv = broadcastAs (like, w[k]);
        for (int v = 0; v < VT; ++v)
            acc[p][v] = madd (wv, loadAs (like, x0 + k + step * v), acc[p][v]);
    }
    for (int v = 0; v < VT; ++v)
        storeAs (y + t0 + step * v, (acc[0][v] + acc[1][v]) + (acc[2][v] + acc[3][v]));
}

void firImpl (const float* w, int taps, const float* x, float* y, float bias, int n) noexcept
{
    int t = 0;
    for (; t + 4 * lanes <= n; t += 4 * lanes)
        firTile<4, vfloat> (w, taps, x, y, bias, t);
    for (; t + 2 * lanes <= n; t += 2 * lanes)
        firTile<2, vfloat> (w, taps, x, y, bias, t);
    for (; t + lanes <= n; t += lanes)
        firTile<1, vfloat> (w, taps, x, y, bias, t);
    for (; t < n; ++t)
        firTile<1, float> (w, taps, x, y, bias, t);
}

// Does the activation and the skip sum in one pass over the data, so the result is added straight
// from the register. The two arrays must not overlap.
void tanhAccumulateImpl (float* data, float* sum, int count) noexcept
{
    int i = 0;
    for (; i + lanes <= count; i += lanes)
    {
        const vfloat t = vtanhRational (loadv (data + i));
        storev (data + i, t);
        storev (sum + i, loadv (sum + i) + t);
    }
    if (i < count)
    {
        float tail[lanes] = {};
        for (int j = i; j < count; ++j)
            tail[j - i] = data[j];
        storev (tail, vtanhRational (loadv (tail)));
        // Adds to sum for the real elements alone, so nothing past count changes in either array.
        for (int j = i; j < count; ++j)
        {
            data[j] = tail[j - i];
            sum[j] += tail[j - i];
        }
    }
}

void tanhInPlaceImpl (float* data, int count) noexcept { mapInPlace<vtanhRational> (data, count); }
void sigmoidInPlaceImpl (float* data, int count) noexcept { mapInPlace<vsigmoid> (data, count); }
