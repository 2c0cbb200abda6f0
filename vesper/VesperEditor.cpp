/*
 * Assembles the cockpit on the console's board: sky layers, monitor, lever, turbo switch and
 * corner faders, each wired to the engine or to parameters. A lever movement feeds the sky's
 * travel through onMove, and a new detent selects the engine's channel and refreshes the channel
 * face. The callbacks are set before the lever is first placed, so that its first position reaches
 * the sky too. The stored sky mode and window view are read before applySky runs.
 */
#include "vesper/VesperEditor.h"

#include "appkit/SettingsStore.h"
#include "face/art/CockpitArt.h"
#include "face/console/ChannelSection.h"
#include "face/console/ConsoleStage.h"
#include "face/console/LevelsSection.h"
#include "face/console/WebExport.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/LitByGuitar.h"
#include "processor/edition/Product.h"
#include "resources/CockpitLayout.h"
#include "resources/ParameterIds.h"
#include "vesper/Cockpit.h"
#include "vesper/CockpitPlaces.h"
#include "vesper/FilterKeyPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace meridian::vesper
{
namespace
{
std::unique_ptr<face::Picture> makeCockpitPicture()
{
    auto picture = std::make_unique<Cockpit>();
    // Neither the picture nor its children take clicks, so these go to the components around it.
    picture->setInterceptsMouseClicks (false, false);
    return picture;
}

const juce::Image& faderCapArt()
{
    const auto& names = face::CockpitArt::fileNames();
    // The slot is found by file name, so the art list can be reordered freely, but this name must
    // stay in it: the position found is used directly as the index.
    const auto slot = std::find_if (names.begin(), names.end(), [] (const char* n) { return juce::String (n) == "fader-cap.webp"; });
    return face::cockpitArt().images[(size_t) std::distance (names.begin(), slot)];
}

/** A decimal integer as the C library reads one: leading space, a sign, the leading digits. */
int leadingInteger (const juce::String& text)
{
    // "2x" gives 2, and text without leading digits gives 0.
    return (int) std::strtol (text.toRawUTF8(), nullptr, 10);
}
} // namespace

VesperEditor::VesperEditor (AmpProcessor& p)
    : face::Console (p, makeCockpitPicture(), cockpitPlaces(), cockpitLook()),
      monitor (&p),
      glPulse (*this, glContext),
      litByGuitar (*viewLitByGuitar (p.getProduct())),
      gateFader (faderCapArt()),
      limiterFader (faderCapArt())
{
    // The board and its bars cover the whole editor: the window need not fill behind it.
    setOpaque (true);
    monitor.setInterceptsMouseClicks (false, false);
    monitor.setVisible (false);
    monitor.getProperties().set ("missingFileRoom", true);

    auto& history = processor.getHistory();
    // This transaction stays open until the constructor's last statement, so an early return added
    // in between would have to end it as well.
    history.beginTransaction();
    for (int k = 0; k < 2; ++k)
        channelFace().keys[(size_t) k]->painter = FilterKeyPainter (k);

    // Sky layers, lowest first.
    board.addAndMakeVisible (space, 0);
    space.setBounds (face::stageBounds (cockpit::glass));
    // Space has its origin at the glass's top left corner, so the windshield is moved from board
    // coordinates into the glass's own.
    space.windshield = cockpit::windshield.translated (-cockpit::glass.getX(), -cockpit::glass.getY()).toNearestInt();
    // addChildComponent does not make a component visible, so the still sky and the monitor start
    // hidden.
    board.addChildComponent (stillSky, 1);
    stillSky.setBounds (face::stageBounds (cockpit::glass));
    board.addChildComponent (monitor, 2);
    monitor.setBounds (face::stageBounds (cockpit::windshield));
    // The drawing strip starts at board y 100, given here in the monitor's coordinates: a
    // windshield top at 60 would make it 40.
    monitor.drawingArea = { 0.0f, 100.0f - cockpit::windshield.getY(), cockpit::windshield.getWidth(), 134.0f };
    monitor.fades = true;

    wireLever();
    // The override selects its channel before the lever reads the active one, so the lever opens
    // on it. With four channels, "9" selects index 3.
    if (const auto detentText = juce::SystemStats::getEnvironmentVariable ("VESPER_DETENT", {}); detentText.isNotEmpty() && engine != nullptr)
        engine->selectChannel (juce::jlimit (0, engine->channels.numChannels() - 1, leadingInteger (detentText)));
    lever.placeAt (juce::jlimit (0, lever.detentCount - 1, engine != nullptr ? engine->channels.activeChannel() : 0));
    onSteer = [this] (float s) { steerBy (s); };

    wireTurbo();
    // The two slots mirror each other about x 835.5, with opposite tilts in radians.
    wireCornerFader (gateFader, { 155.5f, 865.0f, -0.532f, false }, ids::gateThreshold, ids::gateOn, -70.0f, -40.0f,
                     [this] { showGateMenu(); }, "GATE");
    wireCornerFader (limiterFader, { 1515.5f, 865.0f, 0.532f, true }, ids::limiterCeiling, ids::limiterOn, -3.0f, -0.1f,
                     [this] { showOutputMenu(); }, "LIMITER");
    gateFader.highlightedTick = 4;
    limiterFader.highlightedTick = -1;

    refreshChannelFace();
    readSkyMode();
    readWindowView();
    applySky();

    // Adding learnGlass to the board takes it from its former parent, so its bounds below are
    // board coordinates. The name tag is then raised again to stay above it.
    board.addAndMakeVisible (levels().learnGlass);
    nameTag.toFront (false);
    levels().learnGlass.setBounds (face::stageBounds (cockpit::tuner));

    history.endTransaction();
}

VesperEditor::~VesperEditor()
{
    // Detaching comes first because it ends rendering and because a renderer may only be changed
    // on a detached context. The sky is destroyed last, once the context no longer points to a
    // renderer.
    glContext.detach();
    glPulse.watch (nullptr);
    glContext.setRenderer (nullptr);
    glSky.reset();
}

void VesperEditor::wireLever()
{
    board.addAndMakeVisible (lever);
    nameTag.toFront (false);
    // The box grows 34 to the left while its right edge stays put. The lever's fixed x positions
    // count from this wider box.
    lever.setBounds (juce::Rectangle<float> (cockpit::leverFrame.getX() - 34.0f, cockpit::leverFrame.getY(),
                                             std::max (cockpit::leverFrame.getWidth() + 34.0f, 0.0f), cockpit::leverFrame.getHeight())
                         .toNearestInt());
    lever.onMove = [this] (float position)
    {
        // Detent 3 is full travel and detent 1 a third of it.
        const auto travel = juce::jlimit (0.0f, 1.0f, position / 3.0f);
        space.travel = travel;
        if (glSky != nullptr)
            glSky->travel.store (travel);
    };
    lever.onDetent = [this] (int index)
    {
        endTapRun();
        // The lever may offer more detents than there are channels: with two channels, detent 3
        // selects index 1.
        if (engine != nullptr)
            engine->selectChannel (juce::jlimit (0, engine->channels.numChannels() - 1, index));
        refreshChannelFace();
    };
    // onDetent is silent when a drag ends on the detent it began with, so the release does its own
    // refresh.
    lever.onRelease = [this] { refreshChannelFace(); };
}

void VesperEditor::wireTurbo()
{
    board.addAndMakeVisible (turbo);
    nameTag.toFront (false);
    turbo.setBounds (face::stageBounds (cockpit::turboFrame));
    // A running tap sequence ends before the menu opens, whichever way the menu is shown.
    turbo.onMenu = [this]
    {
        endTapRun();
        if (showTurboMenuSeam)
            showTurboMenuSeam (turboMenu());
        else
            showMenu (turboMenu());
    };
    (void) bindings.attachToggle (turbo.onToggle, ids::preampBoost, [this] (bool on) { turbo.showParameter (on ? 1.0f : 0.0f); });
}

// Builds the fader upright with whole-pixel bounds, then leaves mirroring and tilt to its frame.
// The spoken value keeps the id pointer and not a copy of the text, so the id must outlive the
// fader.
void VesperEditor::wireCornerFader (face::ColumnFader& fader, CornerSlot slot, const char* id, const char* onId, float lo, float hi,
                                    std::function<void()> menu, const juce::String& label)
{
    fader.scale = 0.3f;
    fader.capWidth = (cockpit::inFader.getWidth() - 8.0f) * 0.3f;
    fader.tickCount = 6;
    if (bindings.attach (fader, id, lo, hi))
        face::sayLeverAs (fader, label, [this, id] { return juce::String (bindings.plainValue (id), 1) + " dB"; },
                          [this] (const juce::String& text, juce::Point<float> at) { nameTag.say (text, at); });
    fader.onPopup = std::move (menu);
    // The on/off parameter only dims the fader to 0.6; the initial update sets this before any
    // change arrives.
    if (auto* onAttachment = bindings.watchParameter (onId, [&fader] (float v) { fader.setAlpha (v > 0.5f ? 1.0f : 0.6f); }))
        onAttachment->sendInitialUpdate();
    // Past 45 degrees a fader runs more sideways than upright. A tilt of 0.532 is about 30 degrees
    // and keeps the usual cursor.
    if (std::abs (slot.angle) > juce::MathConstants<float>::pi / 4.0f)
        fader.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);

    // Any fader other than gateFader gets limiterFrame, so a third corner fader would need a frame
    // of its own.
    auto& frame = &fader == &gateFader ? gateFrame : limiterFrame;
    board.addAndMakeVisible (frame);
    nameTag.toFront (false);
    const auto w = cockpit::inFader.getWidth() * 0.3f;
    // The 76 px well loses the scaled difference between slot and fader: a slot 40 units longer
    // leaves 64 px.
    const auto h = 76.0f - (cockpit::inFaderSlot.getHeight() - cockpit::inFader.getHeight()) * 0.3f;
    fader.setBounds (juce::roundToInt (slot.x - w / 2.0f), juce::roundToInt (slot.y - h / 2.0f), juce::roundToInt (w), juce::roundToInt (h));
    const auto centre = fader.getBounds().toFloat().getCentre();
    // Restores the fraction lost to rounding: bounds centred on 156 move by -0.5 to reach a slot
    // at 155.5.
    auto transform = juce::AffineTransform::translation (slot.x - centre.x, slot.y - centre.y);
    if (slot.mirrored)
        transform = transform.followedBy (juce::AffineTransform::scale (-1.0f, 1.0f, slot.x, slot.y));
    // The mirror must come before the rotation; the other way round, the fader would tilt in the
    // opposite direction.
    frame.hold (fader, transform.followedBy (juce::AffineTransform::rotation (slot.angle, slot.x, slot.y)));
}

void VesperEditor::readSkyMode()
{
    // The environment wins if it names a mode in any letter case, so "CPU" gives 1. Otherwise the
    // stored text must match exactly, and an unknown one falls back to 0, "opengl".
    auto mode = juce::SystemStats::getEnvironmentVariable ("VESPER_SKY", {}).toLowerCase();
    if (std::find (skyModes.begin(), skyModes.end(), mode) == skyModes.end())
        mode = quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText()).get ("stars", "opengl").toString();
    const auto found = std::find (skyModes.begin(), skyModes.end(), mode);
    skyMode = found == skyModes.end() ? 0 : (int) std::distance (skyModes.begin(), found);
}

void VesperEditor::readWindowView()
{
    const auto stored = (int) quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText()).get ("window", 3);
    // Limits the stored number to the six views: 9 becomes 5, and with nothing stored the view is
    // 3.
    monitor.setView (juce::jlimit (0, 5, stored));
}
} // namespace meridian::vesper
