/*
 * Puts the drive knob, the reverb and delay mix sliders and the REVERB and DELAY legends on the
 * board and ties them to parameters, menus and the history. addSliders() must run before bind(),
 * which dereferences both sliders in a face with effects; wire() then installs the callbacks and
 * sets the first texts. After that, parameter watches refresh the legends, and tick() polls for
 * what they do not cover: a moved drive snap and a switch between tapped and host tempo.
 * refreshDelayLegend() settles tapMode, which the hover text and tapTempo() read. Menus, the BPM
 * drag and its double click end a tap run first.
 */
#include "face/console/EffectsSection.h"

#include "appkit/SettingsStore.h"
#include "face/console/CaptureExport.h"
#include "face/console/ConsoleBindings.h"
#include "face/console/ConsoleStage.h"
#include "face/console/DelayWords.h"
#include "face/console/DriveTurns.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionHost.h"
#include "face/console/SectionTools.h"
#include "processor/AmpProcessor.h"
#include "resources/ChoiceLists.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "resources/SettingsKeys.h"

#include <cmath>

namespace meridian::face
{
namespace
{
// The same number is shown in the menu, compared with the parameter's plain value and written on a
// click.
constexpr int boostLevels[] = { -3, 0, 3, 6, 9 };

// Only levels above 0 need a sign put in front, since juce::String writes the minus itself: 3
// gives "+3 dB", 0 gives "0 dB" and -3 gives "-3 dB".
juce::String boostText (int db) { return (db > 0 ? "+" : "") + juce::String (db) + " dB"; }
} // namespace

// Keeps references, not copies, so the processor, places, look, bindings and host behind the
// context must outlive the section.
EffectsSection::EffectsSection (const SectionContext& context)
    : driveKnob (artOrNull (context.look.driveKnob.image), context.look.driveKnob.pointerInner, context.look.driveKnob.pointerOuter,
                 context.look.driveKnob.pointerWidth),
      reverbLegend (legendPx), delayTitle (legendPx), delayDivision (legendPx), delayBpm (legendPx),
      smoothing (context.processor, context.bindings),
      processor (context.processor),
      places (context.places),
      look (context.look),
      bindings (context.bindings),
      host (context.host)
{
    // tapTempo() starts this timer with each tap; when it expires, the run closes the same way as
    // for a menu or a drag.
    tapTimeout.onExpiry = [this] { endTapRun(); };
}

void EffectsSection::addDriveKnob (juce::Component& board)
{
    board.addAndMakeVisible (driveKnob);
    driveKnob.setBounds (stageBounds (places.drive));
}

void EffectsSection::addSliders (juce::Component& board)
{
    const auto orange = facePalette::orange;
    reverbSlider = std::make_unique<PlateSlider> (look.sliderCap, darkenedBy (orange, 0.3f), orange, 0);
    delaySlider = std::make_unique<PlateSlider> (look.sliderCap, facePalette::violet, orange, 0);
    // Index 0 is reverb and index 1 is delay, the order places.sliders follows; addLegends()
    // relies on the same order in places.sliderNames.
    PlateSlider* sliders[] = { reverbSlider.get(), delaySlider.get() };
    for (int i = 0; i < 2; ++i)
        placeSlider (*sliders[i], board, places, look, places.sliders[(size_t) i]);
}

void EffectsSection::addLegends (juce::Component& board)
{
    for (auto* legend : { &reverbLegend, &delayTitle, &delayDivision, &delayBpm })
        inkLegend (*legend, look.ink);
    // Stands after the inkLegend() loop, so it replaces whatever label colour the title got there.
    delayTitle.labelColour = look.ink.state;

    reverbLegend.label = "REVERB";
    reverbLegend.onClick = [this] { showReverbMenu(); };
    delayTitle.label = "DELAY";
    delayTitle.onClick = [this] { tapTempo(); };
    // tapMode is read at the moment of hovering, so the text names the mode then in force; leaving
    // the title says an empty text.
    delayTitle.onHover = [this] (bool in)
    {
        // The bounds are fetched on each hover because refreshDelayLegend() moves the title
        // whenever the row is centred anew.
        const auto b = delayTitle.getBounds().toFloat();
        host.say (in ? (tapMode ? "TAP TEMPO" : "HOST TEMPO") : "", { b.getCentreX(), b.getY() - 22.0f });
    };
    delayDivision.onClick = [this] { showDelayDivisionMenu(); };
    delayBpm.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // The DELAY row: title, division and tempo share the second name place.
    const auto row = places.sliderNames[1];
    // The two numbers are fractions of the DELAY row; -1 marks REVERB, which takes its own name
    // place instead. In a row 200 wide the title gets 0 to 80, the division 80 to 140 and the
    // tempo 140 to 200. For the three DELAY legends this holds only until refreshDelayLegend()
    // sets bounds that fit their texts.
    for (auto [legend, from, width] : { std::tuple { &reverbLegend, -1.0f, 0.0f }, std::tuple { &delayTitle, 0.0f, 0.4f },
                                        std::tuple { &delayDivision, 0.4f, 0.3f }, std::tuple { &delayBpm, 0.7f, 0.3f } })
    {
        board.addChildComponent (*legend);
        legend->setVisible (places.hasEffects);
        legend->setBounds (stageBounds (from < 0.0f ? places.sliderNames[0]
                                                    : row.withX (row.getX() + row.getWidth() * from).withWidth (row.getWidth() * width)));
    }
}

void EffectsSection::bind()
{
    // attach() can yield null, and the check below takes such an entry out again, so this call
    // leaves no null among the watchers.
    bindings.watchers.push_back (bindings.attach (driveKnob, ids::preampGain));
    if (bindings.watchers.back() == nullptr)
        bindings.watchers.pop_back();
    driveKnob.onPopup = [this] { showDriveMenu(); };
    if (places.hasEffects)
    {
        // Both sliders exist only once addSliders() has run.
        bindings.attach (*reverbSlider, ids::reverbMix);
        bindings.attach (*delaySlider, ids::delayMix);
    }
}

void EffectsSection::wire()
{
    // tapRun is null until here, which is why tapTempo() and endTapRun() check it. A tempo found
    // from taps goes to the same parameter as the drag and the double click.
    tapRun = std::make_unique<TapTempo> (processor.getHistory(), [this] (float bpm) { bindings.write (ids::delayBpm, bpm); });
    driveKnob.snap = [this] (float value) { return snapDrive (value); };
    // beginDrag() here pairs with endDrag() in onGestureEnd, and the moves between them go through
    // drag(). The tap run is closed first, so taps and drag do not both set the tempo.
    delayBpm.onGestureStart = [this]
    {
        endTapRun();
        bpmDrag.start();
        bindings.beginDrag (ids::delayBpm);
    };
    delayBpm.onAdjust = [this] (float upPixels)
    {
        if (processor.parameterState().getParameter (ids::delayBpm) == nullptr)
            return;
        // move() works from the pixels and the current tempo; when its result is empty, the
        // parameter stays as it is.
        if (const auto bpm = bpmDrag.move (upPixels, bindings.plainValue (ids::delayBpm)))
            bindings.drag (ids::delayBpm, (float) *bpm);
    };
    delayBpm.onGestureEnd = [this] { bindings.endDrag (ids::delayBpm); };
    delayBpm.onDoubleClick = [this]
    {
        endTapRun();
        bindings.write (ids::delayBpm, (float) BpmDrag::resetBpm);
    };
    bindings.watchParameter (ids::delayDiv, [this] (float) { refreshDelayLegend(); });
    bindings.watchParameter (ids::delayBpm, [this] (float) { refreshDelayLegend(); });
    bindings.watchParameter (ids::reverbType, [this] (float) { refreshReverbLegend(); });
    // The watches report later changes; these two calls set the first texts, and the delay one
    // also settles tapMode and the row's layout.
    refreshDelayLegend();
    refreshReverbLegend();
}

void EffectsSection::tick()
{
    // A snap that moved with its setting shows at once.
    if (driveKnob.snap)
    {
        // Snaps the raw position afresh under the present setting and compares it with the shown
        // value. A difference of up to 1e-6 counts as equal, so a resting knob is not repainted on
        // every tick.
        const float v = juce::jlimit (0.0f, 1.0f, driveKnob.snap (driveKnob.rawValue));
        if (std::abs (v - driveKnob.value) > 1.0e-6f)
            driveKnob.repaint();
    }
    followHostTempo();
}

float EffectsSection::snapDrive (float value) const
{
    // Without steps the value goes back untouched, not even clamped; tick() does its own clamping
    // for that reason.
    if (! smoothing.steps())
        return value;
    const auto source = CaptureExport::sourceOf (processor.getCapturedBlock());
    // In steps mode without a capture source, or with one that names no knob, there are no
    // positions to snap to: the knob turns smoothly and the value is only held within 0..1.
    if (! source || source->knobName.empty())
        return juce::jlimit (0.0f, 1.0f, value);
    return DriveTurns::snap (value, true, source->travelDegrees, source->positionsDegrees);
}

void EffectsSection::setDriveSteps (bool inSteps)
{
    // The mode changes before sync(), which brings the smoothing parameter in line with it. The
    // history transaction around sync() keeps that follow-up write from becoming an undo step of
    // its own.
    smoothing.setSteps (inSteps);
    host.keepSetting (consoleKeys::drive_steps, inSteps);
    auto& history = processor.getHistory();
    history.beginTransaction();
    smoothing.sync();
    history.endTransaction();
    // The snapped position can differ in the new mode even though the knob's raw value has not
    // moved.
    driveKnob.repaint();
}

void EffectsSection::fillDriveMenu (juce::PopupMenu& menu)
{
    const bool steps = smoothing.steps();
    menu.addSectionHeader ("DRIVE TURNS");
    // Entry 1 means steps. With steps off, entry 0 compares false with false and is ticked, while
    // entry 1 compares true with false and is not.
    for (int i = 0; i < consoleKeys::driveStepsChoices.size(); ++i)
        addChoice (menu, host.editor(), consoleKeys::driveStepsChoices[i], (i == 1) == steps, [this, i] { setDriveSteps (i == 1); });
    addSeparatorOnce (menu);
    // Only the wording depends on the mode; both texts lead to the same saveCapture().
    addChoice (menu, host.editor(), steps ? "Save the current sound as .nam..." : "Save the nearest capture as .nam...", false,
               [this] { saveCapture(); });
}

void EffectsSection::showDriveMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillDriveMenu (menu);
    host.showMenu (std::move (menu), menuAtMouse());
}

