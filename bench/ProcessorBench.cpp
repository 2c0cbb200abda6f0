// Real-time factor of AmpProcessor::processBlock: processing time / audio time, on 10 s of a
// guitar-like signal at 48 kHz, for several block sizes; then the capture stage alone with one
// standard WaveNet capture at 48 kHz and at 44.1 kHz host rate (resampled both ways); then the
// default patch (that capture in the amp stage, a 1 s cabinet response, delay, reverb and the
// limiter on) at 48 kHz in 64-sample blocks on one core: the real-time factor overall and per
// stage as the load report shows it, the 99.9th-percentile block time, and the load report's
// total against this program's own timer.
//   processor_bench [CAPTURE.nam]
// The last line is the default patch's overall real-time factor.
//   processor_bench --render IN.wav OUT.wav [--rate R] [--block N] [--state FILE] [--device NAME] [--response FILE]
// runs a file through the whole processor instead (bench/detail/OfflineRender.h).
#include "bench/detail/OfflineRender.h"
#include "capture/rig/RigPlayer.h"
#include "capture/stage/NamStage.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ParameterIds.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace
{
// Sample rate for everything here except captureStageFactor, which takes its own host rate.
// loadCapture prepares its model at this rate, so the processor it is given must have been
// prepared at it too.
constexpr double rate = 48000.0;
constexpr int seconds = 10;

// Builds 480000 stereo samples with the same data in both channels. The noise generator has a
// fixed seed, so repeated runs of the program time the same input.
juce::AudioBuffer<float> testSignal()
{
    const int n = static_cast<int> (rate) * seconds;
    juce::AudioBuffer<float> signal (2, n);
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float envelope = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        if (i % 24000 == 0)
            envelope = 0.6f; // a pluck every half second
        // The decay multiplies out to about 0.19 over 24000 samples, so a pluck that starts at 0.6
        // has fallen to about 0.11 when the next one resets it. The signal therefore never goes
        // silent between plucks.
        envelope *= 0.99993f;
        const double t = i / rate;
        const float s = envelope * static_cast<float> (std::sin (2 * M_PI * 110.0 * t) + 0.5 * std::sin (2 * M_PI * 220.7 * t)
                                                       + 0.25 * std::sin (2 * M_PI * 331.9 * t))
                        + 0.001f * noise (rng);
        signal.setSample (0, i, s);
        signal.setSample (1, i, s);
    }
    return signal;
}

// Result of one timed run. A factor below 1 is faster than real time: 0.02 means that 10 s of
// audio took 0.2 s to process.
struct Figures
{
    double realTimeFactor;
    double medianBlockUs;
    double worstBlockUs;
};

/** The capture stage alone, mono, on the first channel of the signal resampled by repetition. */
double captureStageFactor (const juce::File& capture, double hostRate, int block)
{
    juce::MemoryBlock data;
    if (! capture.loadFileAsData (data))
        return -1.0;
    const auto* begin = static_cast<const std::byte*> (data.getData());
    // The file's bytes are copied into a shared, constant vector because prepareModel takes them
    // in that form; the MemoryBlock stays a local load buffer.
    const auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + data.getSize());
    // The stage and the model are prepared with the same host rate, block size and single channel.
    // Change one call and the other has to follow.
    quillmark::nam::NamStage stage;
    (void) stage.prepare (hostRate, block, 1);
    if (! stage.install (quillmark::nam::NamStage::prepareModel (bytes, hostRate, block, 0.0f, 1,
                                                                 quillmark::nam::NamStage::Warm::full)))
        return -1.0;

    const auto signal = testSignal();
    std::vector<float> work (static_cast<std::size_t> (block));
    const int total = static_cast<int> (hostRate) * seconds;
    // This clock spans the whole loop, so the figure includes copying samples into the work
    // buffer. The processor runs below start their clock after the copy.
    const auto t0 = std::chrono::steady_clock::now();
    // A tail shorter than a block is not processed. At 44.1 kHz, 441000 samples give 6890 blocks
    // of 64 and leave 40 samples over.
    for (int start = 0; start + block <= total; start += block)
    {
        // Samples are read one for one whatever the host rate, so a 44.1 kHz run uses the first
        // 441000 of the 480000. The modulo starts to wrap only for host rates above 48 kHz.
        for (int i = 0; i < block; ++i)
            work[static_cast<std::size_t> (i)] = signal.getSample (0, (start + i) % signal.getNumSamples());
        float* channel = work.data();
        (void) stage.process (&channel, 1, block, true);
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    std::printf ("capture stage at %.1f kHz host rate, %d-sample blocks: latency %d samples, real-time factor %.4f\n",
                 hostRate / 1000.0, block, stage.latencySamples(), elapsed / seconds);
    // The caller can tell failure from a measurement by the sign: the early exits return -1, which
    // no elapsed time can give.
    return elapsed / seconds;
}

