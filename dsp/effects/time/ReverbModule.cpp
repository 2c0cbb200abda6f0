/*
 * Adds a reverb tail to audio in place, on one or two channels. Work goes in chunks: the input is
 * gated and copied to scratch, run through eight parallel combs and four allpasses in series per
 * channel, given a slow wobble for one type, then delayed, high-passed and added to the caller's
 * buffer. The setters turn type and decay into ramp targets that the tank follows sample by
 * sample. prepare sizes the lines and must succeed before process does anything. Both channels
 * share the write positions, the LFO and the ramps, so these move once per sample however many
 * channels run.
 */
#include "dsp/effects/time/ReverbModule.h"

#include "dsp/effects/plumbing/ChannelPointers.h"
#include "dsp/math/DspMath.h"
#include "dsp/math/Prewarp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE4_1__)
    #include <smmintrin.h>
#endif

namespace meridian::dsp
{
namespace
{
// What sets one reverb type apart. roomBase feeds roomSizeFor and through it the comb feedback;
// damping and width go to setVoicing.
struct TypeVoicing
{
    float roomBase, damping, width;
};
// Indexed directly by type, so an index outside 0 to 5 would read past the table; setType clamps
// for that reason.
constexpr TypeVoicing typeTable[6] { { 0.15f, 0.85f, 0.9f }, { 0.35f, 0.5f, 0.8f }, { 0.85f, 0.3f, 1.0f },
                                     { 0.6f, 0.15f, 1.0f },  { 0.25f, 0.7f, 0.45f }, { 0.7f, 0.25f, 1.0f } };
// Line lengths in samples at 44100 Hz, which sizeTank scales to the running rate. They differ from
// one another so that the echoes of the combs do not pile up on the same instants.
constexpr int combTuning[8] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allpassTuning[4] { 556, 441, 341, 225 };
// Extra samples, also at 44100 Hz, on every line of the second channel. Both tanks get the same
// mono input, so this alone makes their outputs differ.
constexpr int stereoSpread = 23;
// setVoicing multiplies this by 3, so wet1 and wet2 add up to about 1.
constexpr float fixedWet = 0.33333334f;
constexpr float fixedGain = 0.015f;

// Room size from decay: each doubling adds 0.25 to the type's base. With decay held to 0.5 to 2
// the shift is -0.25 to +0.25, so type 2 at decay 2 gives 0.85 + 0.25 = 1.10, clamped to 0.98, and
// type 0 at decay 0.5 gives -0.10, clamped to 0.05.
float roomSizeFor (int type, float decay) noexcept
{
    const float r = 0.25f * static_cast<float> (dspmath::log2 (decay)) + typeTable[type].roomBase;
    return std::clamp (r, 0.05f, 0.98f);
}

// Relaxed order is enough for a value that stands by itself, but it promises nothing about the
// order in which two parameters are seen to change.
float load (const std::atomic<float>* p) noexcept { return p->load (std::memory_order_relaxed); }

#if defined(__SSE4_1__)
// flushTiny in each lane.
__m128 flushTinyLanes (__m128 v) noexcept
{
    const __m128 tiny = _mm_set1_ps (1e-15f), minusTiny = _mm_set1_ps (-1e-15f);
    // The mask is set where v lies strictly between the two limits, and andnot turns those lanes
    // to +0. A NaN fails both comparisons and so passes through unchanged.
    return _mm_andnot_ps (_mm_and_ps (_mm_cmplt_ps (v, tiny), _mm_cmpgt_ps (v, minusTiny)), v);
}
#endif
} // namespace

// Starts a linear glide from wherever the value is now, even in the middle of an earlier glide.
void reverbModule::Ramp::set (float value) noexcept
{
    // A repeated target must not restart the glide: setting the same value every block would
    // otherwise keep pushing its end away.
    if (nearlyEqual (value, target))
        return;
    target = value;
    // With no length to glide over, the value jumps; this also keeps the division below from
    // dividing by zero.
    if (rampLength < 1)
    {
        current = value;
        remaining = 0;
    }
    else
    {
        remaining = rampLength;
        step = (value - current) / static_cast<float> (rampLength);
    }
}

float reverbModule::Ramp::next() noexcept
{
    if (remaining >= 1)
    {
        --remaining;
        // The last step takes the target itself rather than adding, so rounding in the steps
        // leaves no residue. From 0 to 1 over 4 samples it returns 0.25, 0.5, 0.75 and then
        // exactly 1.
        current = remaining == 0 ? target : current + step;
    }
    return current;
}

// Ends any glide at its target and sets the length for later ones. The target is kept, so call
// this after the targets are set if the sound is to start there.
void reverbModule::Ramp::snap (int length) noexcept
{
    rampLength = length;
    current = target;
    remaining = 0;
    step = 0.0f;
}

reverbModule::reverbModule()
{
    // The length has to be in place before setVoicing, which divides by it; the snap that follows
    // then drops the glides this starts.
    for (auto* r : { &dampSm, &feedbackSm, &drySm, &wet1Sm, &wet2Sm })
        r->rampLength = 441;
    setVoicing ({});
    for (auto* r : { &dampSm, &feedbackSm, &drySm, &wet1Sm, &wet2Sm })
        r->snap (441);
    voicedRoomSize = roomSizeFor (type, decay);
    estimateTail();
}

// Turns a voicing into ramp targets. Room size 0.05 to 0.98 maps to feedback 0.714 to 0.9744,
// below 1, so the combs die away. Freeze sets feedback to 1, damping to 0 and the input to
// nothing, so the combs keep circulating what they hold.
void reverbModule::setVoicing (const Voicing& v) noexcept
{
    const bool freeze = v.freeze >= 0.5f;
    dampSm.set (freeze ? 0.0f : v.damping * 0.4f);
    feedbackSm.set (freeze ? 1.0f : v.roomSize * 0.28f + 0.7f);
    drySm.set (v.dry * 2.0f);
    // wet1 scales a channel's own tank and wet2 the opposite one. At the fixed wet level a width
    // of 0.8 gives about 0.9 and 0.1; a width of 1 gives no crossfeed at all.
    wet1Sm.set (3.0f * v.wet * (1.0f + v.width) / 2.0f);
    wet2Sm.set (3.0f * v.wet * (1.0f - v.width) / 2.0f);
    inputGain = freeze ? 0.0f : fixedGain;
}

void reverbModule::applyVoicing() noexcept
{
    voicedRoomSize = roomSizeFor (type, decay);
    Voicing v;
    v.roomSize = voicedRoomSize;
    v.damping = typeTable[type].damping;
    v.width = typeTable[type].width;
    v.wet = fixedWet;
    // The tank must yield wet signal alone, because renderChunk adds its result to a buffer that
    // still holds the dry input.
    v.dry = 0.0f;
    v.freeze = 0.0f;
    setVoicing (v);
}

// Tail in seconds: the predelay plus the time the longest comb, 1617 + 23 = 1640 samples at 44100
// Hz, needs to fall to a thousandth, with one more pass for the first trip. Feedback 0.9744 takes
// about 266 passes, so about 9.9 s. Rerun it whenever type, decay or predelay changes.
void reverbModule::estimateTail() noexcept
{
    const double fb = 0.7 + 0.28 * static_cast<double> (roomSizeFor (type, decay));
    tail = static_cast<float> (predelayMs * 0.001 + (dspmath::log2 (0.001) / dspmath::log2 (fb) + 1.0) * 1640.0 / 44100.0);
}

void reverbModule::setType (int newType) noexcept
{
    newType = std::clamp (newType, 0, 5);
    if (newType == type)
        return;
    type = newType;
    applyVoicing();
    estimateTail();
}

// A value that is not finite is dropped and the last mix stays; clamp alone would let a NaN
// through to the output.
void reverbModule::setMix (float m) noexcept
{
    if (std::isfinite (m))
        mix = std::clamp (m, 0.0f, 1.0f);
}

void reverbModule::setDecay (float d) noexcept
{
    if (! std::isfinite (d))
        return;
    d = std::clamp (d, 0.5f, 2.0f);
    // Skips the logarithms and the new voicing when nothing has really changed, which makes it
    // cheap to call with the same value again and again.
    if (nearlyEqual (d, decay))
        return;
    decay = d;
    applyVoicing();
    estimateTail();
}

void reverbModule::setPredelayMs (float ms) noexcept
{
    if (! std::isfinite (ms))
        return;
    // The upper limit of 100 ms is what prepare sizes the predelay line for; raise one and the
    // other has to follow.
    ms = std::clamp (ms, 0.0f, 100.0f);
    if (ms == predelayMs)
        return;
    predelayMs = ms;
    estimateTail();
}

void reverbModule::setHighPassHz (float hz) noexcept
{
    if (! std::isfinite (hz) || hz == hpfHz)
        return;
    // Kept as asked for, without the limits: the upper one depends on the sample rate, so
    // designHighPass applies it afresh whenever prepare changes the rate.
    hpfHz = hz;
    designHighPass();
}

// Coefficients for a state-variable filter whose high-pass output is the input minus k times the
// band-pass minus the low-pass, hence the three hpM weights. The cutoff stays between 1 Hz and
// 0.49 of the rate, 23520 Hz at 48000, as the prewarp has no usable value at half the rate. The
// filter's states are left alone.
void reverbModule::designHighPass() noexcept
{
    hpRate = sampleRate;
    const double f = std::min (std::max (static_cast<double> (hpfHz), 1.0), 0.49 * sampleRate);
    const double g = dspmath::prewarp (f, sampleRate);
    const double k = 1.4142271248762552;
    hpA1 = 1.0 / (1.0 + g * (g + k));
    hpA2 = g * hpA1;
    hpA3 = g * hpA2;
    hpM0 = 1.0;
    hpM1 = -k;
    hpM2 = -1.0;
}

// Allocates, so it belongs in prepare and not in the render path. Integer division rounds down: at
// 48000 Hz the first comb gets 1116 * 48000 / 44100 = 1214 samples on the left and 1239 on the
// right. No line is shorter than one sample, as the loops that walk them need a length to advance
// by.
void reverbModule::sizeTank()
{
    const auto rate = static_cast<long long> (std::floor (sampleRate));
    for (int c = 0; c < 2; ++c)
    {
        const int spread = c == 0 ? 0 : stereoSpread;
        for (int i = 0; i < 8; ++i)
        {
            const auto len = std::max (1LL, (combTuning[i] + spread) * rate / 44100);
            comb[c][i].buffer.assign (static_cast<size_t> (len), 0.0f);
        }
        for (int i = 0; i < 4; ++i)
        {
            const auto len = std::max (1LL, (allpassTuning[i] + spread) * rate / 44100);
            allpass[c][i].buffer.assign (static_cast<size_t> (len), 0.0f);
        }
    }
    tankReady = true;
}

bool reverbModule::prepare (const StageSpec& spec)
{
    // Withdrawn first, so that a rejected spec or a failed allocation leaves process returning
    // early instead of running on half-sized buffers.
    prepared = false;
    if (! spec.isUsable (1000.0, 768000.0, 2))
        return false;

    const double rate = spec.sampleRate;
    sampleRate = rate;
    channels = spec.numChannels;
    chunkSize = std::min (spec.maxBlockSize, 8192);
    // Needs the new sampleRate set above. The voicing likewise comes before the snap below, so
    // that playback starts on the targets and does not glide towards them.
    designHighPass();
    applyVoicing();
    estimateTail();
    sizeTank();
    rampRate = rate;
    const int rampLength = static_cast<int> (std::floor (0.01 * rate));
    for (auto* r : { &dampSm, &feedbackSm, &drySm, &wet1Sm, &wet2Sm })
        r->snap (rampLength);
    // Sizing has zeroed the lines but not their indices or damping stores, and an index left over
    // from a longer line could lie past the end of the new one.
    for (int c = 0; c < 2; ++c)
        clearTankChannel (c);
    // Entries 0 and 1 carry the input and then the tank's output; entries 2 and 3 carry the
    // filtered wet signal.
    for (auto& s : scratch)
        s.assign (static_cast<size_t> (chunkSize), 0.0f);
    for (auto* v : { &tankInput, &tankDamp, &tankFeedback, &tankOut[0], &tankOut[1] })
        v->assign (static_cast<size_t> (chunkSize), 0.0f);
    // The damping and feedback arrays have just been zeroed, so glideTank must not take them as
    // still filled.
    tankHeld = 0;
    for (int c = 0; c < 2; ++c)
    {
        // The 8 spare samples keep the longest delay shorter than the line: 4800 of 4808 at 48000
        // Hz. One added length then always brings a negative read index back into range.
        predelayLine[c].assign (static_cast<size_t> (std::ceil (0.1 * rate)) + 8, 0.0f);
        // The modulated delay reaches 12 + 3 = 15 ms at most, which is 720 of 968 samples at 48000
        // Hz.
        modLine[c].assign (static_cast<size_t> (std::ceil (0.02 * rate)) + 8, 0.0f);
        channelActive[c] = false;
    }
    predelayWrite = modWrite = 0;
    lfoPhase = 0.0f;
    std::fill (std::begin (hpState1), std::end (hpState1), 0.0f);
    std::fill (std::begin (hpState2), std::end (hpState2), 0.0f);
    hpFlushCounter = 0;
    inputRampLength = std::max (1, static_cast<int> (std::lround (0.005 * rate)));
    inputRampStep = 1.0f / static_cast<float> (inputRampLength);
    inputRamp = 0;
    started = false;
    cleared = true;
    lastChunk = 0;
    prepared = true;
    return true;
}

void reverbModule::clearTankChannel (int c) noexcept
{
    for (auto& cb : comb[c])
    {
        std::fill (cb.buffer.begin(), cb.buffer.end(), 0.0f);
        cb.index = 0;
        cb.store = 0.0f;
    }
    for (auto& ap : allpass[c])
    {
        std::fill (ap.buffer.begin(), ap.buffer.end(), 0.0f);
        ap.index = 0;
    }
}

// Leaves the write positions and the LFO alone, since the other channel may still be using them.
void reverbModule::clearChannel (int c) noexcept
{
    clearTankChannel (c);
    hpState1[c] = hpState2[c] = 0.0f;
    std::fill (predelayLine[c].begin(), predelayLine[c].end(), 0.0f);
    std::fill (modLine[c].begin(), modLine[c].end(), 0.0f);
    channelActive[c] = false;
}

// Silences the tail without allocating. The ramps always jump to their targets, but the costly
// clearing is skipped if nothing has been rendered since the last one. With started off, the next
// block begins with the input gate fully open or fully shut rather than fading.
void reverbModule::reset() noexcept
{
    const int rampLength = static_cast<int> (std::floor (0.01 * sampleRate));
    for (auto* r : { &dampSm, &feedbackSm, &drySm, &wet1Sm, &wet2Sm })
        r->snap (rampLength);
    started = false;
    if (cleared)
        return;
    cleared = true;
    for (int c = 0; c < 2; ++c)
        clearChannel (c);
    predelayWrite = modWrite = 0;
    lfoPhase = 0.0f;
}

void reverbModule::process (float* const* channelData, int numChannels, int numSamples, bool inputOn) noexcept
{
    if (numChannels < 0 || numSamples < 0 || ! prepared || numChannels > channels || numSamples == 0)
        return;
    if (! hasChannelPointers (channelData, numChannels))
        return;
    // A channel that drops out is wiped once, so that its old tail does not sound when it comes
    // back later.
    for (int c = numChannels; c < 2; ++c)
        if (channelActive[c])
            clearChannel (c);
    if (numChannels == 0)
    {
        // Without channels there is nothing to render, but ramps, LFO and positions still move on
        // by the length of the block.
        advance (numSamples, inputOn);
        return;
    }
    // Blocks longer than the buffers are split: with a chunk of 512, 1200 samples run as 512, 512
    // and 176.
    for (int offset = 0; offset < numSamples; offset += chunkSize)
        renderChunk (channelData, numChannels, offset, std::min (chunkSize, numSamples - offset), inputOn);
}

// Moves the clocks by n samples without reading or writing audio. Keep it in step with the render
// path: whatever moves per sample there and is shared by the channels has its counterpart here.
void reverbModule::advance (int n, bool inputOn) noexcept
{
    if (! prepared || n <= 0)
        return;
    for (auto* r : { &dampSm, &feedbackSm, &drySm, &wet1Sm, &wet2Sm })
    {
        const int steps = std::min (n, r->remaining);
        for (int i = 0; i < steps; ++i)
            r->next();
    }
    if (! started)
    {
        inputRamp = inputOn ? inputRampLength : 0;
        started = true;
    }
    const int rampTarget = inputOn ? inputRampLength : 0;
    inputRamp = inputRamp < rampTarget ? std::min (rampTarget, inputRamp + n) : std::max (rampTarget, inputRamp - n);
    if (type == modulated)
    {
        const auto increment = static_cast<float> (0.45 / sampleRate);
        // Added one step at a time, as runModulation does, so the phase collects the same float
        // rounding as if the samples had been rendered.
        for (int i = 0; i < n; ++i)
        {
            lfoPhase += increment;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;
        }
        // Summed in 64 bits, as a large n could overflow an int before the remainder is taken. The
        // position moves for the modulated type alone, as in renderChunk.
        modWrite = static_cast<int> ((modWrite + static_cast<long long> (n)) % static_cast<long long> (modLine[0].size()));
    }
    predelayWrite = static_cast<int> ((predelayWrite + static_cast<long long> (n)) % static_cast<long long> (predelayLine[0].size()));
    hpFlushCounter = (hpFlushCounter + n) % 64;
    lastChunk = 0;
}

// Copies the input to scratch through a short fade that follows inputOn. With the input off the
// tank is fed zeros, so the existing tail rings on.
void reverbModule::fillTankInput (float* const* channelData, int numChannels, int offset, int n, bool inputOn) noexcept
{
    if (! started)
    {
        inputRamp = inputOn ? inputRampLength : 0;
        started = true;
    }
    const int rampTarget = inputOn ? inputRampLength : 0;
    for (int c = 0; c < numChannels; ++c)
    {
        const float* in = channelData[c] + offset;
        float* out = scratch[static_cast<size_t> (c)].data();
        if (inputRamp != rampTarget)
        {
            // Each channel walks its own copy of the ramp, so both get the same fade; the member
            // moves once, after the loop.
            int ramp = inputRamp;
            for (int i = 0; i < n; ++i)
            {
                if (ramp < rampTarget)
                    ++ramp;
                else if (ramp > rampTarget)
                    --ramp;
                const float x = in[i];
                // Anything not finite becomes zero here, before it can enter the combs, where
                // feedback would keep it going round.
                if (! std::isfinite (x) || ramp == 0)
                    out[i] = 0.0f;
                else
                    out[i] = ramp == inputRampLength ? x : x * static_cast<float> (ramp) * inputRampStep;
            }
        }
        else if (inputRamp == 0)
        {
            std::fill (out, out + n, 0.0f);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
        }
    }
    inputRamp = inputRamp < rampTarget ? std::min (rampTarget, inputRamp + n) : std::max (rampTarget, inputRamp - n);
}

/** Four of a channel's combs over n samples, in step so that their feedback chains overlap. Each
    reads its line before writing it, as one sample at a time would, and sum gets their outputs
    added in the combs' order. */
void reverbModule::runFourCombs (Comb* combs, const float* x, const float* damp, const float* fb, float* sum, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        int piece = n - i; // up to the first line's wrap
        // Stopping at whichever line ends first lets the inner loop run without wrap checks. If
        // one comb has 14 samples left and the others more, the piece is 14, and that comb alone
        // goes back to index 0.
        for (int q = 0; q < 4; ++q)
            piece = std::min (piece, static_cast<int> (combs[q].buffer.size()) - combs[q].index);
        float* __restrict l0 = combs[0].buffer.data() + combs[0].index;
        float* __restrict l1 = combs[1].buffer.data() + combs[1].index;
        float* __restrict l2 = combs[2].buffer.data() + combs[2].index;
        float* __restrict l3 = combs[3].buffer.data() + combs[3].index;
        float s0 = combs[0].store, s1 = combs[1].store, s2 = combs[2].store, s3 = combs[3].store;
        for (int k = 0; k < piece; ++k)
        {
            // d weighs the old store against the sample just read: 0 feeds the sample back as it
            // is, larger values take more off the highs at every pass.
            const float d = damp[i + k], keep = 1.0f - d, f = fb[i + k], in = x[i + k];
            const float o0 = l0[k], o1 = l1[k], o2 = l2[k], o3 = l3[k];
            s0 = flushTiny (o0 * keep + s0 * d);
            s1 = flushTiny (o1 * keep + s1 * d);
            s2 = flushTiny (o2 * keep + s2 * d);
            s3 = flushTiny (o3 * keep + s3 * d);
            l0[k] = flushTiny (s0 * f + in);
            l1[k] = flushTiny (s1 * f + in);
            l2[k] = flushTiny (s2 * f + in);
            l3[k] = flushTiny (s3 * f + in);
            // The undamped reads go to the output. The brackets fix the order of the additions
            // because float sums depend on it, and runEightCombs adds in the same order.
            sum[i + k] = (((sum[i + k] + o0) + o1) + o2) + o3;
        }
        combs[0].store = s0, combs[1].store = s1, combs[2].store = s2, combs[3].store = s3;
        for (int q = 0; q < 4; ++q)
            if ((combs[q].index += piece) >= static_cast<int> (combs[q].buffer.size()))
                combs[q].index = 0;
        i += piece;
    }
}

