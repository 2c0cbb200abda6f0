// The console's drive knob, DELAY row, REVERB legend and output boost levels.
#include "face/console/Console.h"

#include "appkit/SettingsStore.h"
#include "face/console/CaptureExport.h"
#include "face/console/ConsoleStage.h"
#include "face/console/DelayWords.h"
#include "face/console/DriveTurns.h"
#include "face/console/MenuChoice.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/ChoiceLists.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

#include <cmath>

namespace meridian::face
{
namespace
{
// The two ids only tell the rows of fillReverbMenu apart; what reaches the parameter is 0 or 1.
constexpr int reverbPreId = 9001, reverbPostId = 9002;
constexpr int boostLevels[] = { -3, 0, 3, 6, 9 };

// Changes both texts of a legend together and repaints just when one of them differs. The refresh
// methods can therefore run on any parameter change without drawing the same words again.
void setTexts (Legend& legend, const juce::String& label, const juce::String& value)
{
    if (legend.label == label && legend.value == value)
        return;
    legend.label = label;
    legend.value = value;
    legend.repaint();
}

// The plus sign is added for levels above zero alone, since a negative number brings its own
// minus: 3 gives "+3 dB", 0 gives "0 dB" and -3 gives "-3 dB".
juce::String boostText (int db) { return (db > 0 ? "+" : "") + juce::String (db) + " dB"; }
} // namespace

// Builds the tap tempo and preset helpers, hangs the callbacks on the drive knob and tempo legend,
// then lets the DELAY and REVERB legends follow their parameters. Without an engine there are no
// channels to hand over, so presets stays as it was.
void Console::wireControls()
{
    tapRun = std::make_unique<TapTempo> (processor.getHistory(), [this] (float bpm) { bindings.write (ids::delayBpm, bpm); });
    if (engine != nullptr)
        presets = std::make_unique<channels::Presets> (processor, engine->channels);

    driveKnob.snap = [this] (float value) { return snapDrive (value); };
    delayBpm.onGestureStart = [this]
    {
        // A drag takes over the tempo, so a tapping run ends before the gesture on the parameter
        // begins.
        endTapRun();
        bpmDrag.start();
        bindings.beginDrag (ids::delayBpm);
    };
    delayBpm.onAdjust = [this] (float upPixels)
    {
        if (processor.parameterState().getParameter (ids::delayBpm) == nullptr)
            return;
        // move may return no value, and then nothing is written for that mouse step. It is given
        // the current parameter value on each call, so the drag works from what is really set.
        if (const auto bpm = bpmDrag.move (upPixels, bindings.plainValue (ids::delayBpm)))
            bindings.drag (ids::delayBpm, (float) *bpm);
    };
    delayBpm.onGestureEnd = [this] { bindings.endDrag (ids::delayBpm); };
    delayBpm.onDoubleClick = [this]
    {
        endTapRun();
        bindings.write (ids::delayBpm, (float) BpmDrag::resetBpm);
    };
    // The legends listen to the parameters rather than to the menus, so a tap, a drag and a menu
    // choice all reach the text by the same way. The direct calls below supply the first texts.
    bindings.watchParameter (ids::delayDiv, [this] (float) { refreshDelayLegend(); });
    bindings.watchParameter (ids::delayBpm, [this] (float) { refreshDelayLegend(); });
    bindings.watchParameter (ids::reverbType, [this] (float) { refreshReverbLegend(); });
    refreshDelayLegend();
    refreshReverbLegend();
    refreshPresetLegend();
}

// Turns a raw knob value into the one to use. With steps off the value passes through untouched.
// With steps on it snaps to the positions of the loaded capture, by way of the knob's travel in
// degrees.
float Console::snapDrive (float value) const
{
    if (! driveSteps)
        return value;
    const auto source = CaptureExport::sourceOf (processor.getCapturedBlock());
    // Without a source, or without a named knob in it, there are no positions to snap to, so the
    // value is just kept within 0 to 1.
    if (! source || source->knobName.empty())
        return juce::jlimit (0.0f, 1.0f, value);
    return DriveTurns::snap (value, true, source->travelDegrees, source->positionsDegrees);
}

void Console::fillDriveMenu (juce::PopupMenu& menu)
{
    menu.addSectionHeader ("DRIVE TURNS");
    // Entry 1 means steps on, entry 0 steps off. With driveSteps false, i = 0 compares false with
    // false and gets the tick; with driveSteps true it is i = 1. The test counts on a list of two
    // entries, as a third would be ticked together with the first.
    for (int i = 0; i < consoleKeys::driveStepsChoices.size(); ++i)
        addChoice (menu, *this, consoleKeys::driveStepsChoices[i], (i == 1) == driveSteps,
                   [i] (Console& c) { c.setDriveSteps (i == 1); });
    addSeparatorOnce (menu);
    // Just the wording depends on the mode; both texts run the same saveCapture.
    addChoice (menu, *this, driveSteps ? "Save the current sound as .nam..." : "Save the nearest capture as .nam...", false,
               [] (Console& c) { c.saveCapture(); });
}

void Console::showDriveMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillDriveMenu (menu);
    showMenu (std::move (menu));
}

