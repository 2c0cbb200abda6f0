/*
 * Builds the plug-in's editor window: it creates the sections, stacks their widgets on one
 * fixed-size board, connects them to the parameters and runs the timers. The sections must exist
 * before build and before any of the short forwarding methods, which go straight through the
 * sections pointer. The first full refresh comes after build, through cabinetsChanged, once the
 * widgets and callbacks are in place. The destructor goes the other way, silencing timers and
 * watchers before it frees the sections.
 */
#include "face/console/Console.h"

#include "appkit/SettingsStore.h"
#include "appkit/StandaloneHost.h"
#include "face/console/ConsoleSections.h"
#include "face/console/ConsoleStage.h"
#include "face/console/SectionTools.h"
#include "face/console/ValueWords.h"
#include "face/panels/MissingFileBanner.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "resources/Palette.h"
#include "resources/ParameterIds.h"
#include "resources/ProductTable.h"

namespace meridian::face
{
namespace
{
std::unique_ptr<PlateSlider> makeCabSlider (channels::Engine* engine, const ConsoleLook& look)
{
    // One step per cabinet file, but at least two, also without an engine.
    const int steps = engine != nullptr ? std::max (2, engine->channels.irLibrary.files().size()) : 2;
    const auto orange = facePalette::orange;
    return std::make_unique<PlateSlider> (look.sliderCap, darkenedBy (orange, 0.3f), orange, steps);
}
} // namespace

// The sections borrow the console's picture, cabSlider and gateLearner, so those must already
// exist. Members are constructed in the order the class declares them, not in the order of this
// list: host must be declared before context, and effects before history, which is handed
// effects.smoothing.
ConsoleSections::ConsoleSections (Console& c)
    : host (c),
      context { c.processor, c.engine, c.places, c.look, c.bindings, host },
      effects (context),
      channel (context, *c.picture),
      history (context, *c.picture, effects.smoothing),
      levels (context, c.gateLearner),
      status (context),
      cabinets (context, *c.cabSlider, host),
      webExport (c)
{
}

// The engine pointer is null when the processor runs another kind of engine, so its uses here are
// guarded. makeCabSlider reads engine and look, which therefore must be declared before cabSlider.
Console::Console (AmpProcessor& processorIn, std::unique_ptr<Picture> pictureIn, const Places& placesIn, const Look& lookIn)
    : juce::AudioProcessorEditor (processorIn),
      processor (processorIn),
      engine (dynamic_cast<channels::Engine*> (processorIn.getEngine())),
      places (placesIn),
      look (lookIn),
      picture (std::move (pictureIn)),
      cabSlider (makeCabSlider (engine, look)),
      gateLearner (processorIn.parameterState(), processorIn.inputLevelValue()),
      bindings (processorIn.parameterState())
{
    auto* standalone = quillmark::appkit::StandaloneHost::currentHolder;
    if (standalone != nullptr)
        standalone->installInputPicker(); // once per process, and only in the stand-alone program

    auto& undoHistory = processor.getHistory();
    // Opens the bracket that endTransaction closes as the constructor's last step. Start-up code
    // that writes parameters belongs between the two.
    undoHistory.beginTransaction(); // the bindings' first updates record no undo step

    nameTag.setInterceptsMouseClicks (false, false);
    if (engine != nullptr)
        engine->prepareForEditor();
    // In a plug-in host there is no stand-alone holder, so settings is null and the block is
    // skipped. The presence of the key is tested, not its value.
    if (auto* settings = standalone != nullptr ? standalone->standaloneSettings() : nullptr;
        settings != nullptr && ! settings->containsKey ("stereoSpaceSet"))
    {
        // The first stand-alone start opens in Stereo Space, once.
        settings->setValue ("stereoSpaceSet", true);
        bindings.write (ids::stereoMode, 2.0f);
    }
    // Must come before build and history(), which dereference sections.
    sections = std::make_unique<ConsoleSections> (*this);
    build();

    history().listen();
    cabinetsChanged();
    webExport().startWhenAsked();

    // The direct call brings the first update at once instead of after the timer's first 250 ms.
    timerCallback();
    startTimerHz (4);
    // MIDI is polled every 10 ms on its own timer, apart from the 4 Hz one.
    sections->pulse.onTick = [this] { pollMidi(); };
    sections->pulse.startTimerHz (100);

    // With false, the console hears the mouse on the board itself but not on its child widgets.
    board.addMouseListener (this, false);
    setWantsKeyboardFocus (true);
    // The window may not be on screen while the constructor runs, so focus is asked for 300 ms
    // later, and only if the console is showing by then.
    sections->focusRequest.onExpiry = [this]
    {
        if (isShowing())
            grabKeyboardFocus();
    };
    sections->focusRequest.startTimer (300);

    // Added after build, so the tag lies above the sections' widgets.
    board.addChildComponent (nameTag);
    setResizable (true, true);
    if (auto* c = getConstrainer())
        c->setFixedAspectRatio (StageFit::stageWidth / StageFit::stageHeight);
    setResizeLimits (ConsoleSize::minWidth, ConsoleSize::minHeight, ConsoleSize::maxWidth, ConsoleSize::maxHeight);
    // Setting the size triggers resized, so this waits until the board and the sections exist.
    setSize (ConsoleSize::startWidth, ConsoleSize::startHeight);

    spriteList = { { "knob-drive", look.driveKnob.image }, { "knob-tone", look.toneKnob.image },
                   { "slider-cap", look.sliderCap }, { "fader-cap", look.faderCap } };
    // Missing lamps are left out without renumbering: if lamps 0 and 2 are valid, the names are
    // lamp-0 and lamp-2.
    for (size_t i = 0; i < look.lamps.size(); ++i)
        if (look.lamps[i].isValid())
            spriteList.emplace_back ("lamp-" + juce::String ((int) i), look.lamps[i]);

    if (engine != nullptr)
        new MissingFileBanner (*this, [this, pictures = look.pictureNotice] // deleted with the console
        {
            // Missing files are looked up at each call and come first; the picture notice was
            // copied when the banner was made and shows when no file is missing.
            const auto missing = missingFileText (processor);
            return missing.isNotEmpty() ? missing : pictures;
        });

    undoHistory.endTransaction();
}

// Puts the widgets on the board first and binds them afterwards, because the bind calls need
// widgets that exist.
void Console::build()
{
    addAndMakeVisible (board);
    board.setBounds (0, 0, (int) StageFit::stageWidth, (int) StageFit::stageHeight);
    const auto key = processor.getProduct().keyText();
    // A product key without a table entry gives no info; the maker then falls back to a fixed name
    // and the model to the key itself.
    const auto* info = findProductInfo (key);
    picture->makerName = info != nullptr ? info->vendor().toUpperCase() : juce::String ("TOLLAND ROOK");
    picture->modelName = splitCamelCase (info != nullptr ? info->displayName() : key);
    board.addAndMakeVisible (*picture);
    picture->setBounds (board.getLocalBounds());
    // The picture covers the whole board, so it must let clicks through for the board's listener
    // to get them.
    picture->setInterceptsMouseClicks (false, false);

    // The stacking order of the face: each section adds its widgets at its turn.
    auto& s = *sections;
    s.effects.addDriveKnob (board);
    s.channel.addControls (board);
    s.history.addKeys (board);
    s.effects.addSliders (board);
    // The slider belongs to the console, not to a section, but takes its turn here to get its
    // place in the stack.
    placeSlider (*cabSlider, board, places, look, places.sliders[2]);
    s.levels.addColumn (board);
    s.status.addEmblem (board);
    s.levels.addLearnGlass (board);
    s.effects.addLegends (board);
    s.cabinets.addLegend (board);
    s.status.addReadouts (board);
    s.levels.addDoors (board);

    s.effects.bind();
    s.levels.bind ([this] { showInputMenu(); });
    bindings.watchParameter (ids::cabOn, [this] (float) { refreshCabLegend(); });
    s.levels.watchTuner();
    s.channel.bind();
    // Set before the constructor calls cabinetsChanged, so that refresh already reports its layout
    // to faceRefreshed.
    s.channel.onRefreshed = [this] (const FaceLayout& layout) { faceRefreshed (layout); };
    s.effects.wire();
    s.status.refreshPresetLegend();
}

// The order matters. The first two calls still use the sections; then the timers stop and the
// watchers are cleared, since their callbacks reach into the sections, and only then are the
// sections freed.
Console::~Console()
{
    history().stopListening();
    endTapRun();
    setFullScreen (false);
    stopTimer();
    sections->pulse.stopTimer();
    bindings.watchers.clear();
    sections.reset();
}

// These accessors do not test sections, so they may be called only between its creation in the
// constructor and its reset in the destructor.
ChannelSection& Console::channelFace() const noexcept { return sections->channel; }
EffectsSection& Console::effects() const noexcept { return sections->effects; }
LevelsSection& Console::levels() const noexcept { return sections->levels; }
HistorySection& Console::history() const noexcept { return sections->history; }
StatusSection& Console::status() const noexcept { return sections->status; }
CabinetSection& Console::cabinets() const noexcept { return sections->cabinets; }
ConsoleHost& Console::host() const noexcept { return sections->host; }
WebExport& Console::webExport() const noexcept { return sections->webExport; }

void Console::refreshKnobs() { channelFace().refreshKnobs(); }
void Console::refreshFace() { channelFace().refreshFace(); }
void Console::refreshCabLegend() { cabinets().refreshCabLegend(); }
void Console::refreshTunerFace() { levels().refreshTunerFace(); }
void Console::refreshHistory() { history().refreshHistory(); }
void Console::refreshDelayLegend() { effects().refreshDelayLegend(); }
void Console::copyRegister (int source, int target) { history().copyRegister (source, target); }
void Console::addCabinets (const juce::StringArray& files) { cabinets().addCabinets (files); }
void Console::endTapRun() { effects().endTapRun(); }
void Console::showInputMenu()
{
    // When the levels section reports that it showed no input menu, the settings menu opens
    // instead.
    if (! levels().showInputMenu())
        showSettingsMenu();
}
bool Console::addInputLines (juce::PopupMenu& menu, bool withHeader) { return levels().addInputLines (menu, withHeader); }
void Console::showOutputMenu() { levels().showOutputMenu(); }
void Console::showTunerMenu() { levels().showTunerMenu(); }
void Console::showGateMenu() { levels().showGateMenu(); }
void Console::toggleGate() { levels().toggleGate(); }
void Console::showReverbMenu() { effects().showReverbMenu(); }
void Console::showDriveMenu() { effects().showDriveMenu(); }
void Console::setDriveSteps (bool inSteps) { effects().setDriveSteps (inSteps); }
bool Console::smoothingOutOfLine() const { return effects().smoothing.outOfLine(); }
void Console::syncPreampSmooth() { effects().smoothing.sync(); }
void Console::saveCapture() { effects().saveCapture(); }
void Console::addBoostLevels (juce::PopupMenu& menu) { effects().addBoostLevels (menu); }
void Console::showPresetMenu() { status().showPresetMenu(); }
void Console::showRegisterMenu (int source) { history().showRegisterMenu (source); }
void Console::showCabs() { cabinets().showCabs(); }
void Console::showDrawnCabs() { cabinets().showDrawnCabs(); }
void Console::showAbout() { status().showAbout(); }
void Console::exportForWeb (const juce::File& folder) { webExport().exportForWeb (folder); }

// Brings everything that depends on the active channel up to date. The last step is skipped
// without an engine, as there is no channel to report.
void Console::refreshChannelFace()
{
    refreshKnobs();
    refreshFace();
    cabinets().placeCabSlider();
    refreshCabLegend();
    if (engine != nullptr)
        channelShown (engine->channels.activeChannel());
}

void Console::cabinetsChanged()
{
    // The slider gets its new steps before the refresh places it and renews the legend.
    cabinets().restep();
    refreshChannelFace();
}

void Console::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options)
{
    menu.setLookAndFeel (&host().menuLook);
    // Returns at once, so code after a showMenu call runs before the user has chosen.
    menu.showMenuAsync (options);
}