void reverbModule::runEightCombs (Comb* combs, const float* x, const float* damp, const float* fb, float* sum, int n) noexcept
{
#if defined(__SSE4_1__)
    // runFourCombs twice, with each four combs in the lanes of one vector: every lane does the
    // scalar's operations in the scalar's order, and the sum takes the eight outputs in turn.
    const auto storeLanes = [] (float* const* to, int k, __m128 v)
    {
        _mm_store_ss (to[0] + k, v);
        _mm_store_ss (to[1] + k, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ss (to[2] + k, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 2, 2)));
        _mm_store_ss (to[3] + k, _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)));
    };
    for (int i = 0; i < n;)
    {
        int piece = n - i; // up to the first line's wrap
        for (int q = 0; q < 8; ++q)
            piece = std::min (piece, static_cast<int> (combs[q].buffer.size()) - combs[q].index);
        float* lines[8];
        for (int q = 0; q < 8; ++q)
            lines[q] = combs[q].buffer.data() + combs[q].index;
        __m128 low = _mm_setr_ps (combs[0].store, combs[1].store, combs[2].store, combs[3].store);
        __m128 high = _mm_setr_ps (combs[4].store, combs[5].store, combs[6].store, combs[7].store);
        for (int k = 0; k < piece; ++k)
        {
            const float d = damp[i + k], f = fb[i + k];
            const __m128 dv = _mm_set1_ps (d), keep = _mm_set1_ps (1.0f - d), fv = _mm_set1_ps (f), in = _mm_set1_ps (x[i + k]);
            // Lanes from and to the lines by register: a vector load of scalars just stored (or
            // scalar loads of a vector just stored) would wait for the stores.
            const float o0 = lines[0][k], o1 = lines[1][k], o2 = lines[2][k], o3 = lines[3][k];
            const float o4 = lines[4][k], o5 = lines[5][k], o6 = lines[6][k], o7 = lines[7][k];
            low = flushTinyLanes (_mm_add_ps (_mm_mul_ps (_mm_setr_ps (o0, o1, o2, o3), keep), _mm_mul_ps (low, dv)));
            high = flushTinyLanes (_mm_add_ps (_mm_mul_ps (_mm_setr_ps (o4, o5, o6, o7), keep), _mm_mul_ps (high, dv)));
            storeLanes (lines, k, flushTinyLanes (_mm_add_ps (_mm_mul_ps (low, fv), in)));
            storeLanes (lines + 4, k, flushTinyLanes (_mm_add_ps (_mm_mul_ps (high, fv), in)));
            sum[i + k] = (((((((sum[i + k] + o0) + o1) + o2) + o3) + o4) + o5) + o6) + o7;
        }
        // The damping state lives in the two vectors during the piece and has to return to the
        // combs here, or the next piece would start from old values.
        alignas (16) float stores[8];
        _mm_store_ps (stores, low);
        _mm_store_ps (stores + 4, high);
        for (int q = 0; q < 8; ++q)
        {
            combs[q].store = stores[q];
            if ((combs[q].index += piece) >= static_cast<int> (combs[q].buffer.size()))
                combs[q].index = 0;
        }
        i += piece;
    }
