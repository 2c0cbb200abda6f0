/*
 * Runs a stack of dilated convolution layers, grouped in arrays, that are steered by a condition
 * signal and feed a running skip sum. The constructor reads the weights in a fixed order and marks
 * layers that a combined kernel can handle. For each piece of audio, processPiece obtains the
 * condition, then passes two signals from array to array: the residual signal and the head output
 * that starts the next skip sum. Layers share scratch signals whose rows are packed by the piece's
 * frame count. resizeState must size everything before processing.
 */
#include "capture/nam/models/WaveNet.h"

#include "capture/nam/kernels/Kernels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
namespace
{
/** The kernels' form of an activation; false when the kernels have none. */
bool plainActivationOf (const Activation& activation, kernels::PlainActivation& plain) noexcept
{
    // The kernels take a single negative slope, so an activation with a slope per channel has to
    // go through Activation::apply.
    if (activation.hasChannelSlopes())
        return false;
    switch (activation.kind())
    {
        case Activation::Kind::tanh: plain = kernels::PlainActivation::tanh; return true;
        case Activation::Kind::relu: plain = kernels::PlainActivation::relu; return true;
        // With one slope for all channels these two kinds compute the same function; the slope is
        // passed separately.
        case Activation::Kind::leakyRelu:
        case Activation::Kind::prelu: plain = kernels::PlainActivation::leakyRelu; return true;
        case Activation::Kind::identity: plain = kernels::PlainActivation::identity; return true;
        default: return false;
    }
}
} // namespace

WaveNet::WaveNet (const WaveNetConfig& config, const std::vector<float>& weights, double expectedSampleRate,
                  std::unique_ptr<DSP> conditionModel)
    : DSP (config.inChannels, config.outChannels(), expectedSampleRate), condition (std::move (conditionModel))
{
    // The count is checked before anything is read, so the loading below can assume an exact fit.
    const long long needed = config.weightCount();
    if ((long long) weights.size() < needed)
        throw std::runtime_error ("Too few weights: the WaveNet needs " + std::to_string (needed) + " but "
                                  + std::to_string (weights.size()) + " were provided.");
    if ((long long) weights.size() > needed)
        throw std::runtime_error ("Weight mismatch: assigned " + std::to_string (needed) + " weights, but "
                                  + std::to_string (weights.size()) + " were provided.");
    conditionSize = config.arrays.front().conditionSize;
    if (condition != nullptr)
    {
        if (condition->NumInputChannels() != config.inChannels)
            throw std::runtime_error ("Condition model has " + std::to_string (condition->NumInputChannels())
                                      + " inputs, the WaveNet " + std::to_string (config.inChannels));
        // The condition model's output rows are read by every array, so each array must expect
        // that same width.
        for (const auto& a : config.arrays)
            if (a.conditionSize != condition->NumOutputChannels())
                throw std::runtime_error ("Condition model has " + std::to_string (condition->NumOutputChannels())
                                          + " outputs, but a layer array expects condition_size " + std::to_string (a.conditionSize));
        // Both models advance frame by frame on the same input, so their rates have to agree
        // exactly.
        if (condition->GetExpectedSampleRate() != expectedSampleRate)
            throw std::runtime_error ("Condition model sample rate (" + std::to_string (condition->GetExpectedSampleRate())
                                      + ") differs from the WaveNet's (" + std::to_string (expectedSampleRate) + ")");
    }
    else if (config.conditionDsp)
        throw std::runtime_error ("WaveNet condition model missing");

    // The read order is the file format: per array the rechannel, then for each layer the
    // convolution, mixer, optional 1x1s and active FiLMs by slot, then the array's head. Post-head
    // convolutions and the head scale follow. Moving one load would shift all weights after it.
    WeightReader reader (weights.data(), weights.size());
    for (const auto& ac : config.arrays)
    {
        Array a;
        a.config = ac;
        a.rechannel = DenseConv (ac.inputSize, ac.channels, 1, 1, false, 1);
        a.rechannel.load (reader);
        for (int j = 0; j < ac.numLayers(); ++j)
        {
            Layer l;
            // This is the convolution's and mixer's output width. The gated and blended modes read
            // 2 * bottleneck rows of it, the second half driving the secondary activation.
            const int g = ac.convWidth (j);
            l.mode = ac.gatingModes[(size_t) j];
            l.primary = ac.activations[(size_t) j];
            l.secondary = ac.secondaryActivations[(size_t) j];
            l.conv = DenseConv (ac.channels, g, ac.kernelSizes[(size_t) j], ac.dilations[(size_t) j], true, ac.groupsInput);
            l.conv.load (reader);
            l.mixin = DenseConv (ac.conditionSize, g, 1, 1, false, ac.groupsInputMixin);
            l.mixin.load (reader);
            if (ac.layer1x1Active)
            {
                l.layer1x1 = DenseConv (ac.bottleneck, ac.channels, 1, 1, true, ac.layer1x1Groups);
                l.layer1x1.load (reader);
            }
            if (ac.head1x1Active)
            {
                l.head1x1 = DenseConv (ac.bottleneck, ac.head1x1OutChannels, 1, 1, true, ac.head1x1Groups);
                l.head1x1.load (reader);
            }
            for (int s = 0; s < numFilmSlots; ++s)
                if (ac.films[(size_t) s].active)
                    loadFilm (l.films[(size_t) s], ac.films[(size_t) s], ac.conditionSize, ac.filmDim (s, j), reader);
            l.history.configure (ac.channels, l.conv.lookback());
            a.layers.push_back (std::move (l));
        }
        a.head = DenseConv (ac.skipWidth(), ac.headOutChannels, ac.headKernelSize, 1, ac.headBias, 1);
        a.head.load (reader);
        a.headHistory.configure (ac.skipWidth(), a.head.lookback());
        // A FiLM before the convolution changes the history's frames in place, while the residual
        // sum still needs the unmodified input. The input then has to live outside the history.
        a.historyHoldsInput = ! ac.films[convPreFilm].active;
        // This needs historyHoldsInput and the loaded convolutions, so it comes after both.
        markPlainLayers (a);
        arrays.push_back (std::move (a));
    }
    if (config.head)
    {
        postActivation = config.head->activation;
        const auto& ks = config.head->kernelSizes;
        for (size_t q = 0; q < ks.size(); ++q)
        {
            PostConv p;
            // Two kernels give headOutChannels to channels, then channels to outChannels; a single
            // kernel goes directly from the first width to the last.
            const int in = q == 0 ? config.arrays.back().headOutChannels : config.head->channels;
            const int out = q + 1 == ks.size() ? config.head->outChannels : config.head->channels;
            p.conv = DenseConv (in, out, ks[q], 1, true, 1);
            p.conv.load (reader);
            p.history.configure (in, p.conv.lookback());
            postHead.push_back (std::move (p));
        }
    }
    headScale = reader.next();
    reader.expectEnd ("WaveNet");

    prewarmSamples = config.prewarmWithoutCondition();
    // The two lengths overlap by one sample, so 100 and 24 give 123. The sum is made in 64 bits
    // and capped to fit an int.
    if (condition != nullptr)
        prewarmSamples = (int) std::min (2147483647LL, (long long) prewarmSamples - 1 + condition->GetPrewarmSamples());
    conditionRows.resize ((size_t) conditionSize);
}

