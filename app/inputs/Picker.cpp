/*
 * Keeps a mono and a stereo input choice for the current device and hands the one in use to the
 * audio thread as a single routing word. A timer tick collects the input peaks and then refreshes:
 * a changed device name loads or makes the two choices, the processor's mode selects one, and a
 * fallback replaces it while its inputs are off. A click edits the selected choice, stores it and
 * goes through the same refresh. The menu and label reach the picker through `instance`, which is
 * null outside its lifetime.
 */
#include "app/inputs/Picker.h"

#include "app/inputs/PickerListItem.h"
#include "appkit/InputList.h"
#include "face/text/FaceTypeface.h"
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"

#include <bit>
#include <cmath>

namespace meridian::standaloneInputs
{
namespace
{
const juce::String keyPrefix ("inputOf ");
const juce::String stereoSuffix (" (STEREO)");
constexpr float levelDecay = 0.85f;

// Null without a live holder, without a processor, or when the processor is of another type, so
// callers need a default for that case.
AmpProcessor* currentProcessor()
{
    auto* holder = StandaloneHolder::live();
    return holder != nullptr ? dynamic_cast<AmpProcessor*> (holder->processor.get()) : nullptr;
}

// Sets the lowest `count` bits: 3 gives binary 111, and zero or less gives an empty mask. A count
// of 64 needs its own case because shifting a 64-bit value by 64 is undefined.
std::uint64_t maskBelow (int count)
{
    return count >= Picker::maxInputs ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << juce::jmax (0, count)) - 1;
}

std::uint64_t maskOf (const juce::BigInteger& bits)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < Picker::maxInputs; ++i)
        if (bits[i])
            mask |= std::uint64_t { 1 } << i;
    return mask;
}

/** One or two ASCII digits from 1 to 64, as a 0-based input. */
std::optional<int> parseInput (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    // At most two digits reach this point, so the conversion cannot overflow. "1" gives 0 and "64"
    // gives 63, while "0" and "65" are refused.
    const int value = text.getIntValue();
    if (value < 1 || value > Picker::maxInputs)
        return std::nullopt;
    return value - 1;
}
} // namespace

Picker* Picker::instance = nullptr;
std::array<float, Picker::maxInputs> Picker::inputLevels {};

bool Picker::Choice::sameAs (const Choice& other) const noexcept
{
    return mode == other.mode && first == other.first && (mode == single || second == other.second);
}

Picker::Picker() { instance = this; }

Picker::~Picker()
{
    stopTimer();
    // A holder that outlives the picker must not call into it.
    if (auto* holder = StandaloneHolder::live())
        holder->setInputPicker (nullptr);
    if (instance == this)
        instance = nullptr;
}

void Picker::install()
{
    auto* holder = StandaloneHolder::live();
    if (instance != nullptr || holder == nullptr)
        return;
    // No owning pointer is kept: the framework deletes the picker at shutdown through
    // `DeletedAtShutdown`.
    auto* picker = new Picker();
    picker->readSetting = [] (const juce::String& key)
    {
        auto* current = StandaloneHolder::live();
        return current != nullptr && current->settings != nullptr ? current->settings->getValue (key) : juce::String();
    };
    picker->writeSetting = [] (const juce::String& key, const juce::String& value)
    {
        auto* current = StandaloneHolder::live();
        if (current != nullptr && current->settings != nullptr)
            current->settings->setValue (key, value);
    };
    // Publishes a routing before the holder can call `route`, so the first routed block already
    // uses the chosen inputs.
    picker->refresh();
    holder->setInputPicker (picker); // under the audio callback lock, after aboutToStart
    picker->startTimerHz (30);
}

void Picker::aboutToStart (juce::AudioIODevice& audioDevice)
{
    inputRouter.prepare (dsp::StageSpec { audioDevice.getCurrentSampleRate(), audioDevice.getCurrentBufferSizeSamples(), maxInputs },
                         maskOf (audioDevice.getActiveInputChannels()));
}

void Picker::route (const float* const* deviceInputs, int numDeviceInputs, float* const* picked, int numPicked,
                    int numSamples) noexcept
{
    inputRouter.route (deviceInputs, numDeviceInputs, picked, numPicked, numSamples);
}