#else
    runFourCombs (combs, x, damp, fb, sum, n);
    // Adds onto the sum left by the first four, so the outputs still go in from comb 0 to comb 7.
    runFourCombs (combs + 4, x, damp, fb, sum, n);
#endif
}

/** An allpass over n samples in place. */
void reverbModule::runAllpass (Allpass& ap, float* io, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        const int piece = std::min (n - i, static_cast<int> (ap.buffer.size()) - ap.index);
        float* __restrict line = ap.buffer.data() + ap.index;
        int k = 0;
#if defined(__SSE4_1__)
        // Four samples at a time: no sample of a piece depends on another.
        for (; k + 4 <= piece; k += 4)
        {
            const __m128 bufout = _mm_loadu_ps (line + k), in = _mm_loadu_ps (io + i + k);
            _mm_storeu_ps (line + k, flushTinyLanes (_mm_add_ps (_mm_mul_ps (bufout, _mm_set1_ps (0.5f)), in)));
            _mm_storeu_ps (io + i + k, _mm_sub_ps (bufout, in));
        }
#endif
        // Takes the last one to three samples of a piece, or the whole piece where SSE4.1 is not
        // there. Both values are read before either is overwritten, since the work is done in
        // place.
        for (; k < piece; ++k)
        {
            const float bufout = line[k], in = io[i + k];
            line[k] = flushTiny (bufout * 0.5f + in);
            io[i + k] = bufout - in;
        }
        if ((ap.index += piece) >= static_cast<int> (ap.buffer.size()))
            ap.index = 0;
        i += piece;
    }
}