/** Makes the processor's rig play one capture, as the captured block will. */
bool loadCapture (meridian::AmpProcessor& processor, const juce::File& file, int block, int channels)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return false;
    const auto* begin = static_cast<const std::byte*> (data.getData());
    auto bytes = std::make_shared<const std::vector<std::byte>> (begin, begin + data.getSize());
    auto& rig = processor.getRigPlayer();
    // The rig is described by hand here: one model, one rate entry for it, and one capture that
    // points at model index 0. The lists have to stay in step if a second model is added.
    rig.models = { { "capture", bytes } };
    rig.modelRates = { std::numeric_limits<double>::quiet_NaN() };
    rig.captureModel = { 0 };
    rig.selectedCapture[0] = 0;
    rig.rigLoaded = true;
    // Ownership of the new stage passes to the rig, and the pointer that comes back is only
    // borrowed. It must not be deleted here, even when the install below fails.
    auto* stage = rig.adoptStage (std::make_unique<quillmark::nam::NamStage>());
    // The model is prepared for the file-wide rate and the caller's block size, so call this after
    // prepareToPlay with the same two values, as runDefaultPatch does.
    if (! stage->install (quillmark::nam::NamStage::prepareModel (bytes, rate, block, 0.0f, channels,
                                                                  quillmark::nam::NamStage::Warm::full)))
        return false;
    // The last argument is the model's number counted from 1, so 1 stands for models[0]. The
    // request set on the next line carries the same number, so that what is asked for and what is
    // installed agree.
    rig.installStage (0, stage, 1);
    rig.requestedModel[0] = 1;
    processor.playRig (true);
    // Comes after the stage is in place and the rig is switched on, so that the latency is worked
    // out with the capture in the path.
    processor.updateLatency();
    return true;
}

/** A 1 s cabinet-like response at 48 kHz: decaying noise through a gentle low-pass. */
bool writeCabinetResponse (const juce::File& file)
{
    const int n = static_cast<int> (rate);
    juce::AudioBuffer<float> ir (1, n);
    std::mt19937 rng (77);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float low = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // One-pole low-pass: each step moves 30 % of the way towards the new noise value, which
        // puts the corner near 2.7 kHz at 48 kHz.
        low += 0.3f * (noise (rng) - low);
        // The first sample carries a unit impulse as the direct sound. The noise tail decays with
        // a time constant of 0.08 s, or 3840 samples, and is down to about 4 millionths after the
        // full second.
        ir.setSample (0, i, (i == 0 ? 1.0f : 0.0f) + 0.5f * low * std::exp (-static_cast<float> (i) / (0.08f * static_cast<float> (rate))));
    }
    // A JUCE FileOutputStream appends to a file that already exists, so an old one has to go
    // first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // Once created, the writer owns the stream. Its destructor completes the WAV header as this
    // function returns, so the file is finished before the caller loads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (ir, 0, n);
}

/** Waits (up to a minute) for the processor's background cabinet render, started by its first
    channel, to end: on a core the timed thread shares with it, the kernel would otherwise hand the
    starved render slices of the timed blocks. */
void waitForCabinetRender (const meridian::AmpProcessor& processor)
{
    // 6000 waits of 10 ms make up the minute. Running out of time is not reported; the caller
    // simply goes on. With no render under way this returns at once.
    for (int waited = 0; processor.isRenderingCabinet() && waited < 6000; ++waited)
        juce::Thread::sleep (10);
}