WaveNet::~WaveNet() = default;

void WaveNet::SetPrewarmOnReset (bool shouldPrewarm)
{
    DSP::SetPrewarmOnReset (shouldPrewarm);
    if (condition != nullptr)
        condition->SetPrewarmOnReset (shouldPrewarm);
}

void WaveNet::markPlainLayers (Array& a)
{
    const auto& c = a.config;
    // The activation can join the convolution's pass when there is no gating and the activated
    // signal goes straight into the skip sum. This mark is independent of the plain kernel below
    // and is used by runLayer, which also checks the FiLMs.
    for (auto& l : a.layers)
        l.activatesInConv = l.mode == GatingMode::none && ! c.head1x1Active && plainActivationOf (l.primary, l.plainActivation)
                            && l.plainActivation != kernels::PlainActivation::identity;
    bool anyFilm = false;
    for (const auto& f : c.films)
        anyFilm = anyFilm || f.active;
    // A plain kernel covers the whole layer: convolution, mixer, activation, skip and residual.
    // Its arguments have one channel count and no place for FiLMs, groups or a head 1x1, hence
    // these conditions, including equal channels and bottleneck.
    const bool arrayQualifies = ! anyFilm && a.historyHoldsInput && c.layer1x1Active && ! c.head1x1Active && c.groupsInput == 1
                                && c.groupsInputMixin == 1 && c.layer1x1Groups == 1 && c.conditionSize <= kernels::maxPlainChannels
                                && c.channels == c.bottleneck && c.channels <= kernels::maxPlainChannels;
    if (! arrayQualifies)
        return;
    for (auto& l : a.layers)
    {
        if (l.mode != GatingMode::none || ! plainActivationOf (l.primary, l.plainActivation))
            continue;
        // The kernel is looked up by channels, taps and activation. A null result leaves the layer
        // to runLayer, so one array may mix both kinds.
        l.plainKernel = kernels::active().plainLayerFor (c.channels, l.conv.taps(), l.plainActivation);
        l.plain = l.plainKernel != nullptr;
    }
}

