#pragma once

#include "appkit/TextPrompt.h"
#include "dsp/effects/dynamics/GateLearner.h"
#include "face/console/BpmDrag.h"
#include "face/console/CabinetChooser.h"
#include "face/console/CabinetFileActions.h"
#include "face/console/CabinetImport.h"
#include "face/console/PresetMenuModel.h"
#include "face/console/TapTempo.h"
#include "processor/channels/Presets.h"
#include "face/console/ConsoleAfter.h"
#include "face/console/ConsoleCabinetHost.h"
#include "face/console/ConsoleBindings.h"
#include "face/console/ConsoleHoverSpot.h"
#include "appkit/about/VersionBadge.h"
#include "face/console/ConsolePlaces.h"
#include "face/console/ConsolePulse.h"
#include "face/console/ChannelFace.h"
#include "face/panel/FaceLayout.h"
#include "face/console/MenuChoice.h"
#include "face/export/GpuLogSinkScope.h"
#include "face/export/PosterHooks.h"
#include "face/export/PosterRun.h"
#include "face/export/SpriteExport.h"
#include "face/panel/NameTag.h"
#include "face/panel/Picture.h"
#include "face/panel/Sheet.h"
#include "face/panels/LearnGlass.h"
#include "face/tuner/TunerFace.h"
#include "face/widgets/ArtKnob.h"
#include "face/widgets/ColumnFader.h"
#include "face/widgets/Emblem.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/Legend.h"
#include "face/widgets/PlateSlider.h"
#include "face/widgets/PushButton.h"
#include "face/widgets/SegmentMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace meridian
{
class AmpProcessor;
namespace channels
{
class Engine;
}
} // namespace meridian

namespace meridian::face
{
/** The common editor: the drawn amplifier face on a 1672 × 941 stage (`board`) scaled
    uniformly into the window, every control bound to the processor's parameters. An edition's
    editor hands it the picture, the places and the look, then adds its own widgets to the board
    and overrides the hooks. Building it changes no undo step; opening it never resets the
    player's sound. Message thread. */
class Console : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget, public juce::Timer
{
public:
    using Places = ConsolePlaces;
    using Look = ConsoleLook;
    using HoverSpot = ConsoleHoverSpot;
    using Pulse = ConsolePulse;
    using After = ConsoleAfter;

    static constexpr int minWidth = 960, minHeight = 540, maxWidth = 2048, maxHeight = 1153;
    static constexpr int startWidth = 1024, startHeight = 576;

    Console (AmpProcessor& processor, std::unique_ptr<Picture> picture, const Places& places, const Look& look);
    ~Console() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Hooks for an edition's editor.
    virtual void channelShown (int) {}
    virtual bool channelKey (const juce::KeyPress&) { return false; }
    virtual void selectDevice (int index);
    virtual void setTurbo (bool) {}
    virtual void addWindowSections (juce::PopupMenu& menu);
    virtual void faceClicked (juce::Point<float>) {}
    virtual bool faceMenuClicked (juce::Point<float>) { return false; }
    virtual void boardPlaced() {}
    virtual void faceRefreshed (const FaceLayout&) {}
    /** The 4 Hz status tick: version and preset dots, drive knob, CPU and memory read-outs. */
    void timerCallback() override;

    void setFullScreen (bool on);
    bool isFullScreen() const noexcept { return fullScreen; }

    /** Binds the six tone knobs to the active channel; rebinds only a changed id. */
    void refreshKnobs();
    /** Switch assignment, lighting, placing and the picture's layout for the active channel;
        repaints nothing when nothing changed. */
    void refreshFace();
    void refreshCabLegend();
    void refreshTunerFace();
    /** Knobs, face and cabinet legend together. */
    void refreshChannelFace();
    void refreshHistory();

    /** Shows the bubble at a stage point for 1500 ms; a later bubble keeps its full time. */
    void sayForAMoment (juce::Point<float> at, const juce::String& text);
    /** Writes a setting of this product at once; when the store could not keep it (its lock
        timed out) the bubble says so and the result is false. */
    bool keepSetting (const juce::Identifier& key, const juce::var& value);

    /** Shows one sheet over the console in place of any earlier one. */
    void showSheet (std::unique_ptr<juce::Component> content);

    GpuLogSinkScope gpuLog { &writeGpuLog }; // first: the sink outlives every part of the console
    AmpProcessor& processor;
    channels::Engine* const engine; // null in an edition without channels
    const Places places;
    const Look look;
    std::vector<std::pair<juce::String, juce::Image>> spriteList;

    juce::Component board;
    std::unique_ptr<Picture> picture;
    NameTag nameTag;

