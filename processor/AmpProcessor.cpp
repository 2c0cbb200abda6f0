/*
 * Runs one product's amp as a plug-in processor: the constructor scans the device library, selects
 * a device and builds the engine, prepareToPlay sizes the chain and its buffers, and processBlock
 * passes the host's audio to processChain in pieces of at most maxBlock samples. The product entry
 * decides which parameters, engine and editor exist. MIDI values wait in atomics until a reader
 * takes them. processorMutex guards preparing the captured block, and latencyMutex guards both the
 * chain's preparation and the latency sum, which is worked out again when a capture has been
 * installed.
 */
#include "processor/AmpProcessor.h"

#include "cabinets/CabIrChoice.h"
#include "capture/block/CapturedBlock.h"
#include "capture/devices/DeviceLibrary.h"
#include "processor/captures/CapturedBlockView.h"
#include "capture/rig/RigPlayer.h"

#include "processor/parameters/BassParameterLayout.h"
#include "processor/parameters/ParameterLayout.h"
#include "capture/namz/NamzSupport.h"
#include "cabinets/UserIrFolder.h"
#include "processor/edition/LitByGuitar.h"
#include "resources/ChoiceLists.h"
#include "resources/FactoryIrTable.h"
#include "resources/ParameterIds.h"
#include "resources/ProductTable.h"
#include "resources/RefusalLog.h"
#include "resources/UserFolders.h"

#include <cmath>
#include <cstring>