void WaveNet::loadFilm (Film& film, const FilmParams& params, int conditionWidth, int dim, WeightReader& reader)
{
    film.active = true;
    film.shift = params.shift;
    film.dim = dim;
    // The mixer outputs dim scale rows, followed by dim shift rows when shift is on: dim 8 gives
    // 16 rows.
    film.mixer = DenseConv (conditionWidth, (params.shift ? 2 : 1) * dim, 1, 1, true, params.groups);
    film.mixer.load (reader);
}

void WaveNet::resizeState (int maxBufferSize)
{
    // Longer blocks run in pieces, so each layer's signals and history windows stay in the cache.
    const int maxFrames = std::min (std::max (maxBufferSize, 1), maxPieceFrames);
    // Histories and scratch are sized for this many frames, so processPiece must not be given
    // more.
    pieceFrames = maxFrames;
    pieceInputs.assign ((size_t) NumInputChannels(), nullptr);
    pieceOutputs.assign ((size_t) NumOutputChannels(), nullptr);
    int widest = std::max (conditionSize, NumInputChannels());
    int widestFilm = 1;
    for (auto& a : arrays)
    {
        const auto& c = a.config;
        // The shared signals must hold the widest use in any array. The factor 2 covers the signal
        // and gate halves of a gated layer.
        widest = std::max ({ widest, c.channels, 2 * c.bottleneck, c.skipWidth(), c.headOutChannels });
        for (auto& l : a.layers)
        {
            l.history.resize (maxFrames);
            // The weights and fixed sizes are filled in here; the null pointers and zero strides
            // are set by runPlainLayer on each call. The pointers refer to the layer's own
            // convolutions and hold as long as those weights stay where they are.
            if (l.plain)
                l.plainArgs = { l.conv.weightData(), l.conv.biasData(), l.mixin.weightData(), l.layer1x1.weightData(),
                                l.layer1x1.biasData(), c.channels, l.conv.taps(), l.conv.dilation(), l.plainActivation,
                                l.primary.negativeSlope(), nullptr, 0, nullptr, nullptr, 0, nullptr, 0, c.conditionSize, 0 };
            for (const auto& f : l.films)
                if (f.active)
                    widestFilm = std::max (widestFilm, f.mixer.outChannels());
        }
        a.headHistory.resize (maxFrames);
        a.x.resize (c.channels, maxFrames);
        a.headOut.resize (c.headOutChannels, maxFrames);
    }
    for (auto& p : postHead)
    {
        p.history.resize (maxFrames);
        p.out.resize (p.conv.outChannels(), maxFrames);
        widest = std::max (widest, p.conv.outChannels());
    }
    inputSignal.resize (NumInputChannels(), maxFrames);
    conditionSignal.resize (conditionSize, maxFrames);
    conditionFilmed.resize (conditionSize, maxFrames);
    z.resize (widest, maxFrames);
    scratch.resize (widest, maxFrames);
    filmScratch.resize (widestFilm, maxFrames);
    skip.resize (widest, maxFrames);
    preActivation.resize (widest, maxFrames);
    // The condition model is called from processPiece, so a piece is the longest block it sees.
    if (condition != nullptr)
        condition->SetMaxBufferSize (maxFrames);
}

void WaveNet::applyFilm (const Film& film, float* u, std::ptrdiff_t uStride, const float* c, int n) noexcept
{
    // Scratch signals are packed per block: row r of a block of n frames starts at r * n.
    const std::ptrdiff_t s = n;
    film.mixer.apply (c, s, filmScratch.get(), s, n);
    for (int r = 0; r < film.dim; ++r)
    {
        float* row = u + r * uStride;
        const float* scale = filmScratch.get() + r * s;
        if (film.shift)
        {
            // Shift rows follow the scale rows: with dim 4, row 1 takes its scale from row 1 and
            // its shift from row 5.
            const float* offset = filmScratch.get() + (film.dim + r) * s;
            for (int t = 0; t < n; ++t)
                row[t] = row[t] * scale[t] + offset[t];
        }
        else
            for (int t = 0; t < n; ++t)
                row[t] *= scale[t];
    }
}