void Picker::timerCallback()
{
    for (int i = 0; i < numInputs; ++i)
    {
        // Reads and clears the peak in one atomic step; with a separate read and reset, a peak
        // written between the two would be lost.
        const float peak = inputRouter.peaks[static_cast<std::size_t> (i)].exchange (0.0f);
        auto& level = inputLevels[static_cast<std::size_t> (i)];
        // A rise shows at once and a fall is gradual: from 1.0 with silent input, the next ticks
        // give 0.85, 0.72 and 0.61.
        level = juce::jmax (levelDecay * level, peak);
    }
    ++ticksSinceCount;
    refresh();
}

// The cached count is `numInputs` itself, so the caller must store the result there for the next
// call to return it.
int Picker::inputCountOf (juce::AudioIODevice& audioDevice, const juce::String& name)
{
    constexpr int ticksPerCount = 30;
    if (&audioDevice == countedDevice && name == countedName && ticksSinceCount < ticksPerCount)
        return numInputs;
    countedDevice = &audioDevice;
    countedName = name;
    ticksSinceCount = 0;
    return juce::jmin (maxInputs, audioDevice.getInputChannelNames().size());
}

// Finds the lowest active input strictly above `above`, or -1. With inputs 1 and 3 active
// (0-based), passing -1 gives 1, passing 1 gives 3, and passing 3 gives -1.
int Picker::lowestActive (int above) const noexcept
{
    const std::uint64_t candidates = above + 1 >= maxInputs ? 0 : activeMask & ~maskBelow (above + 1);
    return candidates != 0 ? std::countr_zero (candidates) : -1;
}

void Picker::refresh()
{
    auto* holder = StandaloneHolder::live();
    auto* audioDevice = holder != nullptr ? holder->deviceManager.getCurrentAudioDevice() : nullptr;
    if (audioDevice == nullptr)
    {
        numInputs = 0;
        // Forces a fresh count later, even if a new device object lands at the same address. The
        // device name and both choices stay, so the same device coming back needs no reload.
        countedDevice = nullptr;
        return;
    }
    const auto name = holder->deviceManager.getAudioDeviceSetup().inputDeviceName;
    numInputs = inputCountOf (*audioDevice, name);
    activeMask = maskOf (audioDevice->getActiveInputChannels());

    if (name != device)
    {
        // Set before the defaults are made, because `makeDefaults` stores them under this name.
        device = name;
        // The mono entry decides for both: when it is missing or does not parse, both choices are
        // made anew, even over a readable stereo entry.
        if (readSetting && parseChoice (readSetting (keyPrefix + name)).has_value())
        {
            mono = memoryFromSettings (keyPrefix + name, { single, 0, 0 });
            stereo = memoryFromSettings (keyPrefix + name + stereoSuffix, { pair, 0, 1 });
        }
        else
        {
            // Kept as made even when no settings file can hold them.
            makeDefaults();
        }
    }

    stereoInUse = stereoWanted();
    const auto& memory = stereoInUse ? stereo : mono;
    // The memory itself is left untouched when the fallback steps in, so the user's choice returns
    // once its inputs are active again.
    const Choice chosen = isValid (memory) ? memory : fallbackFor (memory);
    // Comparing the choices alone is not enough: `inForce` starts as the first input before
    // anything has been published, so the router's word is checked as well.
    if (chosen.sameAs (inForce)
        && inputRouter.routing.load() == dsp::inputRouter::routingWord (chosen.mode, juce::jlimit (0, 63, chosen.first), juce::jlimit (0, 63, chosen.second)))
        return;
    publish (chosen);
}

// Builds both choices from the two lowest active inputs. With the first two active, stereo becomes
// "1/2" and mono becomes "1+2", "2" or "1" for a processor input channel of 2, 1 or anything else.
// With one active input, stereo sends it to both sides.
void Picker::makeDefaults()
{
    const int c = lowestActive (-1);
    const int f = c >= 0 ? lowestActive (c) : -1;
    if (c < 0)
    {
        mono = { single, 0, 0 };
        stereo = { pair, 0, 1 };
    }
    else
    {
        mono = { single, c, 0 };
        stereo = { pair, c, c };
        if (f >= 0)
        {
            stereo = { pair, c, f };
            const auto* processor = currentProcessor();
            const int input = processor != nullptr ? processor->getInputChannel() : 0;
            if (input == 2)
                mono = { sum, c, f };
            else if (input == 1)
                mono = { single, f, 0 };
        }
    }
    remember (device, mono);
    remember (device + stereoSuffix, stereo);
    // Comes last, so the defaults are picked from the inputs that were already active, not from
    // the ones switched on here.
    enableInputs (maskBelow (numInputs));
}

