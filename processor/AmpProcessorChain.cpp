/*
 * Repairs the guarded parameters, lets a playing demo loop overwrite the input, then gathers the
 * block's settings into one ChainCall and runs the chain in place on the buffer.
 */
#include "processor/AmpProcessor.h"

// The per-block call into the signal chain. Audio thread only; allocates nothing.
namespace meridian
{
void AmpProcessor::processChain (juce::AudioBuffer<float>& view) noexcept
{
    for (auto& guard : parameterGuards)
        guard.repair();
    demoPlayer.render (view, getTotalNumInputChannels());

    dsp::ChainCall call;
    call.inputChannels = getTotalNumInputChannels();
    call.outputChannels = getTotalNumOutputChannels();
    // Relaxed loads suffice, as each is a single value that orders no other data.
    call.inputChoice = inputChannel.load (std::memory_order_relaxed);
    call.bypassed = bypassParameter->get();
    call.cabinetMissing = cabMissing.load (std::memory_order_relaxed);
    call.viewLitByGuitar = litByGuitar != nullptr && litByGuitar->load (std::memory_order_relaxed);
    call.boostSlot = boostSelector.load (std::memory_order_relaxed);
    call.feeds = { &delayTrace, &reverbTrace, &levelHistory, &beatClock };
    // Play head, position and tempo can each be absent; hostBpm then keeps its default. A negative
    // tempo becomes 0.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                call.hostBpm = std::max (*bpm, 0.0);
    hostTempo = static_cast<float> (call.hostBpm);
    chain.process (view, call);
}
} // namespace meridian
