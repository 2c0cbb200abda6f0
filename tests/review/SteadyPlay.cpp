/*
 * Drives the processor and its editor in simulated time, so that pictures of the moving parts do
 * not depend on the machine's speed. Construction stops the timers of the animated parts and hands
 * them a clock that moves on only as blocks are played. Playing feeds a synthetic note through the
 * processor and ticks the held parts once per block. Settling then runs the remaining springs to
 * rest and swaps measured load figures for fixed ones before the displays read them.
 */
#include "tests/review/SteadyPlay.h"

#include "face/panels/LoadBreakdown.h"
#include "face/panels/Monitor.h"
#include "face/widgets/DetentLever.h"
#include "face/widgets/Emblem.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/Legend.h"
#include "face/widgets/PushButton.h"
#include "face/widgets/SegmentMeter.h"
#include "processor/AmpProcessor.h"
#include "vesper/GuardButton.h"

#include <cmath>

namespace meridian::review
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
// 512 samples at 48000 Hz last about 10.67 ms, the step of the simulated clock.
constexpr double blockMs = 1000.0 * block / rate;
} // namespace

SteadyPlay::SteadyPlay (AmpProcessor& processorToPlay, juce::Component& editorToHold)
    : processor (processorToPlay), editor (editorToHold)
{
    hold();
}

// Visits a parent before its children, all with the same visitor. The loop walks the live child
// list, so a visitor must not add or remove components.
template <typename Visit>
void SteadyPlay::forEachPart (juce::Component& root, Visit&& visit)
{
    visit (root);
    for (auto* child : root.getChildren())
        forEachPart (*child, visit);
}

void SteadyPlay::hold()
{
    // Captures this, so the parts read the current clockMs at each call, and the clock must not be
    // called once this object is gone. Parts added to the editor after construction are not given
    // it.
    const auto clock = [this] { return clockMs; };
    forEachPart (editor, [&] (juce::Component& part) {
        if (auto* lamp = dynamic_cast<face::Lamp*> (&part))
        {
            lamp->stopTimer();
            lamp->clock = clock;
        }
        else if (auto* meter = dynamic_cast<face::SegmentMeter*> (&part))
            meter->stopTimer();
        else if (auto* monitor = dynamic_cast<face::Monitor*> (&part))
        {
            monitor->stopTimer();
            monitor->clock = clock;
        }
        else if (auto* legend = dynamic_cast<face::Legend*> (&part))
            legend->clock = clock;
    });
}

void SteadyPlay::tickHeld()
{
    forEachPart (editor, [] (juce::Component& part) {
        if (auto* lamp = dynamic_cast<face::Lamp*> (&part))
            lamp->timerCallback();
        else if (auto* meter = dynamic_cast<face::SegmentMeter*> (&part))
            meter->timerCallback();
        else if (auto* monitor = dynamic_cast<face::Monitor*> (&part); monitor != nullptr && monitor->view() != face::Monitor::none)
            monitor->timerCallback();
    });
}

juce::AudioBuffer<float>& SteadyPlay::clearedBlock()
{
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    // The last flag keeps the existing allocation when it is big enough. Clearing matters because
    // processing happens in place and leaves the previous output here.
    buffer.setSize (channels, block, false, false, true);
    buffer.clear();
    return buffer;
}

void SteadyPlay::play (double seconds, double hz)
{
    // Rounds down to whole blocks: one second is 93.75 blocks, so 93 are played, or 992 ms.
    const int blocks = (int) (seconds * rate / block);
    for (int b = 0; b < blocks; ++b)
    {
        clearedBlock();
        for (int i = 0; i < block; ++i, ++sample)
        {
            // The note is struck anew every 2 s and fades to about 5 % by then. The sample count
            // carries over between calls, so a second call continues the same pattern.
            const auto decay = std::exp (-1.5 * std::fmod (sample / rate, 2.0));
            const auto v = 0.3 * decay * (std::sin (phase) + 0.5 * std::sin (2.0 * phase) + 0.25 * std::sin (3.0 * phase));
            // Wrapping at a full turn is seamless because the overtones are whole multiples of the
            // phase.
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * hz / rate, juce::MathConstants<double>::twoPi);
            for (int c = 0; c < processor.getTotalNumInputChannels(); ++c)
                buffer.setSample (c, i, (float) v);
        }
        processor.processBlock (buffer, midi);
        clockMs += blockMs;
        // The wrap at 2^32 keeps the milliseconds within the range of the 32-bit argument.
        processor.updateTuner ((std::uint32_t) std::fmod (clockMs, 4294967296.0));
        tickHeld();
    }
}

// Processes one silent block without moving the clock, the note or the held parts.
void SteadyPlay::rest() { processor.processBlock (clearedBlock(), midi); }

void SteadyPlay::settle()
{
    forEachPart (editor, [] (juce::Component& part) {
        auto* timer = dynamic_cast<juce::Timer*> (&part);
        const bool springs = dynamic_cast<face::DetentLever*> (&part) != nullptr || dynamic_cast<face::Emblem*> (&part) != nullptr
                             || dynamic_cast<face::PushButton*> (&part) != nullptr || dynamic_cast<vesper::GuardButton*> (&part) != nullptr;
        // Calls the callback directly until the part stops its own timer, with no real waiting.
        // The cap of 6000 steps ends the loop if it never does.
        for (int step = 0; springs && timer != nullptr && timer->isTimerRunning() && step < 6000; ++step)
            timer->timerCallback();
    });

    // What the chain's timing measured, replaced by a fixed, plausible report.
    auto& load = processor.loadFigures();
    for (int slot = 0; slot < dsp::timingSlotCount; ++slot)
    {
        // Slots other than the total cycle through 0.25, 0.60, 0.95 and 1.30. Peaks are 1.75 times
        // the average, so the total of 9 peaks at 15.75.
        const float average = slot == dsp::slotTotal ? 9.0f : 0.25f + 0.35f * (float) (slot % 4);
        load.stageLoadAverage[(size_t) slot].store (average);
        load.stageLoadPeak[(size_t) slot].store (1.75f * average);
    }
    // A gentle wave between 6 and 10, the same in each run.
    for (int i = 0; i < dsp::LoadFigures::historyLength; ++i)
        load.loadHistory[(size_t) i].store (8.0f + 2.0f * (float) std::sin (i * 0.11));
    load.loadHistoryIndex.store (0);
    load.overrunCount.store (0);
    load.blockLoad.store (9.0f);
    // The console's status tick reads them.
    if (auto* tick = dynamic_cast<juce::Timer*> (&editor))
        tick->timerCallback();
    // Has to follow the stores above, or the breakdown would pick up the measured figures.
    forEachPart (editor, [] (juce::Component& part) {
        if (auto* breakdown = dynamic_cast<face::LoadBreakdown*> (&part))
            breakdown->tick();
    });
}
} // namespace meridian::review