// Takes the value in the parameter's own units, such as 25 for a mix, and converts it to the 0 to
// 1 range that the host call expects. An unknown id is ignored without a message.
void setParameter (meridian::AmpProcessor& processor, const char* id, float value)
{
    if (auto* parameter = processor.parameterState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Nearest-rank percentile; it sorts its own copy, so the caller's block order is kept. For 7500
// values and 0.999 the rank is ceil(7492.5) = 7493, giving index 7492, the eighth largest. A
// fraction of 1 gives the maximum. It needs at least one value and a fraction above 0.
double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    const auto index = static_cast<std::size_t> (std::ceil (fraction * static_cast<double> (values.size()))) - 1;
    return values[std::min (index, values.size() - 1)];
}

/** The default patch at 48 kHz, 64-sample blocks; returns the overall real-time factor. */
double runDefaultPatch (const juce::AudioBuffer<float>& signal, const juce::File& capture)
{
    constexpr int block = 64;
    meridian::AmpProcessor processor (meridian::vesperProduct());
    setParameter (processor, meridian::ids::stereoMode, 2.0f); // "Stereo Space", the stand-alone default
    for (const char* id : { meridian::ids::preampOn, meridian::ids::cabOn, meridian::ids::delayOn, meridian::ids::reverbOn, meridian::ids::limiterOn })
        setParameter (processor, id, 1.0f);
    setParameter (processor, meridian::ids::delayMix, 25.0f);
    setParameter (processor, meridian::ids::reverbMix, 20.0f);
    // Has to come before loadCapture, which prepares the model for this same rate and block size
    // and then updates the latency.
    processor.prepareToPlay (rate, block);
    if (! loadCapture (processor, capture, block, 1))
    {
        std::printf ("default patch: the capture %s does not load\n", capture.getFullPathName().toRawUTF8());
        return -1.0;
    }
    const auto folder = juce::File::createTempFile ("processor_bench");
    folder.createDirectory();
    const auto cab = folder.getChildFile ("one second cab.wav");
    if (! writeCabinetResponse (cab) || ! processor.addCabIrFile (cab))
    {
        std::printf ("default patch: no cabinet response\n");
        return -1.0;
    }
    processor.applySettings();
    folder.deleteRecursively();
    waitForCabinetRender (processor);
    // A cabinet that did not install gives a warning, not a failure: the run goes on and still
    // returns a factor, so check for this line before comparing results.
    if (processor.isCabinetMissing())
        std::printf ("default patch: the cabinet response did not install\n");

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocks = signal.getNumSamples() / block;
    std::vector<double> benchNanos, reportNanos;
    std::array<double, meridian::dsp::timingSlotCount> slotNanos {};
    benchNanos.reserve (static_cast<std::size_t> (blocks));
    reportNanos.reserve (static_cast<std::size_t> (blocks));
    // Plays the whole signal once, 7500 blocks. The processor is not reset between passes, so the
    // recorded pass starts with the state the warm-up left behind.
    auto pass = [&] (bool record)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // The input is copied in again for each block because processBlock writes its output
            // over the buffer. The copy is made before the clock starts.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal, c, b * block, block);
            const auto t0 = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            const double dt = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count();
            if (! record)
                continue;
            benchNanos.push_back (dt);
            // The timing has to be read before the next processBlock call, since the figures taken
            // here belong to the block just processed. The slots are summed over the recorded
            // pass.
            const auto& timing = processor.chainTiming();
            reportNanos.push_back (timing.get (meridian::dsp::slotTotal));
            for (int k = 0; k < meridian::dsp::timingSlotCount; ++k)
                slotNanos[static_cast<std::size_t> (k)] += timing.get (k);
        }
    };
    pass (false); // warm up: the capture's fade-in, the cabinet's crossfade, caches
    pass (true);

    // 7500 blocks of 64 samples at 48 kHz are 10 s, or 1e10 ns. Dividing summed nanoseconds by
    // this gives a real-time factor.
    const double audioNanos = static_cast<double> (blocks) * block / rate * 1e9;
    const double benchTotal = std::accumulate (benchNanos.begin(), benchNanos.end(), 0.0);
    const double reportTotal = std::accumulate (reportNanos.begin(), reportNanos.end(), 0.0);
    // 64 samples at 48 kHz last 1333.3 us, the time within which a block must be done. A 99.9th
    // percentile of 200 us would print as 15.0 %.
    const double blockPeriodUs = block / rate * 1e6;
    const double p999 = percentile (benchNanos, 0.999) / 1000.0;
    // Indexed by timing slot, with the total at 0. There are 16 names, so timingSlotCount must not
    // exceed 16 and a new slot needs its name at the matching position.
    const char* names[] { "TOTAL", "TUNER", "GATE", "COMP", "OCTAVE", "ENVELOPE", "DRIVE", "AMP", "AMP EQ",
                          "CHORUS", "PHASER", "DELAY", "REVERB", "CAB", "LIMIT", "OUT" };
    const auto& figures = processor.loadFigures();
    std::printf ("default patch: %s, 1 s cabinet, delay, reverb, limiter; %.0f Hz, %d-sample blocks, latency %d\n",
                 capture.getFileName().toRawUTF8(), rate, block, processor.getLatencySamples());
    std::printf ("%10s %14s %16s\n", "stage", "real-time", "load report %");
    // Starts at 1 so that the total can be printed last, below its stages. The two columns have
    // different sources: the first is summed over the recorded pass, the second is read once from
    // the processor after both passes.
    for (int k = 1; k < meridian::dsp::timingSlotCount; ++k)
        std::printf ("%10s %14.6f %16.3f\n", names[k], slotNanos[static_cast<std::size_t> (k)] / audioNanos,
                     figures.stageLoadAverage[static_cast<std::size_t> (k)].load());
    std::printf ("%10s %14.6f %16.3f\n", names[0], slotNanos[0] / audioNanos, figures.stageLoadAverage[0].load());
    std::printf ("block time: median %.2f us, 99.9th percentile %.2f us (%.1f %% of the %.0f us period), worst %.2f us\n",
                 percentile (benchNanos, 0.5) / 1000.0, p999, 100.0 * p999 / blockPeriodUs, blockPeriodUs,
                 percentile (benchNanos, 1.0) / 1000.0);
    // The percentage is relative to this program's timer: a report of 0.095 against 0.100 prints
    // as -5.0 %.
    std::printf ("load report total against the bench timer: %.6f vs %.6f (%+.1f %%), overruns %u\n", reportTotal / audioNanos,
                 benchTotal / audioNanos, 100.0 * (reportTotal - benchTotal) / benchTotal, figures.overrunCount.load());
    return benchTotal / audioNanos;
}