// Prepares the bytes first and asks for a place afterwards, so a refused capture never opens a
// file dialog. The write happens later, in the callback, when the user has answered.
void Console::saveCapture()
{
    const auto source = CaptureExport::sourceOf (processor.getCapturedBlock());
    if (! source)
        return;
    auto prepared = CaptureExport::prepare (*source, processor.getProduct().keyText());
    if (prepared.refusal.isNotEmpty())
    {
        if (showNotice)
            showNotice ("Not saved", prepared.refusal);
        return;
    }
    // The callback below captures this reference, which binds to the store itself and not to the
    // local name. The store therefore has to outlive the open dialog.
    const auto& settings = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
    const auto initial = CaptureExport::initialFolder (settings).getChildFile (prepared.fileName);
    // The answer holds the bytes and the store, not the console; only its box needs the console.
    auto chosen = [bytes = std::move (prepared.bytes), &settings, safe = juce::Component::SafePointer<Console> (this)] (const juce::File& file)
    {
        // An empty File is the chooser's answer when the user cancels.
        if (file == juce::File())
            return;
        // The file is written even if the console has been closed meanwhile; in that case a
        // failure goes without a notice.
        const auto written = CaptureExport::saveChosen (file, bytes, settings);
        if (! written.ok && safe != nullptr && safe->showNotice)
            safe->showNotice ("Not saved", written.message);
    };
    // When chooseCaptureFile is set it stands in for the system dialog and gets the same starting
    // file and the same callback. The callback is moved away here, so the method must not go on to
    // the dialog.
    if (chooseCaptureFile)
    {
        chooseCaptureFile (initial, std::move (chosen));
        return;
    }
    // launchAsync returns at once and the chooser must live until the answer comes, hence a member
    // and not a local.
    captureChooser = std::make_unique<juce::FileChooser> ("Save the capture", initial, "*.nam");
    captureChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::warnAboutOverwriting,
                                 [chosen = std::move (chosen)] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
}

// Sets the three texts, decides whether tempo can be tapped, and lays out the row again, because a
// change of text changes the widths.
void Console::refreshDelayLegend()
{
    setTexts (delayTitle, "DELAY", {});
    setTexts (delayDivision, {}, DelayWords::divisionName (bindings.plainValue (ids::delayDiv)));
    setTexts (delayBpm, {}, DelayWords::bpmText (bindings.plainValue (ids::delayBpm, 120.0f)));
    // tapMode is stored before the widths are worked out, as they depend on it. tapTempo and
    // followHostTempo read the same stored value later.
    tapMode = DelayWords::isTapMode (isStandalone(), processor.getHostTempo());
    delayBpm.setVisible (places.hasEffects && tapMode);

    // Title, division and tempo centred as one line in the DELAY place.
    const auto row = stageBounds (places.sliderNames[1]).toFloat();
    auto width = [] (const Legend& l) { return l.layout().total + 8.0f; };
    const float wT = width (delayTitle), wD = width (delayDivision);
    const float wB = tapMode ? width (delayBpm) : 0.0f;
    // Gaps are 6 after the title and 22 before the tempo. With widths 50, 60 and 70 in tap mode
    // the total is 208; around a centre of 300 the row starts at 196, the division at 252, the
    // tempo at 334, and it ends at 404. Outside tap mode the total is 116 and the start moves to
    // 242.
    const float total = wT + 6.0f + wD + (tapMode ? 22.0f + wB : 0.0f);
    const float x0 = row.getCentreX() - total / 2.0f;
    const float y = row.getY(), h = row.getHeight();
    delayTitle.setBounds (juce::Rectangle<float> (x0, y, wT, h).toNearestInt());
    delayDivision.setBounds (juce::Rectangle<float> (x0 + wT + 6.0f, y, wD, h).toNearestInt());
    delayBpm.setBounds (juce::Rectangle<float> (x0 + wT + 6.0f + wD + 22.0f, y, wB, h).toNearestInt());
}

