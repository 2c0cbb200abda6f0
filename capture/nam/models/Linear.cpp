/*
 * Checks the settings of a FIR filter, stores its taps in reverse and filters each input channel
 * into the output of the same index. All channels share one set of taps and one bias but keep
 * separate histories, which carry past samples from block to block. The convolution itself is done
 * by a kernel function chosen at construction.
 */
#include "capture/nam/models/Linear.h"

#include "capture/nam/detail/JsonRead.h"
#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/detail/Limits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quillmark::nam
{
LinearConfig LinearConfig::parse (const nlohmann::json& config)
{
    using namespace detail;
    LinearConfig c;
    c.receptiveField = readIntKey (config, "receptive_field", "Linear config", 1, limits::maxLookback);
    c.bias = readBoolKey (config, "bias", "Linear config");
    c.inChannels = readIntKeyOr (config, "in_channels", "Linear config", 1, limits::maxChannels, 1);
    c.outChannels = readIntKeyOr (config, "out_channels", "Linear config", 1, limits::maxChannels, 1);
    if (hasKey (config, "implementation"))
    {
        std::string text = readString (config["implementation"], "Linear config 'implementation'");
        std::string lower = text;
        std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char ch) { return (char) std::tolower (ch); });
        static const char* const known[] = { "auto", "direct", "legacy", "old", "fft", "partitioned_fft", "partitioned-fft" };
        // The name is matched without regard to case but not stored, so each accepted name leads
        // to the same direct filter. The error quotes the original spelling.
        if (std::none_of (std::begin (known), std::end (known), [&] (const char* k) { return lower == k; }))
            throw std::runtime_error ("Unsupported Linear implementation: " + text);
    }
    detail::chargeState ((long long) c.receptiveField * std::min (c.inChannels, c.outChannels) * 3);
    return c;
}

Linear::Linear (const LinearConfig& config, const std::vector<float>& weights, double expectedSampleRate)
    : DSP (config.inChannels, config.outChannels, expectedSampleRate), taps (config.receptiveField)
{
    // The bias, if present, follows the taps: a receptive field of 4 with bias needs 5 numbers.
    if (weights.size() != (size_t) taps + (config.bias ? 1u : 0u))
        throw std::runtime_error ("Params vector does not match expected size based on architecture parameters");
    reversedTaps.resize ((size_t) taps);
    // Weights h0, h1, h2 are stored as h2, h1, h0, so the first tap meets the oldest sample as the
    // kernel walks forward in time.
    for (int k = 0; k < taps; ++k)
        reversedTaps[(size_t) k] = weights[(size_t) (taps - 1 - k)];
    if (config.bias)
        bias = weights[(size_t) taps];
    histories.resize ((size_t) std::min (config.inChannels, config.outChannels));
    // A filter of taps coefficients needs taps - 1 earlier samples besides the current one.
    for (auto& h : histories)
        h.configure (1, taps - 1);
    fir = kernels::active().fir;
}

void Linear::resizeState (int maxBufferSize)
{
    for (auto& h : histories)
        h.resize (maxBufferSize);
}

void Linear::processBlock (const float* const* input, float* const* output, int n) noexcept
{
    for (size_t ch = 0; ch < histories.size(); ++ch)
    {
        auto& h = histories[ch];
        float* x = h.beginWrite (n);
        // The input is copied before the filter writes output[ch], so a channel can be processed
        // in place.
        std::memcpy (x, input[ch], sizeof (float) * (size_t) n);
        fir (reversedTaps.data(), taps, x, output[ch], bias, n);
        h.commit (n);
    }
    // With 1 input and 2 outputs, output 1 has no history and is filled with zeros. Inputs beyond
    // the output count are ignored.
    for (int ch = (int) histories.size(); ch < NumOutputChannels(); ++ch)
        std::fill (output[ch], output[ch] + n, 0.0f);
}
} // namespace quillmark::nam
