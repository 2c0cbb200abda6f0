#pragma once

#include "dsp/effects/dynamics/GateLearner.h"
#include "face/console/ConsoleBindings.h"
#include "face/console/ConsolePlaces.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionContext.h"
#include "face/export/GpuLogSinkScope.h"
#include "face/export/PosterHooks.h"
#include "face/panel/FaceLayout.h"
#include "face/panel/NameTag.h"
#include "face/panel/Picture.h"
#include "face/panel/Sheet.h"
#include "face/widgets/PlateSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace meridian::face
{
class CabinetSection;
class ChannelSection;
class ConsoleHost;
class ConsoleSections;
class EffectsSection;
class HistorySection;
class LevelsSection;
class StatusSection;
class WebExport;

/** The common editor: the drawn amplifier face on a 1672 × 941 stage (`board`) scaled
    uniformly into the window, every control bound to the processor's parameters. An edition's
    editor hands it the picture, the places and the look, then adds its own widgets to the board
    and overrides the hooks. Its sections hold the controls and talk back through its host; the
    operations below forward to them. Building it changes no undo step; opening it never resets
    the player's sound. Message thread. */
class Console : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget, public juce::Timer
{
    GpuLogSinkScope gpuLog { &writeGpuLog }; // first: the sink outlives every part of the console

public:
    using Places = ConsolePlaces;
    using Look = ConsoleLook;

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
    /** An edition's own files and members of the web export; the console adds nothing. */
    virtual void webExtras (const juce::File&, juce::DynamicObject& /*top*/, juce::DynamicObject& /*world*/) {}
    /** The 4 Hz status tick: drive knob, DELAY row, preset, CPU and memory read-outs. */
    void timerCallback() override;
    virtual void faceRefreshed (const FaceLayout&) {}

    void setFullScreen (bool on);
    bool isFullScreen() const noexcept;

    // The sections.
    ChannelSection& channelFace() const noexcept;
    EffectsSection& effects() const noexcept;
    LevelsSection& levels() const noexcept;
    HistorySection& history() const noexcept;
    StatusSection& status() const noexcept;
    CabinetSection& cabinets() const noexcept;
    ConsoleHost& host() const noexcept;
    WebExport& webExport() const noexcept;

    // The channel face and the history.
    void refreshKnobs();
    void refreshFace();
    void refreshCabLegend();
    void refreshTunerFace();
    /** Knobs, face, cabinet slider and legend together, then `channelShown`. */
    void refreshChannelFace();
    void refreshHistory();
    void refreshDelayLegend();
    void copyRegister (int source, int target);
    /** Re-steps the cabinet slider for the current list (keeping its step), then the channel face. */
    void cabinetsChanged();
    void addCabinets (const juce::StringArray& files);

    /** Shows the bubble at a stage point for 1500 ms; a later bubble keeps its full time. */
    void sayForAMoment (juce::Point<float> at, const juce::String& text);
    /** Writes a setting of this product at once; when the store could not keep it (its lock
        timed out) the bubble says so and the result is false. */
    bool keepSetting (const juce::Identifier& key, const juce::var& value);
    /** Shows one sheet over the console in place of any earlier one. */
    void showSheet (std::unique_ptr<juce::Component> content);
    /** Shows a menu in the console's look; at the mouse unless the options say otherwise. */
    void showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options = menuAtMouse());
    /** Ends an open tap-tempo run, making its tempo changes one undo step. */
    void endTapRun();

    // Menus and the operations of their items.
    void showSettingsMenu();
    void fillSettingsMenu (juce::PopupMenu& menu);
    void showInputMenu();
    bool addInputLines (juce::PopupMenu& menu, bool withHeader);
    void showOutputMenu();
    void showTunerMenu();
    void showGateMenu();
    void toggleGate();
    void showReverbMenu();
    void showDriveMenu();
    void setDriveSteps (bool inSteps);
    /** True when "preamp_smooth" exists and is on exactly when the drive moves in steps. */
    bool smoothingOutOfLine() const;
    /** Keeps "preamp_smooth" equal to not the drive's steps. */
    void syncPreampSmooth();
    void saveCapture();
    /** "TURBO OUTPUT" and the levels -3 ... +9 dB of "out_boost". */
    void addBoostLevels (juce::PopupMenu& menu);
    void showPresetMenu();
    void showRegisterMenu (int source);
    void showCabs();
    void showDrawnCabs();
    void showAbout();

    /** Writes the face description, the face art and the sprites into the folder (waiting for
        their encodes), then starts the poster run that writes "places.json" and "done.txt". */
    void exportForWeb (const juce::File& folder);

    AmpProcessor& processor;
    channels::Engine* const engine; // null in an edition without channels
    const Places places;
    const Look look;
    std::vector<std::pair<juce::String, juce::Image>> spriteList;
    juce::Component board;
    std::unique_ptr<Picture> picture;
    NameTag nameTag;
    std::unique_ptr<PlateSlider> cabSlider;
    GateLearner gateLearner;
    ConsoleBindings bindings; // its `watchers` own every attachment and watch the console makes
    std::unique_ptr<Sheet> currentSheet;
    PosterHooks posterHooks;

    /** The MIDI mailbox poll of the 100 Hz pulse. */
    void pollMidi();

private:
    void build();

    std::unique_ptr<ConsoleSections> sections;
};
} // namespace meridian::face