// glideTank must have filled the damping and feedback arrays for these n samples. x and out have
// to be separate buffers: out is zeroed first, because the combs add to it, and x is read after
// that.
void reverbModule::runTank (int channel, const float* x, float* out, int n) noexcept
{
    std::fill (out, out + n, 0.0f);
    auto& combs = comb[static_cast<size_t> (channel)];
    runEightCombs (combs.data(), x, tankDamp.data(), tankFeedback.data(), out, n);
    for (auto& ap : allpass[static_cast<size_t> (channel)])
        runAllpass (ap, out, n);
}

// Writes the per-sample damping and feedback once per chunk for both channels. If each channel
// stepped the ramps itself, they would glide twice as fast in stereo and differ between the sides.
void reverbModule::glideTank (int n) noexcept
{
    if (dampSm.atRest() && feedbackSm.atRest())
    {
        // At rest every entry is the same pair, written again only when the pair changes or the
        // chunk is longer than what holds it.
        const auto same = [] (float a, float b) { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); };
        if (tankHeld > 0 && ! (same (tankDamp[0], dampSm.current) && same (tankFeedback[0], feedbackSm.current)))
            tankHeld = 0;
        // tankHeld counts the leading entries that already hold the pair. After a chunk of 512,
        // one of 300 writes nothing and one of 600 fills just entries 512 to 599.
        if (n > tankHeld)
        {
            std::fill (tankDamp.begin() + tankHeld, tankDamp.begin() + n, dampSm.current);
            std::fill (tankFeedback.begin() + tankHeld, tankFeedback.begin() + n, feedbackSm.current);
            tankHeld = n;
        }
        return;
    }
    // The arrays are about to hold a glide instead of one constant pair, so the next chunk at rest
    // has to fill them again.
    tankHeld = 0;
    for (int i = 0; i < n; ++i)
    {
        tankDamp[static_cast<size_t> (i)] = dampSm.next();
        tankFeedback[static_cast<size_t> (i)] = feedbackSm.next();
    }
}

