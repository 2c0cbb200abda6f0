// Capture model speed and rendering.
//   capture_bench MODEL.nam [--block N] [--seconds S] [--slim X] [--kernels avx2|baseline]
//     prints the real-time factor (processing time / audio time, one thread, 48 kHz) as its last line.
//   capture_bench MODEL.nam --render IN.f32 OUT.f32 [--block N] [--slim X]
//     writes the model's output for a raw float32 mono input: load, select the size, reset for
//     48 kHz and the block (which prewarms), then consecutive blocks.

#include "capture/nam/kernels/Kernels.h"
#include "capture/nam/ModelLoader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace nam = quillmark::nam;

constexpr double sampleRate = 48000.0;

// Reads a whole file in binary mode, since it serves both the model text and raw float samples.
// Failure to open throws, and main turns that into a message and exit code 1.
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw std::runtime_error ("cannot read " + path);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** Plucked-string-like test signal: decaying harmonics restarted every 0.25 s, a little noise. */
std::vector<float> guitarLikeSignal (size_t numSamples)
{
    std::vector<float> out (numSamples);
    // The fixed seed makes the signal the same in each run, so checksums of runs with equal
    // settings can be compared.
    std::uint32_t seed = 12345;
    const double notes[] = { 82.4, 110.0, 146.8, 196.0, 246.9, 329.6 };
    for (size_t i = 0; i < numSamples; ++i)
    {
        // 12000 samples are 0.25 s at 48 kHz. Sample 30000 falls in the third note, 146.8 Hz, at t
        // = 0.125 s.
        const size_t noteIndex = (i / 12000) % 6;
        const double t = (double) (i % 12000) / sampleRate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (2.0 * M_PI * notes[noteIndex] * h * t) / h;
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed scale to 0 up to just under 1, which gives noise within
        // ±0.005.
        const double noise = ((double) (seed >> 8) / 16777216.0 - 0.5) * 0.01;
        out[i] = (float) (0.3 * v * std::exp (-t * 6.0) + noise);
    }
    return out;
}