namespace meridian
{
namespace
{
// Above this rate, as for zero, negative or NaN, prepareToPlay gives the captured block 48000 Hz
// instead.
constexpr double maxUsableRate = 3'000'000.0;
// In samples: the most that updateLatency asks the bypass wire to grow to.
constexpr int bypassWireMaxLength = 262'144;

// Parameters whose last finite value survives a non-finite write; the others fall back
// to their edition default.
bool keepsLastGoodValue (const juce::String& id)
{
    return id == ids::octave || id == ids::filter || id == ids::chorus || id == ids::comp || id == ids::compThreshold
           || id == ids::compRatio;
}

EditionFeatures editionFeaturesOf (const Product& product)
{
    EditionFeatures features;
    features.kind = product.isBass() ? EditionKind::bass : EditionKind::guitar;
    features.hasTuner = product.hasTuner;
    features.hasCompressor = product.hasCompressor;
    features.hasOctave = product.hasOctave;
    features.hasDrive = product.hasDrive;
    features.hasPhaser = product.hasPhaser;
    return features;
}

juce::AudioProcessorValueTreeState::ParameterLayout layoutFor (const Product& product, int stereoMode)
{
    namz::installNamzSupport(); // the device scan below reads packed captures' metadata
    LayoutOptions options;
    if (product.readChannelSettings != nullptr)
        product.readChannelSettings (options);
    // Set after the product's own hook has run, so these two values hold whatever the hook wrote.
    options.stereoMode = stereoMode;
    options.knobsFromDefaultDevice = false;
    auto layout = buildParameterLayout (product.keyText(), options);
    if (product.isBass())
        addBassParameters (layout, options);
    if (product.addParameters != nullptr)
        product.addParameters (layout);
    return layout;
}
} // namespace

// Every product starts out stereo; a host may still ask for mono, which isBusesLayoutSupported
// accepts.
AmpProcessor::BusesProperties AmpProcessor::busesFor (const Product&)
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// Gives 0 for a bass product, 2 for the stand-alone guitar, and for a hosted guitar 1 with two or
// more input channels, else 0. The constructor calls it while `parameters` is being built, so it
// may rely only on the base class and `product`.
int AmpProcessor::automaticStereoMode() const
{
    if (product.isBass())
        return 0;
    if (isStandalone())
        return 2;
    return getTotalNumInputChannels() >= 2 ? 1 : 0;
}

AmpProcessor::AmpProcessor (const Product& productIn)
    : juce::AudioProcessor (busesFor (productIn)),
      product (productIn),
      edition (editionFeaturesOf (productIn)),
      parameters (*this, nullptr, "state", layoutFor (productIn, automaticStereoMode())),
      history ([this] { return parameters.copyState(); },
               [this] (const juce::ValueTree& tree)
               {
                   // A ValueTree is a reference to shared data. Without the copy, later parameter
                   // changes would also write into the tree that the history holds.
                   parameters.replaceState (tree.createCopy());
                   resyncAfterRestore();
               }),
      updateStore (prefs::UpdateStore::forProduct (productIn.keyText())),
      updateChecker (updateCheckOptions().productName + " UpdateChecker", updateCheckOptions()),
      capturedBlock (std::make_unique<core::CapturedBlock>()),
      blockView (std::make_unique<CapturedBlockView> (*capturedBlock)),
      preampChoices (parameters, history, *blockView),
      chain (edition, pointers, cabinetSlot, tunerFeed)
{
    // The raw pointer is taken before release() because addParameter takes ownership. The
    // parameter belongs to the processor directly and is not part of `parameters`.
    auto bypass = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::bypass, 1 }, "Bypass", false);
    bypassParameter = bypass.get();
    addParameter (bypass.release());
    // -1 means that no value is waiting, since real controller values run from 0 to 127.
    for (auto& controller : midiControllers)
        controller.store (-1);

    pointers.resolve (parameters, edition);
    lastAutoStereoMode = automaticStereoMode();

    // The device library, and the device the preamp_device parameter starts on.
    device::DeviceLibrary::SkipList skipped;
    capturedBlock->devices = device::DeviceLibrary::scan (product.keyText(), 2, &skipped);
    const auto factory = factoryFolder (product.keyText());
    // Sorts the refused packages by origin, because refusedDeviceName treats factory and user
    // packages differently. A name found twice is kept once.
    for (const auto& item : skipped)
    {
        const juce::File file (item.path);
        const auto name = device::DeviceLibrary::packageNameOf (file);
        (file.isAChildOf (factory) ? refusedFactoryPackages : refusedPackages).addIfNotAlreadyThere (name);
    }
    // The same mutex that prepareToPlay holds while it prepares the block.
    capturedBlock->changeLock = &processorMutex;
    // A finished load reports the new capture latency and any refused capture (the block runs
    // this on the message thread; set here, not in prepareToPlay, which may run on another thread).
    capturedBlock->onInstalled = [this]
    {
        updateLatency();
        noteRefusedCaptures();
    };
    capturedBlock->select (juce::roundToInt (pointers.preampDevice->load()));
    autoDevice = capturedBlock->devices.isEmpty() ? -1 : capturedBlock->selectedIndex;
    // The device the layout took its knob defaults from, and where a non-finite write of the
    // device choice falls back to; looked up by name, as its position depends on the library.
    referenceDevice = 0;
    // The first device with the name wins. When none has it, index 0 stays, also for an empty
    // library.
    for (int i = 0; i < capturedBlock->devices.size(); ++i)
        if (capturedBlock->devices.getReference (i).displayName() == referenceDeviceName)
        {
            referenceDevice = i;
            break;
        }
    // Must follow the search above, as the guards' fallback values are worked out for
    // referenceDevice.
    resolveParameterGuards();

    // A product without this hook has no engine, so code that uses `engine` has to allow for null.
    if (product.makeEngine != nullptr)
    {
        std::unique_ptr<ProductEngine> made;
        product.makeEngine (made, *this);
        engine = std::move (made);
    }
    (void) preampChoices.storeDeviceChoice (false);
    preampChoices.markTracked();

    history.skipIdleTicks ([this] { return parameterWatch.moved(); });
    history.settle();
    parameters.state.setProperty ("cab_opening", defaultFactoryIr, nullptr);
    adoptFirstUserIr (product.kind, irStore, parameters.state, userIrFolder (product.keyText()));
    preloadFactoryIr();

    history.reset();
    if (! history.busy)
        history.baselineRevision = history.revision;
    // Added only now, so the "cab_opening" write and the adoption of a user response above do not
    // reach this listener.
    parameters.state.addListener (this);
    refreshStateBlob (true);

    // The play head, its position and the tempo may each be absent; hostTempo then keeps its
    // value. A negative tempo counts as 0.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                hostTempo = static_cast<float> (std::max (*bpm, 0.0));

    // Without any device the amp stage passes the signal; otherwise the chosen device plays
    // (silence while it loads, or when it is missing or broken).
    if (! capturedBlock->devices.isEmpty())
        chain.amp.setBlock (capturedBlock.get());
    litByGuitar = viewLitByGuitar (product);
    chain.meters.viewLitPeak.store (-1.0f);
    chain.meters.viewLitRatio.store (-1.0f);
    // Started last, so that a tick finds the engine, the history and the chosen device in place.
    startTimerHz (30);
}