void EffectsSection::saveCapture()
{
    const auto source = CaptureExport::sourceOf (processor.getCapturedBlock());
    // Without a capture source the save ends silently; a source that prepare() refuses gets a
    // notice with the reason.
    if (! source)
        return;
    auto prepared = CaptureExport::prepare (*source, processor.getProduct().keyText());
    if (prepared.refusal.isNotEmpty())
    {
        host.showNotice ("Not saved", prepared.refusal);
        return;
    }
    const auto& settings = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
    const auto initial = CaptureExport::initialFolder (settings).getChildFile (prepared.fileName);
    // The answer holds the bytes and the store; only its box needs the console.
    auto chosen = [this, bytes = std::move (prepared.bytes), &settings,
                   alive = juce::Component::SafePointer<juce::Component> (&host.editor())] (const juce::File& file)
    {
        // An empty file is the answer to a cancelled choice, so nothing is written.
        if (file == juce::File())
            return;
        const auto written = CaptureExport::saveChosen (file, bytes, settings);
        // alive is a SafePointer to the editor and turns null once that component is deleted. It
        // is tested before host, which is reached through this and is out of bounds by then.
        if (! written.ok && alive != nullptr)
            host.showNotice ("Not saved", written.message);
    };
    // A chooser set from outside takes the place of the JUCE dialog. It must return here, because
    // chosen has been moved into it and is no longer usable below.
    if (chooseCaptureFile)
    {
        chooseCaptureFile (initial, std::move (chosen));
        return;
    }
    // launchAsync() returns at once and the FileChooser has to live until its answer arrives,
    // hence a member and not a local. A further save replaces it.
    captureChooser = std::make_unique<juce::FileChooser> ("Save the capture", initial, "*.nam");
    captureChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::warnAboutOverwriting,
                                 [chosen = std::move (chosen)] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
}