Picker::Choice Picker::memoryFromSettings (const juce::String& key, Choice otherwise) const
{
    return readSetting ? parseChoice (readSetting (key)).value_or (otherwise) : otherwise;
}

bool Picker::stereoWanted() const
{
    const auto* processor = currentProcessor();
    if (processor == nullptr)
        return false;
    const auto* mode = const_cast<AmpProcessor*> (processor)->parameterState().getRawParameterValue (ids::stereoMode);
    // The parameter value is a float, so it is rounded before the comparison; a missing parameter
    // counts as off.
    const bool stereoMode = mode != nullptr && std::lround (mode->load()) == 1;
    return (! processor->getProduct().isBass() && stereoMode) || processor->getTotalNumInputChannels() < 2;
}

bool Picker::isValid (const Choice& choice) const noexcept
{
    const auto isOn = [this] (int channel)
    { return channel >= 0 && channel < maxInputs && (activeMask & (std::uint64_t { 1 } << channel)) != 0; };
    return isOn (choice.first) && (choice.mode == single || isOn (choice.second));
}

// Keeps the memory's mode if two inputs are active: a stored "1/2" with only inputs 3 and 4 on
// becomes "3/4". With input 3 alone it becomes single "3", and with none active the first input is
// named anyway.
Picker::Choice Picker::fallbackFor (const Choice& memory) const noexcept
{
    const int first = lowestActive (-1);
    if (first < 0)
        return { single, 0, 0 };
    const int second = lowestActive (first);
    if (memory.mode != single && second >= 0)
        return { memory.mode, first, second };
    return { single, first, 0 };
}

void Picker::publish (const Choice& choice)
{
    inForce = choice;
    // One store changes the mode and both inputs together, so the audio thread cannot see a mix of
    // two choices. `refresh` compares against a word built the same way; if the two differed, it
    // would publish again on each tick.
    inputRouter.routing.store (dsp::inputRouter::routingWord (choice.mode, juce::jlimit (0, 63, choice.first),
                                                              juce::jlimit (0, 63, choice.second)));
}

void Picker::click (int channel, juce::ModifierKeys modifiers)
{
    if (channel < 0 || channel >= numInputs)
        return;
    // Runs before the memory is checked and edited, so the clicked input can already be active
    // when the new choice is judged.
    enableInputs (std::uint64_t { 1 } << channel);

    const auto& memory = stereoInUse ? stereo : mono;
    int e = 0, h = 0;
    if (isValid (memory))
    {
        e = memory.first;
        h = memory.mode != single ? memory.second : memory.first;
    }
    else
    {
        // The remembered inputs are not all active, so the edit starts from the lowest active
        // ones, close to what the fallback has in force.
        e = juce::jmax (0, lowestActive (-1));
        const int next = lowestActive (e);
        h = memory.mode != single && next >= 0 ? next : e;
    }

    const bool shift = modifiers.isShiftDown();
    if (stereoInUse)
    {
        // From "1/2", a click on input 3 gives "3/2" and a Shift-click on it gives "1/3": each
        // click replaces one side and keeps the other.
        stereo = shift ? Choice { pair, e, channel } : Choice { pair, channel, h };
        remember (device + stereoSuffix, stereo);
    }
    else
    {
        // From "3", a Shift-click on input 1 gives "1+3", lower input first. A Shift-click on the
        // first input itself gives that input alone, so a sum made here has two different inputs.
        mono = shift && channel != e ? Choice { sum, juce::jmin (channel, e), juce::jmax (channel, e) } : Choice { single, channel, 0 };
        remember (device, mono);
    }
    // Publishes the new choice now instead of at the next tick.
    refresh();
}

void Picker::remember (const juce::String& name, Choice choice)
{
    if (writeSetting)
        writeSetting (keyPrefix + name, choiceText (choice));
}

void Picker::enableInputs (std::uint64_t mask)
{
    auto* holder = StandaloneHolder::live();
    mask &= maskBelow (numInputs);
    // Returns early when nothing needs switching on, so clicks on active inputs do not apply the
    // device setup again.
    if (holder == nullptr || (mask & ~activeMask) == 0)
        return;
    auto& manager = holder->deviceManager;
    auto setup = manager.getAudioDeviceSetup();
    // With the default flag left on, the device manager would replace the channel bits set below
    // with its own default selection.
    setup.useDefaultInputChannels = false;
    for (int i = 0; i < numInputs; ++i)
        if ((mask & (std::uint64_t { 1 } << i)) != 0)
            setup.inputChannels.setBit (i);
    (void) manager.setAudioDeviceSetup (setup, true);
    holder->saveAudioDeviceState();
    // The device is fetched again because applying a setup can replace it, and its mask is re-read
    // because it may not have turned on everything asked for.
    if (auto* audioDevice = manager.getCurrentAudioDevice())
        activeMask = maskOf (audioDevice->getActiveInputChannels());
}