/** The neutral patch in blocks of `block`, timed; `betweenBlocks (index)` runs untimed before each. */
template <typename BetweenBlocks>
Figures timedPasses (meridian::AmpProcessor& processor, const juce::AudioBuffer<float>& signal, int block,
                     BetweenBlocks&& betweenBlocks)
{
    // Preparing here lets one processor setup be used with differing block sizes. The wait keeps a
    // background render from competing with the timed blocks.
    processor.prepareToPlay (rate, block);
    waitForCabinetRender (processor);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<double> times;
    times.reserve (static_cast<std::size_t> (signal.getNumSamples() / block + 1));

    auto pass = [&] (bool record)
    {
        double total = 0.0;
        // The index restarts at 0 for both passes, so the callback sees the same sequence in the
        // warm-up and in the recorded pass.
        int index = 0;
        // Only full blocks are played: at 1024 samples that is 468 blocks, with the last 768
        // samples left out.
        for (int start = 0; start + block <= signal.getNumSamples(); start += block, ++index)
        {
            betweenBlocks (index);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, signal, c, start, block);
            const auto t0 = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            const double dt = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            total += dt;
            if (record)
                times.push_back (dt);
        }
        return total;
    };
    pass (false); // warm up
    const double total = pass (true);
    std::sort (times.begin(), times.end());
    // Relies on the sort above: the middle element is the median (index 3750 of 7500) and the last
    // is the worst. At least one full block must have been recorded. Seconds become microseconds
    // here.
    return { total / seconds, times[times.size() / 2] * 1e6, times.back() * 1e6 };
}

// Makes a fresh processor for each call, so no state carries over from one block size to the next.
Figures run (const juce::AudioBuffer<float>& signal, int block)
{
    meridian::AmpProcessor processor (meridian::vesperProduct());
    return timedPasses (processor, signal, block, [] (int) {});
}