// The tank's output goes to a buffer of its own, as the mix below still needs the input in io. The
// branch at rest gives what the ramps would, without stepping them.
void reverbModule::runTankMono (int n) noexcept
{
    float* io = scratch[0].data();
    float* x = tankInput.data();
    float* sum = tankOut[0].data();
    glideTank (n);
    for (int i = 0; i < n; ++i)
        x[i] = io[i] * inputGain;
    runTank (0, x, sum, n);
    if (drySm.atRest() && wet1Sm.atRest())
    {
        const float dry = drySm.current, wet1 = wet1Sm.current;
        for (int i = 0; i < n; ++i)
            io[i] = dry * io[i] + wet1 * sum[i];
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float dry = drySm.next();
        const float wet1 = wet1Sm.next();
        io[i] = dry * io[i] + wet1 * sum[i];
    }
}

void reverbModule::runTankStereo (int n) noexcept
{
    float* io0 = scratch[0].data();
    float* io1 = scratch[1].data();
    float* x = tankInput.data();
    float* out0 = tankOut[0].data();
    float* out1 = tankOut[1].data();
    glideTank (n);
    // Both channels go in as one sum, so a sound on one side alone still excites both tanks.
    for (int i = 0; i < n; ++i)
        x[i] = (io0[i] + io1[i]) * inputGain;
    runTank (0, x, out0, n);
    runTank (1, x, out1, n);
    if (drySm.atRest() && wet1Sm.atRest() && wet2Sm.atRest())
    {
        const float dry = drySm.current, wet1 = wet1Sm.current, wet2 = wet2Sm.current;
        for (int i = 0; i < n; ++i)
        {
            // Both inputs are taken before either output is written, because the mix replaces them
            // in place.
            const float in0 = io0[i];
            const float in1 = io1[i];
            io0[i] = dry * in0 + wet1 * out0[i] + wet2 * out1[i];
            io1[i] = dry * in1 + wet1 * out1[i] + wet2 * out0[i];
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float in0 = io0[i];
        const float in1 = io1[i];
        const float dry = drySm.next();
        const float wet1 = wet1Sm.next();
        const float wet2 = wet2Sm.next();
        io0[i] = dry * in0 + wet1 * out0[i] + wet2 * out1[i];
        io1[i] = dry * in1 + wet1 * out1[i] + wet2 * out0[i];
    }
}

// A delay swinging 3 ms either side of 12 ms at 0.45 Hz, 432 to 720 samples at 48000 Hz, which
// bends the pitch of the tail slightly.
void reverbModule::runModulation (int numChannels, int n) noexcept
{
    const auto increment = static_cast<float> (0.45 / sampleRate);
    const auto depth = static_cast<float> (0.003 * sampleRate);
    const auto centre = static_cast<float> (0.012 * sampleRate);
    const auto length = static_cast<int> (modLine[0].size());
    for (int i = 0; i < n; ++i)
    {
        lfoPhase += increment;
        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            auto& l = modLine[static_cast<size_t> (c)];
            float* io = scratch[static_cast<size_t> (c)].data();
            l[static_cast<size_t> (modWrite)] = io[i];
            // The second channel runs a quarter cycle ahead. The phase may go past 1 here; the
            // sine repeats, so it needs no wrap.
            const float phase = lfoPhase + (c == 1 ? 0.25f : 0.0f);
            const auto lfo = static_cast<float> (dspmath::sin (static_cast<double> (phase * static_cast<float> (dspmath::twoPi))));
            double position = modWrite - (static_cast<double> (lfo) * depth + centre);
            while (position < 0.0)
                position += length;
            auto i0 = static_cast<int> (position);
            const auto frac = static_cast<float> (position - i0);
            // A position just below zero can round up to exactly length when length is added,
            // which would index one past the end.
            if (i0 >= length)
                i0 -= length;
            const int i1 = i0 + 1 >= length ? 0 : i0 + 1;
            io[i] = l[static_cast<size_t> (i0)] + frac * (l[static_cast<size_t> (i1)] - l[static_cast<size_t> (i0)]);
        }
        if (++modWrite >= length)
            modWrite = 0;
    }
}

