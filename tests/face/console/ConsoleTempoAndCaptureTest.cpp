// The DELAY row under a host's tempo and the drive menu's capture save, through the console on
// a real processor.
#include "appkit/SettingsStore.h"
#include "capture/block/CapturedBlock.h"
#include "capture/nam/ModelLoader.h"
#include "face/console/ConsoleHost.h"
#include "face/console/EffectsSection.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"
#include "resources/UserFolders.h"
#include "tests/face/console/ConsoleRig.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/NamkitModels.h"

#include <optional>

using namespace meridian;
using TempoRig = test::ConsoleRig;

namespace
{
// Reports a tempo and leaves the other position fields unset, which is enough for a processor that
// asks the host for its BPM.
class FixedTempoHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoHead (double tempo) : bpm (tempo) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    double bpm;
};

// The block takes its own copy of the characters, without a closing zero, so the string may be a
// temporary.
juce::MemoryBlock blockOf (const std::string& text) { return { text.data(), text.size() }; }

// A 300° drive knob captured at 0° and 300°, in the Devices folder the processor scans.
struct KnobPackage
{
    // Kept as a member because the test renders this text again to compare it with the saved file.
    std::string lowText = vesper::test::delayCaptureText (0, 1.0f);

    explicit KnobPackage (const juce::File& devices)
    {
        vesper::test::writePackageFolder (devices, "Knob",
                                          R"({"format": "meridianrig", "schema": 1, "rig_id": "knob", "chain": [{"kind": "nam",
                                              "controls": [{"name": "drive", "role": "gain", "values": ["0", "300"], "sweep": 300}],
                                              "files": [{"file": "low.nam", "settings": {"drive": "0"}},
                                                        {"file": "high.nam", "settings": {"drive": "300"}}]}]})",
                                          { { "low.nam", blockOf (lowText) },
                                            { "high.nam", blockOf (vesper::test::delayCaptureText (1, -0.25f)) } });
    }
};

struct CaptureRig : ::testing::Test
{
    ::vesper::test::TemporaryHome home;
    // Declared after home and before processor: the folder has to lie in the temporary home, and
    // the package must be complete when the processor looks for devices.
    KnobPackage package { userFolder ("VesperAmp").getChildFile ("Devices") };
    test::GeneratedArtScope art;
    AmpProcessor processor { vesperProduct() };
    std::unique_ptr<face::Console> console = ::meridian::test::editorAs<face::Console> (processor);

    void SetUp() override { VESPER_REQUIRE_GENERATED_ART(); }
};

// Both texts compared later go through a fresh model with the same signal and block size, so their
// outputs can be set against each other sample by sample.
std::vector<float> render (const std::string& text)
{
    auto model = quillmark::nam::loadCaptureText (text);
    return vesper::test::renderMono (*model, vesper::test::pluckedSignal (4800), 256);
}
} // namespace

TEST_F (TempoRig, AHostTempoFromThePlayHeadTakesTheDelayRowOverFromTapping)
{
    ASSERT_NE (console, nullptr);
    // The tempo that must survive: taps 500 ms apart would turn it into 120, so an unchanged 100
    // proves that the clicks were ignored.
    set (ids::delayBpm, 100.0f);
    ASSERT_TRUE (console->effects().delayBpm.isVisible());
    FixedTempoHead head (128.0);
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 256);
    // processBlock works in place, so the buffer needs as many channels as the larger of the input
    // and output counts.
    juce::AudioBuffer<float> buffer (std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Drops the pointer to the local head as soon as the block is done. The checks below still see
    // 128 BPM, so the console shows the tempo taken from that block and does not ask the head
    // again.
    processor.setPlayHead (nullptr);

    // The row changes over on this tick, which is called by hand as no timer runs it here.
    console->timerCallback(); // the status tick
    EXPECT_FALSE (console->effects().delayBpm.isVisible()) << "the host's tempo rules";
    juce::PopupMenu menu;
    console->effects().fillDelayDivisionMenu (menu);
    // The host's tempo is the last line and is disabled, hence the "x ": it informs and cannot be
    // chosen.
    EXPECT_EQ (lines (menu).strings.getLast(), "x HOST  128.0 BPM");

    double now = 1000.0;
    console->effects().tapClock = [&now] { return now; };
    for (int i = 0; i < 3; ++i, now += 500.0)
        console->effects().delayTitle.onClick();
    EXPECT_FLOAT_EQ (plain (ids::delayBpm), 100.0f) << "clicking DELAY taps nothing";
    processor.releaseResources();
}

TEST_F (CaptureRig, SavingTheCurrentSoundWritesACaptureThatPlaysLikeTheOneInUse)
{
    ASSERT_NE (console, nullptr);
    auto& block = processor.getCapturedBlock();
    const int knob = block.findDeviceIndex ("Knob");
    // The index is used as the parameter's plain value below, so a missing device, which gives a
    // negative number, has to stop the test here.
    ASSERT_GE (knob, 0);
    auto* device = processor.parameterState().getParameter (ids::preampDevice);
    device->setValueNotifyingHost (device->convertTo0to1 (static_cast<float> (knob)));
    processor.parameterState().getParameter (ids::preampGain)->setValueNotifyingHost (0.1f); // 30°: nearest 0°
    processor.applySettings();

    const auto folder = home.get().getChildFile ("My Captures");
    ASSERT_TRUE (folder.createDirectory());
    std::optional<juce::File> offered;
    // Stands in for the file dialog: it notes the file offered and answers at once with the same
    // name in another folder. That folder differs from the one offered, so the remembered setting
    // can be told apart.
    console->effects().chooseCaptureFile = [&] (const juce::File& initial, std::function<void (const juce::File&)> chosen)
    {
        offered = initial;
        chosen (folder.getChildFile (initial.getFileName()));
    };
    bool noticed = false;
    console->host().showBox = [&noticed] (const juce::MessageBoxOptions&, std::function<void (int)>) { noticed = true; };

    juce::PopupMenu steps;
    console->effects().fillDriveMenu (steps);
    // The choice of turning in steps comes first, and the menu is then filled again, so that the
    // save runs under the new setting.
    ASSERT_TRUE (TempoRig::choose (steps, "In steps"));
    juce::PopupMenu menu;
    console->effects().fillDriveMenu (menu);
    ASSERT_TRUE (TempoRig::choose (menu, "Save the current sound as .nam..."));
    ASSERT_TRUE (offered.has_value());
    // A drive of 0.1 on the 300° knob is 30°, which is 30 from the low capture and 270 from the
    // high one, so the name carries "low".
    EXPECT_EQ (offered->getFileName(), "VesperAmp-NamA2-low-7h.nam");
    EXPECT_FALSE (noticed);

    const auto saved = folder.getChildFile ("VesperAmp-NamA2-low-7h.nam");
    ASSERT_TRUE (saved.existsAsFile());
    // Compared by sound and not by bytes: the saved text may differ from the package's as long as
    // the model plays the same within 1e-6.
    const auto difference = vesper::test::difference (render (vesper::test::readText (saved)), render (package.lowText));
    EXPECT_LT (difference.maximum, 1e-6);
    // The folder picked in the dialog, not the one first offered, is kept for the product.
    const auto& settings = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
    EXPECT_EQ (settings.get (consoleKeys::capture_folder, {}).toString(), folder.getFullPathName());
}