void WaveNet::runLayer (Array& array, Layer& l, const float* x, std::ptrdiff_t xStride, float* next, std::ptrdiff_t nextStride,
                        const float* c, int n) noexcept
{
    const auto& cfg = array.config;
    const int C = cfg.channels;
    const int B = cfg.bottleneck;
    const int G = l.conv.outChannels();
    const std::ptrdiff_t s = n;

    float* h = l.history.beginWrite (n);
    const std::ptrdiff_t hs = l.history.stride();
    // When runArray or the previous layer already wrote the input into this history, h equals x
    // and no copy is needed. This relies on beginWrite giving the same address until commit.
    // Otherwise the copy keeps x intact for the residual sum.
    if (h != x)
        copyRows (x, xStride, h, hs, C, n);
    if (l.films[convPreFilm].active)
        applyFilm (l.films[convPreFilm], h, hs, c, n);
    // Without FiLMs between them the convolution and the input mixer run as one pass.
    const bool mixerFused = ! l.films[convPostFilm].active && ! l.films[inputMixinPreFilm].active && ! l.films[inputMixinPostFilm].active;
    // Without FiLMs around it either, the activation and the skip sum join that pass too.
    const bool activatedInConv = mixerFused && l.activatesInConv && ! l.films[activationPreFilm].active
                                 && ! l.films[activationPostFilm].active;
    // The first form also adds the activated rows to skip and leaves them in z, so the later
    // activation and skip steps must be passed over.
    if (activatedInConv)
        l.conv.applyWithMixerActivated (h, hs, l.mixin, c, s, z.get(), s, skip.get(), s, l.plainActivation,
                                        l.primary.negativeSlope(), n);
    else if (mixerFused)
        l.conv.applyWithMixer (h, hs, l.mixin, c, s, z.get(), s, n);
    else
        l.conv.apply (h, hs, z.get(), s, n);
    // x may still point into this history and is read again for the residual, so committing must
    // leave those frames in place.
    l.history.commit (n);
    if (l.films[convPostFilm].active)
        applyFilm (l.films[convPostFilm], z.get(), s, c, n);

    const float* mixInput = c;
    if (l.films[inputMixinPreFilm].active)
    {
        // The FiLM works on a copy because later FiLMs and layers still read the original
        // condition.
        copyRows (c, s, conditionFilmed.get(), s, conditionSize, n);
        applyFilm (l.films[inputMixinPreFilm], conditionFilmed.get(), s, c, n);
        mixInput = conditionFilmed.get();
    }
    if (l.films[inputMixinPostFilm].active)
    {
        // This FiLM must scale the mixer's part alone, so that part is built in zeroed scratch and
        // added to z afterwards.
        zeroRows (scratch.get(), s, G, n);
        l.mixin.accumulate (mixInput, s, scratch.get(), s, n);
        applyFilm (l.films[inputMixinPostFilm], scratch.get(), s, c, n);
        addRows (scratch.get(), s, z.get(), s, G, n);
    }
    else if (! mixerFused)
        l.mixin.accumulate (mixInput, s, z.get(), s, n);
    if (l.films[activationPreFilm].active)
        applyFilm (l.films[activationPreFilm], z.get(), s, c, n);

    // Activation: the activated signal a ends up in z's first B rows.
    float* a = z.get();
    // The skip sum is already done when the convolution's pass took it, or when a plain tanh layer
    // takes it with its activation.
    const bool fusedSkip = activatedInConv
                           || (l.mode == GatingMode::none && l.primary.kind() == Activation::Kind::tanh
                               && ! l.films[activationPostFilm].active && ! cfg.head1x1Active);
    switch (l.mode)
    {
        case GatingMode::none:
            if (activatedInConv)
                break;
            // Rows in z and skip are packed at stride n, so B rows form one run of B * n values.
            // The activated values must also remain in z, where the residual step reads them.
            if (fusedSkip)
                kernels::active().tanhAccumulate (z.get(), skip.get(), B * n);
            else
                l.primary.apply (z.get(), s, B, n);
            break;
        case GatingMode::gated:
            // The first B rows carry the signal and the next B the gate; their product replaces
            // the signal rows.
            l.primary.apply (z.get(), s, B, n);
            l.secondary.apply (z.get() + B * s, s, B, n);
            for (int r = 0; r < B; ++r)
            {
                float* out = z.get() + r * s;
                const float* gate = z.get() + (B + r) * s;
                for (int t = 0; t < n; ++t)
                    out[t] *= gate[t];
            }
            break;
        case GatingMode::blended:
            // The activation overwrites z, so its input is saved for the blend. With alpha 0.25,
            // an activated value of 0.8 and an input of 0.4 give 0.2 + 0.3 = 0.5.
            copyRows (z.get(), s, preActivation.get(), s, B, n);
            l.primary.apply (z.get(), s, B, n);
            l.secondary.apply (z.get() + B * s, s, B, n);
            for (int r = 0; r < B; ++r)
            {
                float* out = z.get() + r * s;
                const float* alpha = z.get() + (B + r) * s;
                const float* before = preActivation.get() + r * s;
                for (int t = 0; t < n; ++t)
                    out[t] = alpha[t] * out[t] + (1.0f - alpha[t]) * before[t];
            }
            break;
    }
    if (l.films[activationPostFilm].active)
        applyFilm (l.films[activationPostFilm], a, s, c, n);

    // Residual: next = x + layer1x1 (a), written where the next layer reads its input.
    if (cfg.layer1x1Active && ! (l.mode == GatingMode::blended && l.films[layer1x1PostFilm].active))
        l.layer1x1.applyPlus (a, s, x, xStride, next, nextStride, n);
    else
    {
        // Without a 1x1 the input passes on unchanged. next equals x when both are array.x, and
        // the copy is then skipped.
        if (next != x)
            copyRows (x, xStride, next, nextStride, C, n);
        if (cfg.layer1x1Active)
        {
            // An active 1x1 reaches this branch only in blended mode with its FiLM active, so the
            // FiLM is applied without another test.
            l.layer1x1.apply (a, s, scratch.get(), s, n);
            applyFilm (l.films[layer1x1PostFilm], scratch.get(), s, c, n);
            addRows (scratch.get(), s, next, nextStride, C, n);
        }
    }

    if (cfg.head1x1Active)
    {
        // The skip sum then takes the projected signal in place of a. Scratch is free again, as
        // the residual has already been added to next.
        l.head1x1.apply (a, s, scratch.get(), s, n);
        if (l.films[head1x1PostFilm].active)
            applyFilm (l.films[head1x1PostFilm], scratch.get(), s, c, n);
        addRows (scratch.get(), s, skip.get(), s, cfg.skipWidth(), n);
    }
    else if (! fusedSkip)
        addRows (a, s, skip.get(), s, B, n);
}