// Clears both states of a channel if either is not finite, since each feeds the other, and flushes
// tiny ones so that a fading tail does not linger in very small, slow numbers.
void reverbModule::checkHighPassStates() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        if (! std::isfinite (hpState1[c]) || ! std::isfinite (hpState2[c]))
            hpState1[c] = hpState2[c] = 0.0f;
        hpState1[c] = flushTiny (hpState1[c]);
        hpState2[c] = flushTiny (hpState2[c]);
    }
}

// Delays the tank's output, high-passes it and scales it by mix into scratch 2 and 3. Returns
// false if any wet sample was not finite; the caller must then not use them.
bool reverbModule::runPredelayAndHighPass (int numChannels, int n) noexcept
{
    const auto length = static_cast<int> (predelayLine[0].size());
    const int delay = static_cast<int> (std::floor (predelayMs * 0.001 * sampleRate));
    bool finiteWet = true;
    // The filter states in locals: the stores into the lines could otherwise be stores to them,
    // which would then go through memory every sample.
    float state1[2] { hpState1[0], hpState1[1] }, state2[2] { hpState2[0], hpState2[1] };
    const int count = std::min (numChannels, 2);
    for (int i = 0; i < n; ++i)
    {
        // With the write position at 100, a delay of 480 and a line of 4808, this gives -380 and
        // then 4428.
        int readIndex = predelayWrite - delay;
        if (readIndex < 0)
            readIndex += length;
        for (int c = 0; c < count; ++c)
        {
            auto& l = predelayLine[static_cast<size_t> (c)];
            // Written before the read, so that a delay of 0 returns the current sample and not one
            // from a whole line ago.
            l[static_cast<size_t> (predelayWrite)] = scratch[static_cast<size_t> (c)][static_cast<size_t> (i)];
            const double x = l[static_cast<size_t> (readIndex)];
            const double s1 = state1[c];
            const double s2 = state2[c];
            const double bp = hpA1 * s1 + hpA2 * (x - s2);
            const double lp = s2 + hpA2 * s1 + hpA3 * (x - s2);
            state1[c] = static_cast<float> (2.0 * bp - s1);
            state2[c] = static_cast<float> (2.0 * lp - s2);
            const double y = hpM0 * x + hpM1 * bp + hpM2 * lp;
            const auto wet = static_cast<float> (y * mix);
            finiteWet = finiteWet && std::isfinite (wet);
            scratch[static_cast<size_t> (2 + c)][static_cast<size_t> (i)] = wet;
        }
        if (++predelayWrite >= length)
            predelayWrite = 0;
        if (++hpFlushCounter >= 64)
        {
            hpFlushCounter = 0;
            // checkHighPassStates works on the members, so the locals go out to them and come
            // back. The counter runs on across chunks, which keeps the check at every 64 samples
            // whatever the block size.
            std::copy_n (state1, 2, hpState1);
            std::copy_n (state2, 2, hpState2);
            checkHighPassStates();
            std::copy_n (hpState1, 2, state1);
            std::copy_n (hpState2, 2, state2);
        }
    }
    std::copy_n (state1, 2, hpState1);
    std::copy_n (state2, 2, hpState2);
    return finiteWet;
}

