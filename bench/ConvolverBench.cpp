// Cost of PartitionedConvolver beside juce::dsp::Convolution in its zero-latency forms
// (uniform, and two-stage with a 512-sample head) on the same responses and signal.
// Prints a line per case and, last, the worst ratio ours / cheaper JUCE for responses of
// one second and longer.
#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/fft/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Synthetic responses and a plucked test signal go through our convolver and two JUCE
// configurations, with each process call timed on its own. For each case main interleaves several
// rounds of runOurs and runJuce; both set up a fresh engine and hand it to runTimed, and
// keepQuieter retains the cheapest run of each form. A retained Timing carries the processed audio
// as well as the load, so outputs can be compared along with costs. The stage transforms are timed
// once beforehand, and floorToMean turns them into a lower limit to set beside the measured worst
// block.
constexpr double sampleRate = 48000.0;
constexpr double measuredSeconds = 5.0;
// Blocks that start within this span are processed but not timed: 0.5 s is 24000 samples, or 375
// blocks of 64.
constexpr double warmUpSeconds = 0.5;
// The longest response in main, 5 s at 48 kHz, is exactly this many samples, so a longer case
// there needs this raised too.
constexpr int cabinetMaxLength = 240000; // the cabinet stage's 5 s
constexpr int crossfadeSamples = 2400;
constexpr int rounds = 3;

using Clock = std::chrono::steady_clock;
using Channels = std::vector<std::vector<float>>;

// The fixed seed makes repeated calls return identical data. Channels draw one after the other
// from the same generator, so the second channel of a stereo response differs from the first. The
// length must be above zero, because the decay is divided by it.
Channels makeResponse (int channels, int length)
{
    std::mt19937 generator (1234);
    std::normal_distribution<float> normal (0.0f, 1.0f);
    Channels response (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (length)));
    // ln 1000 is about 6.908, so at i = length the factor is exp(-6.908) = 0.001. For 48000
    // samples the exponent falls by about 0.000144 per sample.
    const double decayPerSample = std::log (1000.0) / static_cast<double> (length); // -60 dB at the end
    for (auto& channel : response)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.1f * normal (generator) * static_cast<float> (std::exp (-decayPerSample * static_cast<double> (i)));
    return response;
}

// Plucked-string-like signal: decaying harmonic notes every 0.4 s with a little noise.
Channels makeSignal (int channels, int length)
{
    std::mt19937 generator (99);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    Channels signal (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (length)));
    // 0.4 s is 19200 samples; a run of 264000 samples therefore holds 13.75 notes, and the six
    // pitches come round again after 2.4 s.
    const int noteLength = static_cast<int> (0.4 * sampleRate);
    for (int i = 0; i < length; ++i)
    {
        const int note = i / noteLength;
        const double t = static_cast<double> (i % noteLength) / sampleRate;
        const double f = notes[note % 6];
        double v = 0.0;
        // Partials fall off as 1/h. The highest is 6 * 329.63 = 1978 Hz, far below half the sample
        // rate, so the signal has no aliases of its own.
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * 3.141592653589793 * f * h * t) / h;
        // At the end of a note the envelope is exp(-2.4), about 0.09, and the next note starts
        // from zero phase.
        v *= std::exp (-6.0 * t) * 0.3;
        // The channels share the tone v, but each takes its own noise value, so a stereo signal is
        // not two identical channels.
        for (auto& channel : signal)
            channel[static_cast<std::size_t> (i)] = static_cast<float> (v) + 0.001f * noise (generator);
    }
    return signal;
}

// Result of one run. A default-constructed Timing, recognised by its empty output, stands for a
// run whose engine could not be set up; keepQuieter and main both test for that.
struct Timing
{
    double corePercent = 0.0;
    double worstToMean = 0.0;
    double p999ToMean = 0.0;
    Channels output;
};