void EffectsSection::refreshDelayLegend()
{
    // The texts come first, since the widths below are measured from them.
    setTexts (delayTitle, "DELAY", {});
    setTexts (delayDivision, {}, DelayWords::divisionName (bindings.plainValue (ids::delayDiv)));
    setTexts (delayBpm, {}, DelayWords::bpmText (bindings.plainValue (ids::delayBpm, 120.0f)));
    // Must be settled before the tempo legend's visibility and the row's width, which both depend
    // on it.
    tapMode = DelayWords::isTapMode (isStandalone (processor), processor.getHostTempo());
    delayBpm.setVisible (places.hasEffects && tapMode);

    // Title, division and tempo centred as one line in the DELAY place.
    const auto row = stageBounds (places.sliderNames[1]).toFloat();
    auto width = [] (const Legend& l) { return l.layout().total + 8.0f; };
    const float wT = width (delayTitle), wD = width (delayDivision);
    const float wB = tapMode ? width (delayBpm) : 0.0f;
    // With widths of 50, 40 and 60 the line in tap mode is 50 + 6 + 40 + 22 + 60 = 178 long.
    // Around a centre of 300 the title starts at 211, the division at 267 and the tempo at 329.
    // With the host's tempo the line is 96 long and starts at 252.
    const float total = wT + 6.0f + wD + (tapMode ? 22.0f + wB : 0.0f);
    const float x0 = row.getCentreX() - total / 2.0f;
    const float y = row.getY(), h = row.getHeight();
    delayTitle.setBounds (juce::Rectangle<float> (x0, y, wT, h).toNearestInt());
    delayDivision.setBounds (juce::Rectangle<float> (x0 + wT + 6.0f, y, wD, h).toNearestInt());
    // Outside tap mode wB is 0, so the hidden tempo legend also shrinks to no width.
    delayBpm.setBounds (juce::Rectangle<float> (x0 + wT + 6.0f + wD + 22.0f, y, wB, h).toNearestInt());
}