void reverbModule::renderChunk (float* const* channelData, int numChannels, int offset, int n, bool inputOn) noexcept
{
    // Set before the lines are touched: the reset further down would otherwise skip its clearing
    // and leave the bad values in place.
    cleared = false;
    for (int c = 0; c < numChannels; ++c)
        channelActive[c] = true;

    fillTankInput (channelData, numChannels, offset, n, inputOn);
    if (numChannels == 1)
        runTankMono (n);
    else
        runTankStereo (n);
    if (type == modulated)
        runModulation (numChannels, n);
    const bool finiteWet = runPredelayAndHighPass (numChannels, n);
    for (int c = 0; c < 2; ++c)
        if (! std::isfinite (hpState1[c]) || ! std::isfinite (hpState2[c]))
            hpState1[c] = hpState2[c] = 0.0f;
    lastChunk = n;

    // On a bad result the whole chunk of wet signal is dropped and the tank emptied. Nothing has
    // been added yet, so the caller keeps the dry input for this chunk.
    if (! finiteWet)
    {
        reset();
        return;
    }
    for (int c = 0; c < numChannels; ++c)
    {
        float* out = channelData[c] + offset;
        const float* wet = scratch[static_cast<size_t> (2 + c)].data();
        for (int i = 0; i < n; ++i)
            out[i] += wet[i];
    }
}