// Compares the mode alone, so a host tempo that changes without switching tap mode on or off costs
// no new layout.
void Console::followHostTempo()
{
    if (DelayWords::isTapMode (isStandalone(), processor.getHostTempo()) != tapMode)
        refreshDelayLegend();
}

void Console::fillDelayDivisionMenu (juce::PopupMenu& menu)
{
    // The parameter arrives as a float, so it is rounded and held within the 13 divisions; a value
    // beyond the ends still ticks the first or last row.
    const int current = juce::jlimit (0, 12, (int) std::lround (bindings.plainValue (ids::delayDiv)));
    for (int i = 0; i < 13; ++i)
        addChoice (menu, *this, DelayWords::divisionName ((float) i), i == current,
                   [i] (Console& c) { c.bindings.write (ids::delayDiv, (float) i); });
    if (! isStandalone())
    {
        addSeparatorOnce (menu);
        // The host tempo is there to be read, not chosen, so its row is disabled.
        menu.addItem (juce::PopupMenu::Item (DelayWords::hostTempoText (processor.getHostTempo())).setEnabled (false));
    }
}

void Console::showDelayDivisionMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillDelayDivisionMenu (menu);
    showMenu (std::move (menu), menuBelow (delayDivision, *this));
}

// Taps count just while tapMode is on, as last worked out by refreshDelayLegend.
void Console::tapTempo()
{
    if (! tapMode || tapRun == nullptr)
        return;
    tapRun->tap (tapClock());
    delayTitle.flash();
    // Starting the timer again resets its wait, so the timeout counts from the latest tap and not
    // from the first.
    tapTimeout.startTimer ((int) TapTempo::runTimeoutMs);
}

// Closes a tapping run from any place that moves the user on to something else: menus, drags, the
// tuner, a change of device. Callers need not check whether a run is open. The null test covers
// the time before wireControls has built tapRun.
void Console::endTapRun()
{
    tapTimeout.stopTimer();
    if (tapRun != nullptr)
        tapRun->endRun();
}

void Console::refreshReverbLegend()
{
    // Rounded and clamped to the list before it is used as an index, so an out-of-range value
    // shows the nearest type.
    const int type = juce::jlimit (0, reverbTypeChoices.size() - 1, (int) std::lround (bindings.plainValue (ids::reverbType)));
    setTexts (reverbLegend, "REVERB", reverbTypeChoices[type]);
}

void Console::fillReverbMenu (juce::PopupMenu& menu)
{
    const int current = juce::jlimit (0, reverbTypeChoices.size() - 1, (int) std::lround (bindings.plainValue (ids::reverbType)));
    for (int i = 0; i < reverbTypeChoices.size(); ++i)
        addChoice (menu, *this, reverbTypeChoices[i], i == current,
                   [i] (Console& c) { c.bindings.write (ids::reverbType, (float) i); });
    // The place of the reverb is optional: without that parameter the menu ends after the types,
    // with no empty section below.
    auto* place = processor.parameterState().getParameter (ids::reverbPlace);
    if (place == nullptr)
        return;
    addSeparatorOnce (menu);
    menu.addSectionHeader ("PLACE");
    const bool post = place->getValue() > 0.5f;
    for (auto [id, text, on] : { std::tuple { reverbPreId, "PRE, before the cabinet", ! post },
                                 std::tuple { reverbPostId, "POST, after the cabinet", post } })
    {
        // PRE 0, POST 1: the ends of the two-choice range, so plain and normalised agree.
        const float value = id == reverbPostId ? 1.0f : 0.0f; // a plain copy: lambdas take no bindings in every compiler
        addChoice (menu, *this, text, on, [value] (Console& c) { c.bindings.write (ids::reverbPlace, value); });
    }
}

void Console::showReverbMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillReverbMenu (menu);
    showMenu (std::move (menu), menuBelow (reverbLegend, *this));
}

// Adds the section just when the output boost parameter exists. The current level is rounded to
// whole dB and compared exactly: 2.6 becomes 3 and ticks "+3 dB", while 4.2 becomes 4 and leaves
// all rows without a tick.
void Console::addBoostLevels (juce::PopupMenu& menu)
{
    auto* boost = processor.parameterState().getParameter (ids::outBoost);
    if (boost == nullptr)
        return;
    menu.addSectionHeader ("TURBO OUTPUT");
    const int current = (int) std::lround (bindings.plainValue (ids::outBoost));
    for (int db : boostLevels)
        addChoice (menu, *this, boostText (db), db == current,
                   [db] (Console& c) { c.bindings.writeBare (ids::outBoost, (float) db); });
}
} // namespace meridian::face