void EffectsSection::followHostTempo()
{
    // Refreshes only when the mode itself flips; a host tempo that merely changes its number
    // leaves the legend alone.
    if (DelayWords::isTapMode (isStandalone (processor), processor.getHostTempo()) != tapMode)
        refreshDelayLegend();
}

void EffectsSection::fillDelayDivisionMenu (juce::PopupMenu& menu)
{
    // Rounding and clamping give one of the 13 entries, so exactly one is ticked: 3.4 ticks entry
    // 3 and 12.6 ticks entry 12.
    const int current = juce::jlimit (0, 12, (int) std::lround (bindings.plainValue (ids::delayDiv)));
    for (int i = 0; i < 13; ++i)
        addChoice (menu, host.editor(), DelayWords::divisionName ((float) i), i == current,
                   [this, i] { bindings.write (ids::delayDiv, (float) i); });
    // In a plugin the host's tempo is shown as a disabled line, for reading only.
    if (! isStandalone (processor))
    {
        addSeparatorOnce (menu);
        menu.addItem (juce::PopupMenu::Item (DelayWords::hostTempoText (processor.getHostTempo())).setEnabled (false));
    }
}

void EffectsSection::showDelayDivisionMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillDelayDivisionMenu (menu);
    host.showMenu (std::move (menu), menuBelow (delayDivision, host.editor()));
}

void EffectsSection::tapTempo()
{
    // Taps count only in tap mode and after wire(); while the host gives the tempo, a click on the
    // title does nothing.
    if (! tapMode || tapRun == nullptr)
        return;
    tapRun->tap (tapClock());
    delayTitle.flash();
    // Each tap sets the timeout again, so it measures from the latest tap and not from the first.
    tapTimeout.startTimer ((int) TapTempo::runTimeoutMs);
}

void EffectsSection::endTapRun()
{
    // The timer stops along with the run, so an old timeout cannot cut short a run begun later.
    // The call does no harm when no run is open.
    tapTimeout.stopTimer();
    if (tapRun != nullptr)
        tapRun->endRun();
}

void EffectsSection::refreshReverbLegend()
{
    // Rounded and clamped to the list, so an out-of-range value shows the nearest end entry.
    const int type = juce::jlimit (0, reverbTypeChoices.size() - 1, (int) std::lround (bindings.plainValue (ids::reverbType)));
    setTexts (reverbLegend, "REVERB", reverbTypeChoices[type]);
}

void EffectsSection::fillReverbMenu (juce::PopupMenu& menu)
{
    const int current = juce::jlimit (0, reverbTypeChoices.size() - 1, (int) std::lround (bindings.plainValue (ids::reverbType)));
    for (int i = 0; i < reverbTypeChoices.size(); ++i)
        addChoice (menu, host.editor(), reverbTypeChoices[i], i == current, [this, i] { bindings.write (ids::reverbType, (float) i); });
    // Without this parameter the menu ends after the types, with no PLACE header.
    auto* place = processor.parameterState().getParameter (ids::reverbPlace);
    if (place == nullptr)
        return;
    addSeparatorOnce (menu);
    menu.addSectionHeader ("PLACE");
    // getValue() is normalised to 0..1, so the middle divides the two choices.
    const bool post = place->getValue() > 0.5f;
    // PRE 0, POST 1: the ends of the two-choice range, so plain and normalised agree.
    addChoice (menu, host.editor(), "PRE, before the cabinet", ! post, [this] { bindings.write (ids::reverbPlace, 0.0f); });
    addChoice (menu, host.editor(), "POST, after the cabinet", post, [this] { bindings.write (ids::reverbPlace, 1.0f); });
}

void EffectsSection::showReverbMenu()
{
    endTapRun();
    juce::PopupMenu menu;
    fillReverbMenu (menu);
    host.showMenu (std::move (menu), menuBelow (reverbLegend, host.editor()));
}

void EffectsSection::addBoostLevels (juce::PopupMenu& menu)
{
    if (processor.parameterState().getParameter (ids::outBoost) == nullptr)
        return;
    menu.addSectionHeader ("TURBO OUTPUT");
    // Rounding lets a stored 5.9998 tick +6 dB; a value between the levels, such as 5, ticks none.
    const int current = (int) std::lround (bindings.plainValue (ids::outBoost));
    for (int db : boostLevels)
        addChoice (menu, host.editor(), boostText (db), db == current, [this, db] { bindings.writeBare (ids::outBoost, (float) db); });
}
} // namespace meridian::face