// Mix arrives in percent, so 50 becomes 0.5. The setters do their own range checks, and the costly
// ones return early on an unchanged value.
void updateReverbFromSnapshot (reverbModule& engine, const ParameterSnapshot& s) noexcept
{
    engine.setType (std::clamp (s.reverbType, 0, 5));
    engine.setMix (s.reverbMix * 0.01f);
    engine.setDecay (s.reverbDecay);
    engine.setPredelayMs (s.reverbPredelay);
    engine.setHighPassHz (s.reverbHpfHz);
}

// A source that is null leaves its setting as it was.
void updateReverbFromParameters (reverbModule& engine, const ReverbParameterSources& p) noexcept
{
    // Checked before the cast, as converting a NaN or an infinity to int is undefined. The float
    // setters make this check themselves.
    if (p.type != nullptr && std::isfinite (load (p.type)))
        engine.setType (std::clamp (static_cast<int> (roundedChoice (load (p.type))), 0, 5));
    if (p.mix != nullptr)
        engine.setMix (load (p.mix) * 0.01f);
    if (p.decay != nullptr)
        engine.setDecay (load (p.decay));
    if (p.predelay != nullptr)
        engine.setPredelayMs (load (p.predelay));
    if (p.hpfHz != nullptr)
        engine.setHighPassHz (load (p.hpfHz));
}
} // namespace meridian::dsp