// Runs the whole signal through `process` in blocks; times only the measured part.
Timing runTimed (const Channels& signal, int block, int warmUpSamples, const std::function<void (float* const*, int)>& process)
{
    // The signal must reach at least one whole block past the warm-up, since the mean and the
    // sorted list below need one entry or more.
    Timing timing;
    // Processing is in place, so the engine works on a copy and the caller's signal stays intact
    // for the next round.
    timing.output = signal;
    const auto length = static_cast<int> (signal.front().size());
    std::vector<double> blockSeconds;
    blockSeconds.reserve (static_cast<std::size_t> (length / block + 1));
    // Only whole blocks are processed. With 264000 samples and blocks of 256, the last 64 samples
    // stay as the input in every output and so add nothing to a comparison between two of them.
    for (int pos = 0; pos + block <= length; pos += block)
    {
        // For a mono signal the second pointer is null, so the engine must have been set up for
        // one channel.
        float* pointers[2] = { timing.output[0].data() + pos, timing.output.size() > 1 ? timing.output[1].data() + pos : nullptr };
        const auto start = Clock::now();
        process (pointers, block);
        const auto stop = Clock::now();
        // The test is on the block's start: at 256 samples, the first one timed begins at 24064,
        // which leaves 937 of 1031 blocks; at 64 samples it begins at 24000 and leaves 3750.
        if (pos >= warmUpSamples)
            blockSeconds.push_back (std::chrono::duration<double> (stop - start).count());
    }
    double total = 0.0;
    for (const double s : blockSeconds)
        total += s;
    const double mean = total / static_cast<double> (blockSeconds.size());
    auto sorted = blockSeconds;
    std::sort (sorted.begin(), sorted.end());
    // Processing time over the audio time of the timed blocks. 3750 blocks of 64 samples are 5 s,
    // so a total of 0.05 s gives 1 %.
    timing.corePercent = 100.0 * total / (static_cast<double> (blockSeconds.size()) * block / sampleRate);
    timing.worstToMean = sorted.back() / mean;
    // The index is truncated: of 3750 blocks it is 3745, with four slower ones above it; of 937 it
    // is 935, the second slowest.
    timing.p999ToMean = sorted[static_cast<std::size_t> (0.999 * static_cast<double> (sorted.size() - 1))] / mean;
    return timing;
}

Timing runOurs (const Channels& response, const Channels& signal, int block, int warmUp)
{
    // A new convolver in each call means that no round inherits history from the one before.
    // prepare sets the capacity and loadImpulse follows it; if either fails, an empty Timing is
    // returned.
    meridian::dsp::PartitionedConvolver convolver;
    if (! convolver.prepare (cabinetMaxLength, crossfadeSamples, static_cast<int> (signal.size())))
        return {};
    const float* pointers[2] = { response[0].data(), response.size() > 1 ? response[1].data() : nullptr };
    if (! convolver.loadImpulse (pointers, static_cast<int> (response.size()), static_cast<int> (response[0].size())))
        return {};
    // Capturing by reference is sound here because runTimed has finished with the lambda before
    // convolver leaves scope.
    return runTimed (signal, block, warmUp, [&] (float* const* channels, int n) { convolver.processBlock (channels, n); });
}