// Undoes the links in an order that matters. The timer and the listener go first, so neither calls
// into a half-destroyed object. The pool's jobs are then interrupted and waited for without a time
// limit, before the things they may use are released. Last, the amp stage lets go of its plain
// pointer to the block, and the block loses the callback that holds `this`.
AmpProcessor::~AmpProcessor()
{
    stopTimer();
    parameters.state.removeListener (this);
    capturePool.removeAllJobs (true, -1);
    masterReference.clear();
    engine.reset();
    chain.amp.setBlock (nullptr);
    capturedBlock->onInstalled = nullptr;
}

quillmark::rigplayer::RigPlayer& AmpProcessor::getRigPlayer() noexcept { return capturedBlock->player; }
// The chain does not own the block. Null makes the amp stage pass its signal on, as it does when
// the library has no devices.
void AmpProcessor::playRig (bool shouldPlay) { chain.amp.setBlock (shouldPlay ? capturedBlock.get() : nullptr); }
float AmpProcessor::plainGainFactor() const noexcept { return capturedBlock->preampLevel.load(); }

// Runs in the constructor's initialiser list, before updateChecker exists. An unknown product, or
// one without a version, leaves the name, version, id and download page at their defaults.
quillmark::appkit::UpdateChecker::Options AmpProcessor::updateCheckOptions() const
{
    quillmark::appkit::UpdateChecker::Options options;
    options.serviceBase = juce::String (makerSite.data(), makerSite.size());
    const auto* info = findProductInfo (product.key);
    if (info != nullptr && ! product.version.empty())
    {
        options.productName = info->webName();
        options.currentVersion = juce::String::fromUTF8 (product.version.data(), static_cast<int> (product.version.size()));
        options.productId = info->webId();
        options.downloadPage = productLink (product.keyText(), isStandalone());
    }
    // Looks at updateStore when called rather than now, and gives null when there is no store. The
    // function holds `this`, so it must not outlive the processor.
    options.settingsFile = [this]() -> juce::PropertiesFile* { return updateStore != nullptr ? &updateStore->file : nullptr; };
    return options;
}

// Pairs each parameter's live value with what replaces it after a non-finite write. A parameter
// added directly to the processor, as bypass is, has no raw value in `parameters` and so gets no
// guard.
void AmpProcessor::resolveParameterGuards()
{
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        auto* raw = parameters.getRawParameterValue (ranged->getParameterID());
        if (raw == nullptr)
            continue;
        ParameterGuard guard;
        guard.value = raw;
        // editionDefault gives a normalised value from 0 to 1, while the raw value is in the
        // parameter's own units, hence the conversion.
        guard.fallback = ranged->convertFrom0to1 (editionDefault (*ranged, referenceDevice));
        guard.keepLast = keepsLastGoodValue (ranged->getParameterID());
        // Starts at the fallback, so there is a value to return to even when the very first write
        // is not finite.
        guard.lastGood = guard.fallback;
        parameterGuards.push_back (guard);
    }
}

