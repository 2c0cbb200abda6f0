#include "face/panels/MidiInputs.h"

#include "app/StandaloneHolder.h"

namespace meridian::face
{
namespace
{
/** The system's inputs as the holder's device manager enables them; the holder outlives the panel. */
class HolderInputs final : public MidiInputs
{
public:
    explicit HolderInputs (StandaloneHolder& holderToUse) : holder (holderToUse) {}

    juce::Array<juce::MidiDeviceInfo> available() override { return juce::MidiInput::getAvailableDevices(); }
    bool isEnabled (const juce::String& identifier) override { return holder.deviceManager.isMidiInputDeviceEnabled (identifier); }
    void setEnabled (const juce::String& identifier, bool shouldBeEnabled) override
    {
        holder.deviceManager.setMidiInputDeviceEnabled (identifier, shouldBeEnabled);
        holder.saveAudioDeviceState();
    }

private:
    StandaloneHolder& holder;
};
} // namespace

std::unique_ptr<MidiInputs> MidiInputs::ofStandaloneHolder()
{
    if (StandaloneHolder::currentHolder == nullptr)
        return nullptr;
    return std::make_unique<HolderInputs> (*StandaloneHolder::currentHolder);
}
} // namespace meridian::face