/** The neutral patch with a channel switch every 100 ms of audio (on this thread, between
    blocks, untimed); the block times show what the switches cost the audio path. */
Figures runChannelSwitches (const juce::AudioBuffer<float>& signal, int block)
{
    meridian::AmpProcessor processor (meridian::vesperProduct());
    // Casting to a reference throws std::bad_cast if the engine is of another type. The reference
    // is taken before timedPasses prepares the processor and is used during both passes, so the
    // engine object must stay the same throughout.
    auto& engine = dynamic_cast<meridian::channels::Engine&> (*processor.getEngine());
    // 4800 samples / 64 = 75 blocks between switches. The block size must not exceed 4800, or this
    // becomes 0 and the modulo below divides by zero.
    const int blocksPerSwitch = static_cast<int> (0.1 * rate) / block;
    int channel = 0;
    return timedPasses (processor, signal, block, [&] (int index)
    {
        if (index % blocksPerSwitch != 0)
            return;
        // Index 0 switches as well, so a pass of 7500 blocks makes 100 switches, going 1, 2, 3, 0.
        // That is a whole number of rounds, so the recorded pass repeats the warm-up's sequence.
        channel = (channel + 1) % 4;
        engine.selectChannel (channel);
        engine.poll();
        processor.applySettings();
    });
}
} // namespace

int main (int argc, char** argv)
{
    // Must outlive the processors made below, so it is declared first and lasts until main
    // returns.
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 1 && juce::String (argv[1]) == "--render")
    {
        // The program name and the switch itself are skipped. Arguments that do not parse end the
        // program with exit code 2; otherwise the render's own result is the exit code.
        const auto request = vesper::bench::parseRenderRequest (argc - 2, argv + 2);
        return request ? vesper::bench::OfflineRender (*request).run() : 2;
    }
    // A relative path is resolved against the working directory, and an absolute one is used as
    // given.
    const juce::File capture = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                        : juce::File (VESPER_SHARED_DIR).getChildFile ("fixtures/capture/wavenet_a1_standard.nam");
    const auto signal = testSignal();
    std::printf ("processor_bench: AmpProcessor::processBlock, %d s at %.0f Hz, stereo, default patch\n", seconds, rate);
    std::printf ("%8s %14s %14s %14s\n", "block", "real-time", "median us", "worst us");
    double at64 = 0.0;
    for (int block : { 16, 32, 64, 128, 256, 512, 1024 })
    {
        const auto f = run (signal, block);
        std::printf ("%8d %14.6f %14.2f %14.2f\n", block, f.realTimeFactor, f.medianBlockUs, f.worstBlockUs);
        if (block == 64)
            at64 = f.realTimeFactor;
    }
    if (capture.existsAsFile())
    {
        std::printf ("capture %s\n", capture.getFullPathName().toRawUTF8());
        for (double hostRate : { 48000.0, 44100.0 })
            (void) captureStageFactor (capture, hostRate, 64);
    }
    else
    {
        std::printf ("capture stage: %s not found, skipped\n", capture.getFullPathName().toRawUTF8());
    }
    std::printf ("real-time factor at 64-sample blocks, neutral patch: %.6f\n", at64);
    {
        // The neutral patch is measured again right beside the switching run, so the two figures
        // printed together come from neighbouring moments instead of from the table above.
        const auto steady = run (signal, 64);
        const auto switching = runChannelSwitches (signal, 64);
        std::printf ("channel switch every 100 ms for %d s, 64-sample blocks: real-time %.6f, worst block %.2f us"
                     " (neutral patch without switches: real-time %.6f, worst block %.2f us)\n",
                     seconds, switching.realTimeFactor, switching.worstBlockUs, steady.realTimeFactor, steady.worstBlockUs);
    }
    // Without a capture file the last line still appears, with -1 as its value, and the exit code
    // stays 0. Keep that line last, since the usage notes promise it there.
    const double patch = capture.existsAsFile() ? runDefaultPatch (signal, capture) : -1.0;
    std::printf ("default patch real-time factor at 48 kHz, 64-sample blocks: %.6f\n", patch);
    return 0;
}
