/*
 * Runs a complete AmpProcessor on the calling thread, which feeds it audio blocks and dispatches
 * its messages in turn. A run builds a fresh processor, restores the state, prepares it, then
 * picks channel, device and cabinet in that order before it settles and renders. The steps return
 * false through fail, which stores the text that error() gives out, and run then stops with
 * nothing. Work that finishes asynchronously is awaited in pumpWhile, which keeps messages
 * flowing, and silent audio too once the processor is prepared. The channel step leaves its device
 * name in channelDevice for the device step.
 */
#include "tools/factory/ProcessorRender.h"

#include "capture/block/CapturedBlock.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChannelTreeKeys.h"
#include "resources/UserFolders.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace juce
{
// The name and parameter must match the framework's own definition for this to link. Callers here
// pass true, so an empty queue returns false at once instead of blocking.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's own, not in its headers
}

namespace vesper::factory
{
ProcessorRender::ProcessorRender (Choices c, std::function<void (const juce::String&)> r)
    : choices (std::move (c)), report (std::move (r))
{
}

// Defined here because the header only forward-declares AmpProcessor, and the unique_ptr needs the
// complete type to delete it.
ProcessorRender::~ProcessorRender() = default;

// The state is restored before prepareToPlay, while the waits dispatch messages alone. The choices
// come after it, so that their waits can also run blocks, and they come after the state so that
// they override what it holds.
std::optional<juce::AudioBuffer<float>> ProcessorRender::run (const juce::AudioBuffer<float>& input, double rate)
{
    failure.clear();
    pumpChannels = std::max (1, input.getNumChannels());
    if (! makeProcessor (input.getNumChannels()) || ! restoreState())
        return std::nullopt;
    processor->setRateAndBufferSizeDetails (rate, choices.block); // as a host does before preparing
    processor->prepareToPlay (rate, choices.block);
    prepared = true;
    if (! chooseChannel() || ! chooseDevice() || ! chooseResponse())
        return std::nullopt;
    settle (input.getNumChannels());
    return render (input);
}

// Returns false in every case, so a step can store its message and leave in one statement.
bool ProcessorRender::fail (const juce::String& message)
{
    failure = message;
    return false;
}

bool ProcessorRender::makeProcessor (int channels)
{
    // A new processor has not been prepared, so the flag has to fall with it. Left true from an
    // earlier run, it would make the wait in restoreState play blocks through an unprepared
    // processor.
    processor = std::make_unique<meridian::AmpProcessor> (meridian::vesperProduct());
    prepared = false;
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The layout above falls back to stereo for counts other than 1, so 0 or 3 channels must be
    // turned away here by the count itself.
    if (channels < 1 || channels > 2 || ! processor->setBusesLayout (layout))
        return fail ("the processor refuses a " + juce::String (channels) + "-channel layout");
    return true;
}

bool ProcessorRender::restoreState()
{
    if (choices.state == juce::File())
    {
        if (report)
            report ("state: the default patch");
        return true;
    }
    juce::MemoryBlock bytes;
    if (! choices.state.existsAsFile() || ! choices.state.loadFileAsData (bytes))
        return fail ("no state file " + choices.state.getFullPathName());
    // Read before the bytes are handed over, because an unchanged count afterwards is the sign
    // that the state was not accepted. The wait's own result is not used; the count decides.
    const int generation = processor->getRestoreGeneration();
    processor->setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    pumpWhile ([this] { return processor->isRestorePending(); }, 5000);
    if (processor->getRestoreGeneration() == generation)
        return fail ("the state " + choices.state.getFullPathName() + " is not a saved state of this product");
    if (report)
        report ("state: " + choices.state.getFileName());
    return true;
}

bool ProcessorRender::chooseChannel()
{
    // Cleared first, so that a run without a channel choice does not wait for the device of an
    // earlier run.
    channelDevice.clear();
    if (choices.channel < 0)
        return true;
    auto* engine = dynamic_cast<meridian::channels::Engine*> (processor->getEngine());
    if (engine == nullptr || choices.channel >= engine->channels.numChannels())
        return fail ("no channel " + juce::String (choices.channel) + " in this product");
    // Channel and device are both checked before anything is selected, so a failure here leaves
    // the processor's selection as it was.
    const int device = engine->channels.deviceIndexOf (choices.channel);
    auto& block = processor->getCapturedBlock();
    if (device < 0 || device >= block.devices.size())
        return fail ("the device of channel " + juce::String (choices.channel) + " is not in the library");
    engine->selectChannel (choices.channel);
    processor->applySettings();
    // Kept for chooseDevice, which waits for this device when no other was asked for by name.
    channelDevice = block.devices.getReference (device).displayName();
    return true;
}

bool ProcessorRender::chooseDevice()
{
    auto& block = processor->getCapturedBlock();
    const auto folder = meridian::userFolder (processor->getProduct().keyText()).getChildFile ("Devices");
    if (choices.device.isNotEmpty())
    {
        const int index = block.findDeviceIndex (choices.device);
        if (index < 0)
        {
            juce::StringArray names;
            for (const auto& pack : block.devices)
                names.add (pack.displayName());
            return fail ("no device \"" + choices.device + "\" in " + folder.getFullPathName() + " (there: "
                         + (names.isEmpty() ? juce::String ("none") : names.joinIntoString (", ")) + ")");
        }
        // The host-facing setter takes a value from 0 to 1, so the list index goes through the
        // parameter's own range first.
        auto* parameter = processor->parameterState().getParameter ("preamp_device");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
    }
    // An empty library is not a failure at this point: a device asked for by name has already
    // failed above, so what remains is a run without one.
    if (block.devices.isEmpty())
    {
        if (report)
            report ("device: none in " + folder.getFullPathName() + "; the amp stage passes the signal");
        return true;
    }
    // An explicit device wins over the channel's. With neither, the name is empty and whatever the
    // processor has selected is accepted.
    const auto wanted = choices.device.isNotEmpty() ? choices.device : channelDevice;
    const bool loaded = pumpWhile ([&]
    {
        // The names may differ and still mean one device, so they also match when both resolve to
        // the same index.
        const bool chosen = wanted.isEmpty() || block.selectedName == wanted
                            || block.findDeviceIndex (wanted) == block.findDeviceIndex (block.selectedName);
        // The wait ends when four things hold together: the right device is selected, no load job
        // is outstanding, slot 0 has a model, and that slot names its capture. The model alone
        // would not do, since it could still be the previous device's.
        return ! (chosen && ! block.rig.jobOutstanding && block.player.slots().model[0] != 0 && ! block.slotCapture[0].empty());
    }, 30000);
    if (! loaded)
        return fail ("the device \"" + (wanted.isNotEmpty() ? wanted : block.selectedName)
                     + "\" did not load: its capture is missing or refused");
    if (report)
        report ("device: " + block.selectedName + " (capture " + juce::String (block.slotCapture[0]) + ")");
    return true;
}

bool ProcessorRender::chooseResponse()
{
    auto& state = processor->parameterState();
    // A response file takes precedence. Without one, a user cabinet already in the state is kept,
    // and the wait below runs only if that property is empty.
    if (choices.response != juce::File())
    {
        if (! choices.response.existsAsFile())
            return fail ("no response file " + choices.response.getFullPathName());
        if (! processor->addCabIrFile (choices.response))
            return fail ("the response " + choices.response.getFullPathName() + " is not a usable impulse response");
    }
    else if (state.state.getProperty (meridian::keys::cabIrUser).toString().isEmpty())
    {
        // The channel's drawn cabinet renders on the cabinet pool; wait for it to become the user cabinet.
        if (! pumpWhile ([&] { return state.state.getProperty (meridian::keys::cabIrUser).toString().isEmpty(); }, 30000))
            return fail ("the channel's drawn cabinet did not render: give --response FILE");
    }
    processor->applySettings();
    const bool cabinetOn = state.getRawParameterValue ("cab_on")->load() > 0.5f;
    // A missing response matters only while the cabinet is switched on; when it is off, the run
    // goes on and reports "off".
    if (cabinetOn && processor->isCabinetMissing())
        return fail ("the cabinet's response is missing (no factory responses here): give --response FILE");
    const auto name = state.state.getProperty (meridian::keys::cabIrName).toString();
    if (report)
        report ("cabinet: " + juce::String (! cabinetOn ? "off" : name.isNotEmpty() ? name : "the factory default"));
    return true;
}

void ProcessorRender::settle (int channels)
{
    // Silence until the timer has installed what was chosen and the fades are over: at least
    // settleMs, and always the same number of blocks, so two renders of one input are identical.
    juce::AudioBuffer<float> silence (channels, choices.block);
    // The count is in blocks, and the sleep makes a round last at least about a millisecond. With
    // 64-sample blocks this is 25600 samples, about 0.53 s of audio at 48 kHz.
    for (int i = 0; i < settleMs; ++i)
    {
        // Blocks are processed in place, so the buffer holds the last output and must be emptied
        // to be silence again.
        silence.clear();
        processBlock (silence);
        juce::Thread::sleep (1);
    }
}

juce::AudioBuffer<float> ProcessorRender::render (const juce::AudioBuffer<float>& input)
{
    latencySamples = processor->getLatencySamples();
    // The extra samples let the delayed end of the input come out. The output is not shifted, so
    // the latency remains at its start and the caller can read its length from latency().
    const int length = input.getNumSamples() + latencySamples;
    juce::AudioBuffer<float> output (input.getNumChannels(), length);
    juce::AudioBuffer<float> buffer (input.getNumChannels(), choices.block);
    for (int start = 0; start < length; start += choices.block)
    {
        const int n = std::min (choices.block, length - start);
        // Shortens the last block within the storage already allocated. Old contents may remain,
        // hence the clear before the input is copied in.
        buffer.setSize (input.getNumChannels(), n, false, false, true);
        buffer.clear();
        // With 100 input samples, a latency of 20 and blocks of 64, the second block starts at 64
        // and has 56 samples: 36 come from the input and 20 stay silent. Past the input's end the
        // difference is negative and becomes 0.
        const int fromInput = std::max (0, std::min (n, input.getNumSamples() - start));
        for (int c = 0; c < buffer.getNumChannels() && fromInput > 0; ++c)
            buffer.copyFrom (c, 0, input, c, start, fromInput);
        processBlock (buffer);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            output.copyFrom (c, start, buffer, c, 0, n);
    }
    return output;
}

void ProcessorRender::processBlock (juce::AudioBuffer<float>& buffer)
{
    processor->processBlock (buffer, midi);
    // Gives timers and asynchronous callbacks their turn between blocks, as there is no other
    // message loop running. The limit of 100 keeps a steady stream of messages from holding up the
    // audio.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Returns true once busy() is false, and false on timeout. The condition is tested before the
// clock, so work that has finished counts even if the time has just run out.
bool ProcessorRender::pumpWhile (const std::function<bool()>& busy, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    juce::AudioBuffer<float> silence (pumpChannels, choices.block);
    while (busy())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (prepared)
        {
            silence.clear();
            processBlock (silence);
        }
        // Sleeps only when the queue is empty, so waiting messages are worked off without delay.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace vesper::factory