// Returns 0 on success, 1 when the model, the CPU or the output file fails, and 2 for wrong
// arguments.
int run (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: capture_bench MODEL.nam [--block N] [--seconds S] [--slim X] [--kernels avx2|baseline]\n"
                     "       capture_bench MODEL.nam --render IN.f32 OUT.f32 [--block N] [--slim X]\n";
        return 2;
    }
    const std::string modelPath = argv[1];
    int block = 64;
    double seconds = 10.0;
    // Negative means "not given": the model then keeps the size it was loaded with, and a model
    // without sizes is accepted.
    double slim = -1.0;
    std::string renderIn, renderOut, kernelChoice;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        // An option that stands last without its value matches none of the branches below and is
        // reported as unknown.
        const bool hasNext = i + 1 < argc;
        if (a == "--block" && hasNext)
            block = std::atoi (argv[++i]);
        else if (a == "--seconds" && hasNext)
            seconds = std::atof (argv[++i]);
        else if (a == "--slim" && hasNext)
            slim = std::atof (argv[++i]);
        else if (a == "--kernels" && hasNext)
            kernelChoice = argv[++i];
        else if (a == "--render" && i + 2 < argc)
        {
            renderIn = argv[++i];
            renderOut = argv[++i];
        }
        else
        {
            std::cerr << "unknown argument " << a << "\n";
            return 2;
        }
    }
    // Text that is not a number reads as 0 and so ends up as a block of 1; the loops below step by
    // the block and need it positive.
    if (block < 1)
        block = 1;
    // Set before the model is loaded, reset or run. Any other word leaves the current kernels in
    // place; the report names the active ones.
    if (kernelChoice == "baseline")
        nam::kernels::useAvx2 (false);
    else if (kernelChoice == "avx2" && ! nam::kernels::useAvx2 (true))
    {
        std::cerr << "AVX2/FMA not available on this CPU\n";
        return 1;
    }

    auto model = nam::loadCaptureText (readFile (modelPath));
    if (slim >= 0.0)
    {
        auto* slimmable = dynamic_cast<nam::SlimmableModel*> (model.get());
        if (slimmable == nullptr)
        {
            std::cerr << "the model has no sizes to select\n";
            return 1;
        }
        slimmable->SetSlimmableSize (slim);
    }
    // The process calls below pass exactly one channel pointer in each direction.
    if (model->NumInputChannels() != 1 || model->NumOutputChannels() != 1)
    {
        std::cerr << "only mono models are supported here\n";
        return 1;
    }
    model->Reset (sampleRate, block);

    if (! renderIn.empty())
    {
        const std::string raw = readFile (renderIn);
        // Whole floats only: a file of 10 bytes gives two samples and its last two bytes are
        // dropped.
        std::vector<float> in (raw.size() / sizeof (float));
        std::memcpy (in.data(), raw.data(), in.size() * sizeof (float));
        std::vector<float> out (in.size());
        for (size_t start = 0; start < in.size(); start += (size_t) block)
        {
            // The last block may be short: 100 samples with a block of 64 run as 64 and 36.
            const int n = (int) std::min<size_t> ((size_t) block, in.size() - start);
            const float* inPtr = in.data() + start;
            float* outPtr = out.data() + start;
            model->process (&inPtr, &outPtr, n);
        }
        std::ofstream file (renderOut, std::ios::binary);
        file.write (reinterpret_cast<const char*> (out.data()), (std::streamsize) (out.size() * sizeof (float)));
        // The stream remembers a failed open as well as a failed write, so this one test covers
        // both.
        return file ? 0 : 1;
    }

    const size_t total = (size_t) std::max (1.0, seconds * sampleRate);
    // The extra block after the second lets a block start at any offset below 48000 and still read
    // its full length without wrapping.
    const auto signal = guitarLikeSignal ((size_t) sampleRate + (size_t) block); // one second, looped
    std::vector<float> out ((size_t) block);
    float* outPtr = out.data();
    double checksum = 0.0;
    // Warm-up: half a second of signal.
    for (size_t start = 0; start + (size_t) block <= (size_t) (sampleRate / 2); start += (size_t) block)
    {
        // These blocks are not timed; with a block of 64 there are 375 of them.
        const float* inPtr = signal.data() + start;
        model->process (&inPtr, &outPtr, block);
    }
    // Blocks are timed in groups of about 1024 samples, so the clock reads do not weigh on small blocks.
    const size_t blocksPerGroup = std::max<size_t> (1, 1024 / (size_t) block);
    // A block of 64 gives 16 blocks and 1024 samples per group; a block of 2048 gives one block
    // and 2048 samples.
    const size_t groupSamples = blocksPerGroup * (size_t) block;
    std::vector<double> groupSeconds;
    groupSeconds.reserve (total / groupSamples + 1);
    const auto begin = std::chrono::steady_clock::now();
    for (size_t start = 0; start + groupSamples <= total; start += groupSamples)
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t b = 0; b < blocksPerGroup; ++b)
        {
            const float* inPtr = signal.data() + ((start + b * (size_t) block) % (size_t) sampleRate);
            model->process (&inPtr, &outPtr, block);
            // Using the output keeps the compiler from dropping the work, and the printed sum
            // shows whether two runs computed the same.
            checksum += out[0];
        }
        const auto t1 = std::chrono::steady_clock::now();
        groupSeconds.push_back (std::chrono::duration<double> (t1 - t0).count());
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    // Only whole groups run, so this can be less than `total`: 480000 samples in groups of 1024
    // make 468 groups, 479232 samples. The rates below divide by what was really processed.
    const size_t processed = groupSeconds.size() * groupSamples;
    const double audio = (double) processed / sampleRate;
    std::sort (groupSeconds.begin(), groupSeconds.end());
    const double groupAudio = (double) groupSamples / sampleRate;
    std::printf ("model %s, 48000 Hz, block %d, %.1f s of audio, kernels %s, prewarm %d samples\n", modelPath.c_str(), block,
                 audio, nam::kernels::active().name, model->GetPrewarmSamples());
    std::printf ("per %zu blocks: median %.3f us (%.4f of real time), worst %.3f us (%.4f)\n", blocksPerGroup,
                 groupSeconds[groupSeconds.size() / 2] * 1e6, groupSeconds[groupSeconds.size() / 2] / groupAudio,
                 groupSeconds.back() * 1e6, groupSeconds.back() / groupAudio);
    std::printf ("cost per sample: %.2f ns (checksum %.6g)\n", elapsed / (double) processed * 1e9, checksum);
    // Below 1 is faster than real time: 0.5 s of work for 10 s of audio prints 0.0500.
    std::printf ("real-time factor: %.4f\n", elapsed / audio);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        return run (argc, argv);
    }
    catch (const std::exception& e)
    {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}