const juce::String AmpProcessor::getName() const
{
    if (const auto* info = findProductInfo (product.key))
        return info->displayName();
    return product.keyText();
}

// Accepts mono to mono and stereo to stereo. Mono in with stereo out is refused, because the
// output set must equal the input set.
bool AmpProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;
    const auto in = layouts.getMainInputChannelSet();
    if (in != juce::AudioChannelSet::mono() && in != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainOutputChannelSet() == in;
}

void AmpProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int n = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int b = std::max (1, samplesPerBlock);
    // NaN fails both comparisons, so it counts as unusable too.
    const bool usableRate = sampleRate > 0.0 && sampleRate <= maxUsableRate;
    const double r = usableRate ? sampleRate : 48000.0;

    maxBlock = b;
    demoPlayer.prepare (sampleRate);
    prepareCabIrSlot (cabinetSlot, sampleRate, std::min (2, std::max (1, n)), b, product.isBass());
    cabinetReloadRequested.store (true);

    if (n == 1 || n == 2)
    {
        // The block was given this mutex as its changeLock, so a device change made under that
        // lock cannot overlap with this preparation.
        const std::lock_guard<std::mutex> lock (processorMutex);
        capturedBlock->prepare (r, b, n);
        capturedBlock->appliedGain = -1.0f;
        std::fill (std::begin (capturedBlock->appliedMeasures), std::end (capturedBlock->appliedMeasures), -1.0f);
    }
    {
        // The scope has to end before updateLatency is called below: it locks the same mutex,
        // which is not recursive, and would deadlock.
        const std::lock_guard<std::mutex> lock (latencyMutex);
        chain.prepare (sampleRate, b, n, bypassParameter->get());
    }
    delayTrace.prepare (sampleRate);
    reverbTrace.prepare (sampleRate);
    beatClock.prepare (sampleRate);
    // A bass chain runs on its own channel count; a host buffer with fewer goes through this.
    workChannels = product.isBass() ? (n > 1 ? 2 : 1) : 0;
    workBuffer.setSize (workChannels, workChannels > 0 ? b : 0);
    workBuffer.clear();

    applySettings();
    updateLatency();

    // Cleared first, so a tempo from an earlier session does not survive when the host reports
    // none.
    hostTempo = 0.0f;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                hostTempo = static_cast<float> (std::max (*bpm, 0.0));
}

// Adds up the delays of the capture, the drive (only while active) and the limiter, and gives the
// same total to the dry wire and the host, so that both paths stay aligned. With a capture delay
// of 100, an idle drive and a limiter delay of 32, the total is 132.
void AmpProcessor::updateLatency()
{
    const std::lock_guard<std::mutex> lock (latencyMutex);
    const int captureLatency = chain.amp.captureLatency();
    const int driveLatency = chain.driveActive() ? dsp::SignalChain::driveLatency : 0;

    auto& wire = chain.amp.bypassWire();
    const int want = juce::jlimit (0, bypassWireMaxLength, captureLatency);
    // The wire is only ever lengthened here, and not while an earlier growth is still pending.
    // With a length of 64 and a wish for 100 it grows; with a wish for 40 it stays as it is.
    if (want > wire.length() && wire.pending() == 0)
        (void) wire.grow (want);

    // The flag lets the shortfall be logged once per processor, although this method runs again
    // and again.
    if (! bypassWireReported && wire.shortfall())
    {
        bypassWireReported = true;
        const int asked = chain.amp.captureLatency();
        const int carried = wire.length();
        juce::Logger::writeToLog (
            "Meridian: bypass wire 0 was asked for more delay than it carried, at " + juce::String (getSampleRate())
            + " Hz. It was asked for " + juce::String (asked) + " and now carries " + juce::String (carried)
            + (carried < asked
                   ? juce::String::fromUTF8 (" \xe2\x80\x94 it has NOT caught up, so the shortfall is standing.")
                   : juce::String::fromUTF8 (" \xe2\x80\x94 it has caught up, so the shortfall was the blocks between a model landing and this pump.")));
    }

    // Summed from the latency read at the top, so the dry wire and the host get one consistent
    // figure.
    const int total = captureLatency + driveLatency + chain.limiterLatency();
    latencyTotal = total;
    chain.setDryWireDelay (total);
    if (total != getLatencySamples())
        setLatencySamples (total);
}

