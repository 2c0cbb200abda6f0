/*
 * Times the monitor's analyser tick and the painting of its views, using a real processor that has
 * first been fed a synthetic guitar-like signal. The processor is configured, prepared and run
 * over the whole signal before the monitor is built on it, so the views have material to draw. No
 * audio runs during the timing itself, and the analyser's ready flags are raised by hand instead.
 * Each figure is a median with the worst run beside it, and the slowest view is picked by median.
 */
#pragma once

#include "dsp/chain/SpectrumFeed.h"
#include "face/panels/Monitor.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace meridian::bench
{
namespace monitor
{
/** Median and worst of rounds runs of work, milliseconds. */
struct Figures
{
    double median = 0.0;
    double worst = 0.0;
};

// Needs at least one round, since the median and the worst are read from the sorted list. With an
// even count the upper of the two middle values is taken: 200 rounds give index 100, the 101st
// smallest.
inline Figures time (int rounds, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

/** A plucked string every half second: decaying harmonics of 110 Hz over a little noise. */
inline std::vector<float> pluckedSignal (double rate, double seconds)
{
    // The fixed seed gives the same noise on each run, which keeps the figures comparable.
    std::mt19937 random (11);
    std::normal_distribution<float> noise (0.0f, 0.002f);
    std::vector<float> out (static_cast<std::size_t> (rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // Time restarts at each pluck, every 24000 samples at 48 kHz. Half a second holds 55 whole
        // cycles of 110 Hz, so the harmonics do not jump in phase there; only the envelope does,
        // from about 0.14 back to 1.
        const double t = std::fmod (static_cast<double> (i) / rate, 0.5);
        double x = 0.0;
        for (int h = 1; h <= 6; ++h)
            x += std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * h * t) / h;
        out[i] = static_cast<float> (0.3 * x * std::exp (-4.0 * t)) + noise (random);
    }
    return out;
}
} // namespace monitor

/** One tick of both spectrum analysers (two 2048-point transforms) and a paint of each monitor
    view at 1368 × 210 over a processor fed four seconds of plucked notes; the last line is the
    slowest view. Goals: a tick under 0.3 ms, every view under 1 ms. */
inline void benchMonitor()
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    auto processor = std::make_unique<AmpProcessor> (vesperProduct());
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    (void) processor->setBusesLayout (layout);
    if (auto* cab = processor->parameterState().getParameter (ids::cabOn))
        cab->setValueNotifyingHost (0.0f);
    processor->prepareToPlay (rate, block);

    const auto signal = monitor::pluckedSignal (rate, 4.0);
    juce::AudioBuffer<float> buffer (1, block);
    juce::MidiBuffer midi;
    // Only full blocks are fed: 192000 samples make exactly 750 blocks of 256. The buffer is
    // refilled each time because processBlock works in place.
    for (std::size_t start = 0; start + block <= signal.size(); start += block)
    {
        buffer.copyFrom (0, 0, signal.data() + start, block);
        processor->processBlock (buffer, midi);
    }

    face::Monitor shown (processor.get());
    shown.setBounds (0, 0, 1368, 210);

    auto& amp = processor->ampStage();
    shown.setView (face::Monitor::spectrum);
    const auto tick = monitor::time (500, [&] {
        // Both flags are raised again before every tick, as no processing is going on that could
        // raise them.
        amp.spectrumBefore.ready.store (true);
        amp.spectrumAfter.ready.store (true);
        shown.timerCallback();
    });
    std::printf ("monitor analyser tick (2 x 2048):  %8.3f ms  (worst %.3f)\n", tick.median, tick.worst);

    juce::Image target (juce::Image::ARGB, 1368, 210, true, juce::SoftwareImageType());
    // Indexed by the view's number, so the order has to follow the Monitor enum; the empty first
    // entry fills the slot below spectrum.
    const char* names[] { "", "Spectrum", "Wave", "Shape", "Envelope", "Transfer" };
    int slowest = face::Monitor::spectrum;
    double slowestMs = 0.0;
    for (int view = face::Monitor::spectrum; view <= face::Monitor::transfer; ++view)
    {
        shown.setView (view);
        const auto paint = monitor::time (200, [&] {
            target.clear (target.getBounds());
            juce::Graphics g (target);
            shown.paintEntireComponent (g, true);
        });
        std::printf ("monitor %-8s paint 1368x210:    %8.3f ms  (worst %.3f)\n", names[view], paint.median, paint.worst);
        if (paint.median > slowestMs)
            slowest = view, slowestMs = paint.median;
    }
    shown.setView (face::Monitor::none);
    // The padding keeps the figures in one column: "Wave" gets 9 spaces. Clamping at 0 matters
    // because printf takes a negative width as left alignment.
    std::printf ("slowest monitor view (%s):%*s%8.3f ms\n", names[slowest],
                 std::max (0, 13 - static_cast<int> (std::strlen (names[slowest]))), "", slowestMs);
}
} // namespace meridian::bench