// There is one bubble, and new text replaces the old: with calls at 0 s and 1 s, the second text
// stays until 2.5 s.
void Console::sayForAMoment (juce::Point<float> at, const juce::String& text)
{
    nameTag.say (text, at);
    // Restarting the one timer keeps the latest bubble up for its full 1.5 s.
    host().bubbleTimeout.onExpiry = [this] { nameTag.say ({}, {}); };
    host().bubbleTimeout.startTimer (1500);
}

// Returns whether the value was stored, and tells the user in the middle of the stage when it was
// not.
bool Console::keepSetting (const juce::Identifier& key, const juce::var& value)
{
    if (quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText()).set (key, value))
        return true;
    sayForAMoment ({ StageFit::stageWidth / 2.0f, StageFit::stageHeight / 2.0f }, "SETTING NOT KEPT");
    return false;
}

void Console::showSheet (std::unique_ptr<juce::Component> content)
{
    // Destroys an open sheet before the next is made, so there is at most one.
    currentSheet.reset();
    currentSheet = std::make_unique<Sheet> (std::move (content));
    // The posted call may run after the console is gone; the safe pointer is null by then and the
    // call does nothing.
    currentSheet->onClose = [safe = juce::Component::SafePointer<Console> (this)]
    {
        // Closing from inside the sheet's own handler: let it return first.
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->currentSheet.reset();
        });
    };
    addAndMakeVisible (*currentSheet);
    // The sheet is a child of the console, not of the board, so it covers the whole window in
    // window coordinates.
    currentSheet->setBounds (getLocalBounds());
}
} // namespace meridian::face