Timing runJuce (const Channels& response, const Channels& signal, int block, int warmUp, int headSize)
{
    using juce::dsp::Convolution;
    // A headSize of 0 selects the uniform form; any positive value becomes the head of the
    // two-stage one.
    auto convolution = headSize > 0 ? std::make_unique<Convolution> (Convolution::NonUniform { headSize })
                                    : std::make_unique<Convolution>();
    const auto channels = static_cast<int> (signal.size());
    // The channel count comes from the signal, so the response needs at least as many channels.
    juce::AudioBuffer<float> ir (channels, static_cast<int> (response[0].size()));
    for (int c = 0; c < channels; ++c)
        ir.copyFrom (c, 0, response[static_cast<std::size_t> (c)].data(), ir.getNumSamples());
    convolution->prepare ({ sampleRate, static_cast<juce::uint32> (block), static_cast<juce::uint32> (channels) });
    // Trimming would shorten the response and normalising would scale it. Both stay off so that
    // the output can be compared with ours, and so that the size tested below can equal the
    // original length.
    convolution->loadImpulseResponse (std::move (ir), sampleRate, channels == 2 ? Convolution::Stereo::yes : Convolution::Stereo::no,
                                      Convolution::Trim::no, Convolution::Normalise::no);

    // The engine is built on the convolution's own thread and taken up in process.
    std::vector<float> scratch (static_cast<std::size_t> (block * channels), 0.0f);
    // The channels lie one after the other in scratch. In mono the second pointer is one past the
    // end and is not used, since the AudioBlock is given a single channel.
    float* scratchPointers[2] = { scratch.data(), scratch.data() + block };
    // The reported size becomes the response length once the new engine is in use. 2000 tries with
    // 5 ms pauses limit the wait to somewhat over 10 s, and silent input leaves no signal in the
    // engine's history before timing begins.
    for (int tries = 0; tries < 2000 && convolution->getCurrentIRSize() != static_cast<int> (response[0].size()); ++tries)
    {
        juce::dsp::AudioBlock<float> silent (scratchPointers, static_cast<size_t> (channels), static_cast<size_t> (block));
        convolution->process (juce::dsp::ProcessContextReplacing<float> (silent));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // When the wait runs out, an empty Timing is returned instead of timings of an engine without
    // the full response.
    if (convolution->getCurrentIRSize() != static_cast<int> (response[0].size()))
        return {};

    return runTimed (signal, block, warmUp, [&] (float* const* pointers, int n) {
        juce::dsp::AudioBlock<float> audio (pointers, static_cast<size_t> (channels), static_cast<size_t> (n));
        convolution->process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
}

// Each size divides the next, so at every 2048th sample all the smaller stages complete a block
// too. stageCount must match the number of entries.
constexpr int stagePartSizes[] = { 128, 256, 512, 1024, 2048 };
constexpr int stageCount = 5;

// The work that cannot be moved away from the sample at which an FFT stage completes a block: per
// channel, the forward transform of the window just filled, its product with partition 0 and the
// inverse transform, since each stage's first partition starts one partition size into the response
// and its result is due at the very next sample. Least of many runs, seconds per stage.
std::array<double, stageCount> stageBoundarySeconds (int channels)
{
    std::array<double, stageCount> seconds {};
    for (int s = 0; s < stageCount; ++s)
    {
        const int partSize = stagePartSizes[s];
        meridian::dsp::RealFft fft;
        // A failed prepare discards the stages measured so far and returns zeros for all, which
        // makes floorToMean give 1 for any positive mean.
        if (! fft.prepare (2 * partSize))
            return {};
        meridian::dsp::AlignedFloats time, spectrum, partition, sum, out;
        for (auto* buffer : { &time, &spectrum, &partition, &sum, &out })
            buffer->resize (static_cast<std::size_t> (2 * partSize));
        for (int i = 0; i < 2 * partSize; ++i)
            time[static_cast<std::size_t> (i)] = std::sin (0.01f * static_cast<float> (i));
        // Partition 0 is simply the spectrum of the same test window. Only the time matters; the
        // contents of out are not read.
        fft.forward (time.data(), partition.data());
        // One second is merely a starting value, far above what a run should take.
        double best = 1.0;
        for (int run = 0; run < 300; ++run)
        {
            const auto start = Clock::now();
            for (int c = 0; c < channels; ++c)
            {
                fft.forward (time.data(), spectrum.data());
                sum.clear();
                fft.multiplyAccumulate (spectrum.data(), partition.data(), sum.data());
                fft.inverse (sum.data(), out.data());
            }
            // The least time is kept because interruptions by other work can only lengthen a run.
            best = std::min (best, std::chrono::duration<double> (Clock::now() - start).count());
        }
        seconds[static_cast<std::size_t> (s)] = best;
    }
    return seconds;
}

// Least worst/mean block time that this stage layout allows: the block in which every stage completes
// (each 2048th sample) carries all their transforms, where an average block carries its share; the
// rest of the work (head, spread partitions) is taken as evenly spread already.
double floorToMean (const std::array<double, stageCount>& stageSeconds, int block, double meanBlockSeconds)
{
    double worst = 0.0, average = 0.0;
    for (int s = 0; s < stageCount; ++s)
    {
        // Completions per block: a block of 64 meets the 128 stage 0.5 times on average, and a
        // block of 256 meets it twice.
        const double perBlock = static_cast<double> (block) / stagePartSizes[s];
        // A stage that completes less than once per block still costs one whole transform in the
        // worst block, hence the lower limit of 1. A stage that completes twice per block costs
        // two there as well.
        worst += std::max (1.0, perBlock) * stageSeconds[static_cast<std::size_t> (s)];
        average += perBlock * stageSeconds[static_cast<std::size_t> (s)];
    }
    // The mean is zero when our run failed; no ratio can then be formed.
    if (meanBlockSeconds <= 0.0)
        return 0.0;
    // The stages' average share is taken out of the mean and their worst case put in its place.
    // With a mean of 10 us, an average share of 2 us and a worst case of 7 us, the floor is (8 +
    // 7) / 10 = 1.5. The clamp covers a stage share measured larger than the whole mean.
    return (std::max (0.0, meanBlockSeconds - average) + worst) / meanBlockSeconds;
}

void keepQuieter (Timing& kept, Timing&& candidate)
{
    // While nothing valid is kept, any candidate is taken. After that a failed one cannot win,
    // although its load of 0 would compare as lower.
    if (kept.output.empty() || (! candidate.output.empty() && candidate.corePercent < kept.corePercent))
        kept = std::move (candidate);
}

double relativeDifference (const Channels& a, const Channels& b, int from)
{
    // Largest sample difference over the peak of b, both taken from index `from` on, so the order
    // of the arguments matters. A difference of 0.001 against a peak of 0.5 gives 0.002; a silent
    // b gives 0. b must be at least as large as a in both dimensions.
    double worst = 0.0, peak = 0.0;
    for (std::size_t c = 0; c < a.size(); ++c)
        for (std::size_t i = static_cast<std::size_t> (from); i < a[c].size(); ++i)
        {
            worst = std::max (worst, static_cast<double> (std::abs (a[c][i] - b[c][i])));
            peak = std::max (peak, static_cast<double> (std::abs (b[c][i])));
        }
    return peak > 0.0 ? worst / peak : 0.0;
}
} // namespace

int main()
{
    std::printf ("convolver_bench: %.0f Hz, %.0f s measured after %.1f s warm-up, best of %d rounds, ours prepared for %d samples, build %s\n",
                 sampleRate, measuredSeconds, warmUpSeconds, rounds, cabinetMaxLength,
#ifdef NDEBUG
                 "optimised"
#else
                 "debug"
#endif
    );
    std::printf ("cost in %% of one core; JUCE uniform and two-stage (512 head), both zero latency\n");
    std::printf ("block-time spread as worst and 99.9th-percentile block over the mean block, ours and the cheaper JUCE form;\n"
                 "rel diff: largest difference of our output from JUCE's over its peak\n");
    // Index 0 is mono and 1 is stereo, which the table rows look up as channels - 1.
    const std::array<double, stageCount> stageSeconds[2] = { stageBoundarySeconds (1), stageBoundarySeconds (2) };
    std::printf ("work due at the sample where a stage completes a block (forward, partition 0, inverse), in us:\n");
    for (int c = 0; c < 2; ++c)
    {
        double total = 0.0;
        std::printf ("  %s:", c == 0 ? "mono  " : "stereo");
        for (int s = 0; s < stageCount; ++s)
        {
            std::printf (" %d: %.2f", stagePartSizes[s], stageSeconds[c][static_cast<std::size_t> (s)] * 1e6);
            total += stageSeconds[c][static_cast<std::size_t> (s)];
        }
        std::printf ("; all five (each 2048th sample): %.2f\n", total * 1e6);
    }
    std::printf ("floor: least worst/mean block time this stage layout allows (see the figures above)\n");
    std::printf ("%-6s %-3s %-5s %9s %11s %11s %12s %10s %10s %7s %11s %9s\n", "IR s", "ch", "block", "ours %", "JUCE uni %", "JUCE 512 %",
                 "ours/cheaper", "worst/mean", "p99.9/mean", "floor", "JUCE p99.9", "rel diff");

    double worstRatio = 0.0;
    const int warmUp = static_cast<int> (warmUpSeconds * sampleRate);
    const int length = warmUp + static_cast<int> (measuredSeconds * sampleRate);
    for (const double seconds : { 0.1, 1.0, 5.0 })
        for (const int channels : { 1, 2 })
        {
            // Rounding keeps a product such as 0.1 * 48000 at 4800 even if it falls a hair short
            // in floating point.
            const auto response = makeResponse (channels, static_cast<int> (std::lround (seconds * sampleRate)));
            const auto signal = makeSignal (channels, length);
            for (const int block : { 64, 256 })
            {
                // Interleaved rounds, the least loaded one of each kept: the machine is shared.
                Timing ours, uniform, twoStage;
                for (int round = 0; round < rounds; ++round)
                {
                    keepQuieter (ours, runOurs (response, signal, block, warmUp));
                    keepQuieter (uniform, runJuce (response, signal, block, warmUp, 0));
                    keepQuieter (twoStage, runJuce (response, signal, block, warmUp, 512));
                }
                // The comparison is with whichever JUCE form costs less in this very case, so the
                // reference may change from row to row; a tie goes to the uniform form.
                const auto& cheaperForm = uniform.corePercent <= twoStage.corePercent ? uniform : twoStage;
                const double cheaper = cheaperForm.corePercent;
                const double ratio = ours.corePercent / cheaper;
                if (seconds >= 1.0)
                    worstRatio = std::max (worstRatio, ratio);
                // A printed -1 means that one of the two outputs is missing. The warm-up is left
                // out of the comparison, as it is out of the timing.
                const double difference = ours.output.empty() || uniform.output.empty() ? -1.0 : relativeDifference (ours.output, uniform.output, warmUp);
                // Turns the load back into seconds per block: 2 % at 64 samples is 0.02 * 64 /
                // 48000, about 26.7 us.
                const double meanBlockSeconds = ours.corePercent / 100.0 * block / sampleRate;
                const double floor = floorToMean (stageSeconds[channels - 1], block, meanBlockSeconds);
                std::printf ("%-6.1f %-3d %-5d %9.3f %11.3f %11.3f %12.3f %10.2f %10.2f %7.2f %11.2f %9.1e\n", seconds, channels, block,
                             ours.corePercent, uniform.corePercent, twoStage.corePercent, ratio, ours.worstToMean,
                             ours.p999ToMean, floor, cheaperForm.p999ToMean, difference);
                // Flushed per row so that progress shows during a long run even when the output
                // goes to a pipe.
                std::fflush (stdout);
            }
        }

    std::printf ("worst ratio ours/JUCE (cheaper zero-latency form), responses of 1 s and longer: %.3f\n", worstRatio);
    return 0;
}