    ArtKnob driveKnob;
    std::array<std::unique_ptr<ArtKnob>, 6> toneKnobs;
    std::array<std::unique_ptr<HoverSpot>, 6> hoverSpots;
    std::array<std::unique_ptr<PushButton>, 8> keys; // 0 high-pass, 1 low-pass, 2 … 7 device switches
    std::array<std::unique_ptr<PushButton>, 6> historyKeys; // undo, redo, A … D
    std::unique_ptr<PlateSlider> reverbSlider, delaySlider, cabSlider;
    Legend reverbLegend, cabLegend, delayTitle, delayDivision, delayBpm;
    bool tapMode = true;
    After tapTimeout;
    After focusRequest; // keyboard focus 300 ms after opening, dropped with the console
    After bubbleTimeout; // hides the bubble of sayForAMoment
    Pulse pulse;
    ColumnFader inFader, outFader;
    bool driveSteps = false;
    SegmentMeter inMeter, outMeter;
    Lamp inClipLamp, outClipLamp, gateLamp, limiterLamp;
    Legend gateDoor, limiterDoor;
    TunerFace tunerFace;
    GateLearner gateLearner;
    LearnGlass learnGlass;
    Emblem emblem;
    Legend versionLegend;
    quillmark::appkit::VersionBadge versionBadge; // a hidden child of the console; shows the about panel
    Legend loadLegend;
    std::unique_ptr<Sheet> currentSheet;
    Legend memoryLegend;
    int statusTicks = 0;
    Legend presetLegend;

    // Menus and sheets
    MenuLook menuLook;
    void fillTunerMenu (juce::PopupMenu& menu);
    void fillOutputMenu (juce::PopupMenu& menu);
    void fillGateMenu (juce::PopupMenu& menu);
    void fillSettingsMenu (juce::PopupMenu& menu);
    /** The input routing lines; false when there is nothing to choose. */
    bool addInputLines (juce::PopupMenu& menu, bool withHeader);
    /** The input sub-menu's title after "IN  ". */
    juce::String inputTitle();
    void setDriveSteps (bool inSteps);
    /** Keeps "preamp_smooth" equal to not `driveSteps`. */
    void syncPreampSmooth();
    /** Shows a menu built here at the mouse, in the console's look. */
    /** Shows a menu in the console's look; at the mouse unless options say otherwise. */
    void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options = menuAtMouse());
    void fillDrawnCabs (juce::PopupMenu& menu);
    /** Re-steps the cabinet slider for the current list (keeping its step), then the channel face. */
    void cabinetsChanged();
    /** Puts the cabinet slider on the channel's cabinet. */
    void placeCabSlider();
    /** The cabinet import and file keys with their host and chooser, made on first use; null in
        an edition without channels. */
    CabinetImport* cabinetImport();
    CabinetFileActions* cabinetFileActions();
    std::unique_ptr<ConsoleCabinetHost> cabHost;
    std::unique_ptr<CabinetChooser> cabChooser;
    std::unique_ptr<CabinetImport> cabImport;
    std::unique_ptr<CabinetFileActions> cabActions;

    ConsoleBindings bindings;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 6> knobAttachments;
    std::array<juce::String, 6> knobIds;
    std::vector<FaceSwitch> switchAssignment;
    std::array<juce::String, 8> switchLabels;
    FaceLayout faceLayout;
    juce::String cabTitle, cabSubtitle;

    // Web export off the message thread
    /** exportForWeb without waiting for the face's encodes: they end with the poster run, which
        writes "places.json" once they and its own finished. */
    void startWebExport (const juce::File& folder);
    /** The description in webFace, its images handed to a new poster run's encodes. */
    void describeForWeb (const juce::File& folder);
    /** Starts the poster run; it settles the description once every encode finished. */
    void startPosterRun (const juce::File& folder);
    EncodeQueue& webEncodes() { return posterRun->encodes(); }

    // Web export
    /** Writes the face description, the face art and the sprites into the folder (waiting for
        their encodes), then starts the poster run that writes "places.json" and "done.txt". */
    void exportForWeb (const juce::File& folder);
    /** An edition's own files and members; the console adds nothing. */
    virtual void webExtras (const juce::File&, juce::DynamicObject& /*top*/, juce::DynamicObject& /*world*/) {}
    /** Posts one export into the folder named by MERIDIAN_WEB_EXPORT when it is set. */
    void exportWhenAsked();
    SpriteExport spriteExport;
    PosterHooks posterHooks;
    juce::var webFace;
    std::unique_ptr<PosterRun> posterRun;
    juce::var lineupJson (const juce::File& folder);
    juce::var channelFaceJson (const juce::File& folder, int channel, const FaceLayout& layout,
                               const std::vector<FaceSwitch>& assignment);

