/*
 * Passes the panel's MIDI input calls straight on to the stand-alone host, through an adapter that
 * is made only while a current host exists.
 */
#include "face/panels/MidiInputs.h"

#include "appkit/StandaloneHost.h"

namespace meridian::face
{
namespace
{
/** The stand-alone host's inputs; the host outlives the panel. */
class HostInputs final : public MidiInputs
{
public:
    explicit HostInputs (quillmark::appkit::StandaloneHost& hostToUse) : host (hostToUse) {}

    juce::Array<juce::MidiDeviceInfo> available() override { return host.midiInputs(); }
    bool isEnabled (const juce::String& identifier) override { return host.isMidiInputEnabled (identifier); }
    void setEnabled (const juce::String& identifier, bool shouldBeEnabled) override
    {
        host.setMidiInputEnabled (identifier, shouldBeEnabled);
    }

private:
    quillmark::appkit::StandaloneHost& host;
};
} // namespace

std::unique_ptr<MidiInputs> MidiInputs::ofStandaloneHolder()
{
    // Read once: the adapter keeps a reference to this host and does not follow later changes of
    // the pointer.
    auto* host = quillmark::appkit::StandaloneHost::currentHolder;
    return host != nullptr ? std::make_unique<HostInputs> (*host) : nullptr;
}
} // namespace meridian::face