std::optional<Picker::Choice> Picker::parseChoice (const juce::String& text)
{
    // Checked before any cut: the framework's substring overflows on overlong UTF-8 forms.
    if (text.length() > 5 || ! text.containsOnly ("0123456789+/"))
        return std::nullopt;
    // Splits at the first sign, so "1+2+3" fails on its second part "2+3", and "+2" fails on its
    // empty first part. Five characters are enough for the longest form, "64+64".
    const int sign = text.indexOfAnyOf ("+/");
    if (sign < 0)
    {
        if (const auto input = parseInput (text))
            return Choice { single, *input, 0 };
        return std::nullopt;
    }
    const auto first = parseInput (text.substring (0, sign));
    const auto second = parseInput (text.substring (sign + 1));
    if (! first || ! second)
        return std::nullopt;
    return Choice { text[sign] == '+' ? sum : pair, *first, *second };
}

juce::String Picker::choiceText (Choice choice)
{
    const juce::String first (choice.first + 1);
    if (choice.mode == sum)
        return first + "+" + juce::String (choice.second + 1);
    if (choice.mode == pair)
        return first + "/" + juce::String (choice.second + 1);
    return first;
}

juce::String Picker::label()
{
    if (instance == nullptr || instance->numInputs == 0)
        return {};
    // Shows the choice in force, which during a fallback differs from the remembered one.
    const auto& choice = instance->inForce;
    const auto a = "IN " + juce::String (choice.first + 1);
    const auto b = "IN " + juce::String (choice.second + 1);
    if (choice.mode == sum)
        return a + " + " + b;
    if (choice.mode == pair)
        return a + ", " + b;
    return a;
}

bool Picker::addTo (juce::PopupMenu& menu, bool withHeader)
{
    if (withHeader)
        menu.addSectionHeader ("IN  " + label());
    if (instance == nullptr || instance->numInputs == 0)
        return false;

    // The hooks look the picker up at each call: the menu may outlive it.
    quillmark::appkit::InputList::Hooks hooks;
    hooks.picked = [] (int channel)
    {
        if (instance == nullptr)
            return false;
        const auto& choice = instance->inForce;
        return channel == choice.first || (choice.mode != single && channel == choice.second);
    };
    hooks.tag = [] (int channel)
    {
        if (instance == nullptr)
            return juce::String();
        const auto& choice = instance->inForce;
        if (choice.mode == sum)
            return channel == choice.first || channel == choice.second ? juce::String ("+") : juce::String();
        if (choice.mode == pair)
        {
            // Both sides can use one input; without this case it would be tagged "L" only.
            if (choice.first == choice.second)
                return channel == choice.first ? juce::String ("LR") : juce::String();
            return channel == choice.first ? juce::String ("L") : channel == choice.second ? juce::String ("R") : juce::String();
        }
        return juce::String();
    };
    hooks.level = [] (int channel)
    { return instance != nullptr && channel >= 0 && channel < maxInputs ? inputLevels[static_cast<std::size_t> (channel)] : 0.0f; };
    hooks.click = [] (int channel, juce::ModifierKeys modifiers)
    {
        if (instance != nullptr)
            instance->click (channel, modifiers);
    };

    quillmark::appkit::InputListStyle style;
    style.font = [] (float size) { return face::faceFont (size); };
    auto list = std::make_unique<quillmark::appkit::InputList> (instance->device, juce::jlimit (1, maxInputs, instance->numInputs),
                                                                std::move (style), std::move (hooks));
    menu.addCustomItem (listItemId, std::make_unique<ListItem> (std::move (list)), nullptr, juce::String());
    // Added disabled, so the hint is text that cannot be chosen.
    menu.addItem (hintItemId,
                  instance->stereoInUse ? "Click: the left amp's input, Shift-click: the right one's"
                                        : "Shift-click adds a second input: the two together, which combs a DI with a mic",
                  false, false);
    return true;
}
} // namespace meridian::standaloneInputs