// A plain layer's input always sits in its own history (plain arrays keep no FiLM before the
// convolution), so x is where the history's next frames go.
inline void WaveNet::runPlainLayer (Layer& l, const float* x, std::ptrdiff_t xStride, float* next, std::ptrdiff_t nextStride,
                                    const float* c, int n) noexcept
{
    auto& args = l.plainArgs;
    args.x = x;
    args.xStride = xStride;
    args.condition = c;
    args.conditionStride = n;
    args.next = next;
    args.nextStride = nextStride;
    args.skip = skip.get();
    args.skipStride = n;
    // The kernel writes next and adds to skip itself. It runs before the commit, while x still
    // marks the current frames of this history.
    l.plainKernel (args, n);
    l.history.commit (n);
}

void WaveNet::runArray (Array& array, const float* in, std::ptrdiff_t inStride, const float* headIn, const float* c, int n) noexcept
{
    const auto& cfg = array.config;
    const std::ptrdiff_t s = n;
    // Each layer's input goes straight into its convolution's history (and the residual sum into the
    // next layer's), unless a FiLM modulates the convolution input: then it lives in array.x.
    auto& layers = array.layers;
    float* x = array.historyHoldsInput ? layers.front().history.beginWrite (n) : array.x.get();
    std::ptrdiff_t xStride = array.historyHoldsInput ? layers.front().history.stride() : s;
    array.rechannel.apply (in, inStride, x, xStride, n);
    // The previous array's head output is the starting value of this skip sum, so its width must
    // match this array's skipWidth.
    if (headIn != nullptr)
        copyRows (headIn, s, skip.get(), s, cfg.skipWidth(), n);
    else
        zeroRows (skip.get(), s, cfg.skipWidth(), n);
    for (size_t j = 0; j < layers.size(); ++j)
    {
        // The last layer has no successor, so its result goes to array.x, where processPiece picks
        // it up as the next array's input.
        const bool intoHistory = array.historyHoldsInput && j + 1 < layers.size();
        float* next = intoHistory ? layers[j + 1].history.beginWrite (n) : array.x.get();
        const std::ptrdiff_t nextStride = intoHistory ? layers[j + 1].history.stride() : s;
        if (layers[j].plain)
            runPlainLayer (layers[j], x, xStride, next, nextStride, c, n);
        else
            runLayer (array, layers[j], x, xStride, next, nextStride, c, n);
        x = next;
        xStride = nextStride;
    }
    if (array.head.lookback() == 0) // a 1x1 head needs no history
    {
        array.head.apply (skip.get(), s, array.headOut.get(), s, n);
        return;
    }
    float* h = array.headHistory.beginWrite (n);
    // A longer head kernel needs earlier frames of the skip sum, which the shared skip signal does
    // not keep.
    copyRows (skip.get(), s, h, array.headHistory.stride(), cfg.skipWidth(), n);
    array.head.apply (h, array.headHistory.stride(), array.headOut.get(), s, n);
    array.headHistory.commit (n);
}