    // Drive, delay, reverb, registers and presets
    /** The slots of the drive knob, the DELAY row and the REVERB legend, and their first texts. */
    void wireControls();
    void fillDriveMenu (juce::PopupMenu& menu);
    void fillDelayDivisionMenu (juce::PopupMenu& menu);
    void fillReverbMenu (juce::PopupMenu& menu);
    /** "TURBO OUTPUT" and the levels -3 ... +9 dB of "out_boost". */
    void addBoostLevels (juce::PopupMenu& menu);
    void fillRegisterMenu (juce::PopupMenu& menu, int source);
    /** The preset legend's menu; empty in an edition without channels. */
    void fillPresetMenu (juce::PopupMenu& menu);
    float snapDrive (float value) const;
    void saveCapture();
    void refreshDelayLegend();
    void refreshReverbLegend();
    void refreshPresetLegend();
    void copyRegister (int source, int target);
    /** Carries a preset choice on: its prompt, confirmation or message box. */
    void followPreset (PresetMenuModel::Next next);
    /** A warning box with one "OK" button ("Not saved", "Not loaded"). */
    std::function<void (const juce::String& title, const juce::String& message)> showNotice;
    /** A question box; `onConfirmed` runs only for the acting button. */
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& actionButton,
                        std::function<void()> onConfirmed)> askToConfirm;
    quillmark::appkit::TextPrompt::Presenter promptPresenter; // empty: the framework's window
    /** The capture save's chooser: calls back with the chosen file, or nothing on cancel. */
    std::function<void (const juce::File& initial, std::function<void (const juce::File&)> chosen)> chooseCaptureFile;
    std::function<double()> tapClock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    std::unique_ptr<TapTempo> tapRun;
    std::unique_ptr<juce::FileChooser> captureChooser;
    std::unique_ptr<channels::Presets> presets;
    BpmDrag bpmDrag;

    // Repair of the state after a history step, and the tempo source
    /** Whether the state needs the console's repair: no channel section, a stale user cabinet,
        or "preamp_smooth" out of line with `driveSteps`. */
    bool needsResync();
    /** True when "preamp_smooth" exists and is on exactly when the drive moves in steps. */
    bool smoothingOutOfLine();
    /** Posts one repair (none while one is pending); it runs in one history transaction, so it
        records no undo step, and only while the console exists. */
    void scheduleResync();
    /** The engine's change callback: brings "preamp_smooth" in line, then the channel face. */
    void channelChanged();
    bool resyncPending = false;
    /** From the status tick: the DELAY row follows a host tempo that came or went. */
    void followHostTempo();

protected:
    /** Ends an open tap-tempo run, making its tempo changes one undo step. */
    void endTapRun();

    // Menus and sheets of later work; each opener is a named hook the controls already call.
    virtual void showSettingsMenu();
    virtual void showInputMenu();
    virtual void showOutputMenu();
    virtual void showTunerMenu();
    virtual void showGateMenu();
    virtual void showReverbMenu();
    virtual void showDelayDivisionMenu();
    virtual void showDriveMenu();
    virtual void showPresetMenu();
    virtual void showRegisterMenu (int source);
    virtual void showCabs();
    virtual void showDrawnCabs();
    virtual void showLoadBreakdown();
    virtual void showAbout();
    virtual void tapTempo();
    virtual void pollMidi();
    virtual void addCabinets (const juce::StringArray& files);

private:
    void buildControls();
    void placeControls();
    void bindControls();
    void wireLegends();
    void applyInk();
    void placeDoor (Legend& door, juce::Rectangle<float> bounds, float angle);
    void fillCaptions();
    void firstStandaloneRun();
    void readSettings();

    bool isStandalone() const;
    bool isDrawnCabinetMode() const;
    void undo();
    void redo();
    void selectRegister (int index);
    void toggleGate();
    void toggleTuner();
    void switchToggled (int slot, bool on);
    void showKnobCaption (int index, bool entering);
    void showKeyCaption (int index, bool entering);
    juce::Colour readingColour (juce::Colour first = {}) const;

    bool fullScreen = false;
    juce::Component::SafePointer<juce::DocumentWindow> fullScreenWindow;
    juce::Point<int> windowPosition;
    int titleBarHeight = 0;
    int sayCount = 0;
};

/** The channel face's fields of the console's places, and the face's view of a channel's device. */
ChannelFacePlaces facePlacesOf (const ConsolePlaces& places);
FaceDevice faceDeviceOf (channels::Channels& channels, int channel);
} // namespace meridian::face