// Gives the response's length, a fingerprint of its samples and whether a change is pending, all
// read under one lock so that they belong together. The cast is there because locking the slot's
// mutex needs a non-const slot. An empty response hashes to the starting constant.
AmpProcessor::CabinetResponse AmpProcessor::cabinetResponse() const
{
    auto& slot = const_cast<CabIrSlot&> (cabinetSlot);
    const std::lock_guard<std::mutex> lock (slot.mutex);
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the samples' bits
    for (const float sample : slot.convolver.storedResponse())
    {
        // Hashes the bit pattern, one 32-bit word per step, so 0.0 and -0.0 count as different
        // samples.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &sample, sizeof (bits));
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return { static_cast<double> (slot.durationSeconds), hash, slot.convolver.pending() };
}

double AmpProcessor::getTailLengthSeconds() const
{
    const double tails = chain.tailSeconds() + cabinetResponse().seconds + (product.isBass() ? 0.17101265341043473 : 0.1);
    // Sums of 2.6 and 45 seconds are reported as 8 and 30.
    return juce::jlimit (8.0, 30.0, tails);
}

juce::AudioProcessorEditor* AmpProcessor::createEditor()
{
    return product.makeEditor != nullptr ? product.makeEditor (*this) : nullptr;
}

juce::String AmpProcessor::missingCabinetName()
{
    if (! isCabinetMissing())
        return {};
    // Without an engine the cabinet slots count as unused.
    return describeCabIr (parameters, irStore, product.keyText(), product.kind, engine != nullptr && engine->usesCabinetSlots()).missing;
}

juce::String AmpProcessor::missingDeviceName() const { return capturedBlock->missingDevice; }

// Names the chosen device only when it was refused, and gives an empty string when it is merely
// absent or plays normally. The first branch covers packages refused by the scan, the second a
// device that was listed but whose capture was refused on loading.
juce::String AmpProcessor::refusedDeviceName() const
{
    const auto& block = *capturedBlock;
    if (block.missingDevice.isNotEmpty())
    {
        if (refusedPackages.contains (block.missingDevice) || refusedFactoryPackages.contains (block.missingDevice))
            return block.missingDevice;
        // A channel names its factory device by rig id, which a refused package no longer tells:
        // a lone refused factory package is the one; of several, the channel's own name is given.
        if (refusedFactoryPackages.size() > 1)
            return block.missingDevice;
        // With no refused factory package the index is out of range, for which a StringArray gives
        // an empty string.
        return refusedFactoryPackages[0];
    }
    if (block.isUnavailable (block.selectedIndex) && refusedDevices.contains (block.selectedName))
        return block.selectedName;
    return {};
}

void AmpProcessor::noteRefusedCaptures()
{
    // The list is taken over and then emptied explicitly, as a moved-from container may still hold
    // entries; each refusal is thus logged once.
    auto refused = std::move (capturedBlock->refusedCaptures);
    capturedBlock->refusedCaptures.clear();
    for (const auto& capture : refused)
    {
        (void) RefusalLog::note (product.keyText(), capture.file, capture.why);
        refusedDevices.addIfNotAlreadyThere (capture.device);
    }
}

int AmpProcessor::takeMidiController (int number) noexcept
{
    if (number < 0 || number > 127)
        return -1;
    // Reading and emptying are a single step, so a value arriving in between is not lost. After
    // controller 7 was set to 100, the first call gives 100 and the next -1. Of several values
    // sent between two calls, only the last is seen.
    return midiControllers[static_cast<std::size_t> (number)].exchange (-1);
}

int AmpProcessor::takeMidiProgram() noexcept { return midiProgram.exchange (-1); }

void AmpProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The mask drops the MIDI channel, so all 16 channels are treated alike: the bytes b3 07 64
    // store 100 for controller 7.
    for (const auto event : midi)
    {
        const auto* bytes = event.data;
        const int status = bytes[0] & 0xf0;
        if (event.numBytes == 3 && status == 0xb0)
            midiControllers[static_cast<std::size_t> (bytes[1] & 0x7f)].store (bytes[2] & 0x7f);
        else if (event.numBytes == 2 && status == 0xc0)
            midiProgram.store (bytes[1] & 0x7f);
    }

    const int s = buffer.getNumSamples();
    const int h = buffer.getNumChannels();
    // Comes after the MIDI loop, so messages in a block without samples still count.
    if (maxBlock < 1 || s <= 0)
        return;

    // The direct path: either no work buffer is in use, or the host brings at least as many
    // channels as the chain needs.
    if (workChannels < 1 || h >= workChannels)
    {
        if (maxBlock < s)
        {
            // A host may send more than it announced: with maxBlock 512, a block of 1000 samples
            // runs as 512 and 488.
            for (int start = 0; start < s; start += maxBlock)
            {
                // The view writes through raw pointers that bypass the buffer's clear flag; left
                // set, that flag would make the buffer pass for silence.
                buffer.setNotClear();
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), h, start, std::min (maxBlock, s - start));
                processChain (view);
            }
        }
        else
        {
            processChain (buffer);
        }
    }
    else if (h == 0)
    {
        runOnSilence (s);
    }
    else
    {
        widenThroughWorkBuffer (buffer);
    }
}

