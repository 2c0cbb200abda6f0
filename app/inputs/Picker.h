#pragma once

#include "app/StandaloneHolder.h"
#include "dsp/chain/InputRouter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace meridian::standaloneInputs
{
/** Chooses which device inputs feed the stand-alone processor: one input, the sum of two, or
    a left/right pair, remembered per device in the stand-alone settings ("inputOf " + device,
    and + " (STEREO)" for stereo use). It plugs into the holder once per process (`install`,
    which the console calls through the holder's `installInputPicker`) and stays until the
    framework's shutdown. The message thread refreshes the choice at 30 Hz and publishes it as
    one word to its router; `aboutToStart` and `route` run on the audio thread. */
class Picker : public StandaloneHolder::InputPicker, public juce::DeletedAtShutdown, public juce::Timer
{
public:
    static constexpr int single = 0;
    static constexpr int sum = 1;
    static constexpr int pair = 2;
    static constexpr int maxInputs = dsp::inputRouter::maxInputs;

    struct Choice
    {
        int mode = single;
        int first = 0;  // 0-based device input
        int second = 0; // 0-based, used by sum and pair
        /** Equal, the second input compared only where it is used. */
        bool sameAs (const Choice& other) const noexcept;
    };

    /** Makes the process's picker and plugs it into the live holder; nothing when a picker
        exists or no holder does. Message thread. */
    static void install();

    /** The one picker, null when none. */
    static Picker* instance;
    /** Display levels of the inputs (linear), decayed by the timer. Message thread. */
    static std::array<float, maxInputs> inputLevels;

    ~Picker() override;

    std::function<juce::String (const juce::String& key)> readSetting;
    std::function<void (const juce::String& key, const juce::String& value)> writeSetting;

    void aboutToStart (juce::AudioIODevice& device) override;
    void route (const float* const* deviceInputs, int numDeviceInputs, float* const* picked, int numPicked,
                int numSamples) noexcept override;
    /** 30 Hz: takes the router's peaks into `inputLevels`, then refreshes. */
    void timerCallback() override;

    /** Follows the device, its active inputs and the processor's modes; publishes the choice. */
    void refresh();
    /** A click on input `channel` of the list; Shift adds the second input (or the right one). */
    void click (int channel, juce::ModifierKeys modifiers);
    /** Stores a choice for a device (or device + " (STEREO)") in the settings. */
    void remember (const juce::String& name, Choice choice);
    /** Switches on the device inputs of the mask that are off and saves the device setup. */
    void enableInputs (std::uint64_t mask);

    /** "7", "1+2" or "1/2" (1-based inputs); anything else is nothing. */
    [[nodiscard]] static std::optional<Choice> parseChoice (const juce::String& text);
    static juce::String choiceText (Choice choice);
    /** "IN 1", "IN 1 + IN 2" or "IN 1, IN 2"; empty without a picker or inputs. */
    static juce::String label();
    /** Adds the live input list and its hint to a menu; false (and no list) without inputs. */
    static bool addTo (juce::PopupMenu& menu, bool withHeader);

    Choice choiceInForce() const noexcept { return inForce; }
    Choice monoMemory() const noexcept { return mono; }
    Choice stereoMemory() const noexcept { return stereo; }
    bool isStereoInUse() const noexcept { return stereoInUse; }
    int inputCount() const noexcept { return numInputs; }
    std::uint64_t activeInputs() const noexcept { return activeMask; }
    const juce::String& deviceName() const noexcept { return device; }
    const dsp::inputRouter& router() const noexcept { return inputRouter; }

    /** The list row of the menu: owns one `InputList`. */
    class ListItem;

    static constexpr int listItemId = 0x7f000000;
    static constexpr int hintItemId = 0x7f000001;

private:
    Picker();

    bool isValid (const Choice& choice) const noexcept;
    Choice fallbackFor (const Choice& memory) const noexcept;
    Choice memoryFromSettings (const juce::String& key, Choice otherwise) const;
    void makeDefaults();
    bool stereoWanted() const;
    void publish (const Choice& choice);
    int lowestActive (int above) const noexcept;
    /** The device's input channel count, at most 64. JACK's device asks its server for its ports
        each time, so it is asked again only for another device or once a second of ticks. */
    int inputCountOf (juce::AudioIODevice& audioDevice, const juce::String& name);

    dsp::inputRouter inputRouter;
    juce::String device;
    int numInputs = 0;
    std::uint64_t activeMask = 0;
    const juce::AudioIODevice* countedDevice = nullptr;
    juce::String countedName;
    int ticksSinceCount = 0;
    Choice mono { single, 0, 0 };
    Choice stereo { pair, 0, 1 };
    Choice inForce { single, 0, 0 };
    bool stereoInUse = false;
};
} // namespace meridian::standaloneInputs