void WaveNet::processBlock (const float* const* input, float* const* output, int n) noexcept
{
    if (n <= pieceFrames)
    {
        processPiece (input, output, n);
        return;
    }
    // With pieceFrames 64, a block of 150 runs as 64, 64 and 22 frames. The histories carry over,
    // so the pieces join up.
    for (int start = 0; start < n; start += pieceFrames)
    {
        for (size_t ch = 0; ch < pieceInputs.size(); ++ch)
            pieceInputs[ch] = input[ch] + start;
        for (size_t ch = 0; ch < pieceOutputs.size(); ++ch)
            pieceOutputs[ch] = output[ch] + start;
        processPiece (pieceInputs.data(), pieceOutputs.data(), std::min (pieceFrames, n - start));
    }
}

void WaveNet::processPiece (const float* const* input, float* const* output, int n) noexcept
{
    const std::ptrdiff_t s = n;
    // A mono input is read where it is (output is written only at the end, so in place is fine).
    const float* in = input[0];
    if (NumInputChannels() > 1)
    {
        // Several inputs are gathered into rows a fixed stride apart, the layout the convolutions
        // read.
        for (int ch = 0; ch < NumInputChannels(); ++ch)
            std::copy (input[ch], input[ch] + n, inputSignal.get() + ch * s);
        in = inputSignal.get();
    }
    // Without a condition model the input itself is the condition, so conditionSize rows are read
    // from it.
    const float* c = in;
    if (condition != nullptr)
    {
        // The row addresses depend on n, so they are set again for each piece.
        for (int r = 0; r < conditionSize; ++r)
            conditionRows[(size_t) r] = conditionSignal.get() + r * s;
        condition->process (input, conditionRows.data(), n);
        c = conditionSignal.get();
    }

    const float* headIn = nullptr;
    for (auto& a : arrays)
    {
        runArray (a, in, s, headIn, c, n);
        in = a.x.get();
        // Each array keeps its own x and headOut, so the next array can read them while it writes
        // its own.
        headIn = a.headOut.get();
    }

    Signal& last = arrays.back().headOut;
    const int lastRows = last.rows();
    if (postHead.empty())
    {
        for (int o = 0; o < NumOutputChannels(); ++o)
        {
            const float* row = last.get() + o * s;
            float* out = output[o];
            for (int t = 0; t < n; ++t)
                out[t] = row[t] * headScale;
        }
        return;
    }
    // The scale has to come before the post-head, because its activations are generally not linear
    // and scaling afterwards would give another result.
    for (int r = 0; r < lastRows; ++r)
    {
        float* row = last.get() + r * s;
        for (int t = 0; t < n; ++t)
            row[t] *= headScale;
    }
    const Signal* result = &last;
    for (auto& p : postHead)
    {
        float* h = p.history.beginWrite (n);
        copyRows (result->get(), s, h, p.history.stride(), p.conv.inChannels(), n);
        // The activation comes before each convolution and acts on the new frames in the history.
        // Stored frames are therefore already activated and must not be activated again, and the
        // last convolution's output is left linear.
        postActivation.apply (h, p.history.stride(), p.conv.inChannels(), n);
        p.conv.apply (h, p.history.stride(), p.out.get(), s, n);
        p.history.commit (n);
        result = &p.out;
    }
    // Since s equals n, row o ends where row o + 1 begins, and exactly n frames are copied.
    for (int o = 0; o < NumOutputChannels(); ++o)
        std::copy (result->get() + o * s, result->get() + (o + 1) * s, output[o]);
}
} // namespace quillmark::nam