void AmpProcessor::runOnSilence (int numSamples) noexcept
{
    // No host channel: the chain still runs on silence so its states and tails move on; the
    // host gets nothing.
    const int piece = std::max (1, std::min (maxBlock, workBuffer.getNumSamples()));
    const int channels = std::min (2, std::min (workChannels, workBuffer.getNumChannels()));
    for (int start = 0; start < numSamples; start += piece)
    {
        // Needed for every piece, because processChain leaves its output in this buffer.
        workBuffer.clear();
        juce::AudioBuffer<float> view (workBuffer.getArrayOfWritePointers(), channels, 0, std::min (piece, numSamples - start));
        processChain (view);
    }
}

void AmpProcessor::widenThroughWorkBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    // Fewer host channels than the chain: host channel min (w, h - 1) feeds work channel w, and
    // the first h work channels go back. copyFrom carries the clear flags both ways.
    const int h = buffer.getNumChannels();
    const int s = buffer.getNumSamples();
    for (int start = 0; start < s; start += maxBlock)
    {
        const int n = std::min (maxBlock, s - start);
        // For a mono host and a stereo chain h is 1, so min (w, 0) feeds channel 0 to both work
        // channels, and only work channel 0 is copied back.
        for (int w = 0; w < workChannels; ++w)
            workBuffer.copyFrom (w, 0, buffer, std::min (w, h - 1), start, n);
        workBuffer.setNotClear();
        juce::AudioBuffer<float> view (workBuffer.getArrayOfWritePointers(), workChannels, 0, n);
        processChain (view);
        for (int c = 0; c < h; ++c)
            buffer.copyFrom (c, start, workBuffer, c, 0, n);
    }
}

// Input routing chosen in the console.
bool AmpProcessor::setInputChannel (int choice)
{
    // With three keys, -1 becomes 0 and 5 becomes 2.
    const int wanted = juce::jlimit (0, inputChannelKeys.size() - 1, choice);
    // Choosing the current input again returns false and neither marks the state nor tells the
    // host.
    if (inputChannel.exchange (wanted) == wanted)
        return false;
    // Marked before the host is told, so the state already counts as changed if the host reacts at
    // once.
    stateDirty.exchange (true);
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
    return true;
}
} // namespace meridian
