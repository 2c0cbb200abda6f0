// The cockpit editor's operations: steering, channels, turbo, the sky and its menu.
#include "vesper/VesperEditor.h"

#include "appkit/SettingsStore.h"
#include "face/art/CockpitArt.h"
#include "face/console/MenuChoice.h"
#include "face/console/SectionTools.h"
#include "processor/AmpProcessor.h"
#include "processor/channels/ChannelEngine.h"
#include "processor/edition/Product.h"
#include "resources/CockpitLayout.h"
#include "resources/ParameterIds.h"
#include "resources/ProductTable.h"

#include <cmath>

namespace meridian::vesper
{
namespace
{
// Keys the store by the product's key text, so the "window", "stars" and "view_lit_by_guitar"
// choices written below are filed under the product, not under one editor.
quillmark::appkit::SettingsStore& settingsOf (AmpProcessor& processor)
{
    return quillmark::appkit::SettingsStore::forProductKey (processor.getProduct().keyText());
}
} // namespace

// Steering.

float VesperEditor::steeringSum() const noexcept { return juce::jlimit (-1.0f, 1.0f, keySteer.load() + dragSteer.load()); }

// Passes the steering to the CPU sky and, while one exists, to the OpenGL sky, which takes it
// through an atomic-style store.
void VesperEditor::steerBy (float value)
{
    // The finite test comes before the clamp because NaN fails both of jlimit's comparisons and
    // would pass through. An infinite value becomes 0, not full lock.
    const auto s = juce::jlimit (-1.0f, 1.0f, std::isfinite (value) ? value : 0.0f);
    space.steer = s;
    if (glSky != nullptr)
        glSky->steer.store (s);
}

// Tells whether a point in board coordinates lies on a see-through part of the window. With no
// valid cockpit picture the answer is no, so a press there neither steers nor opens the window
// menu.
bool VesperEditor::isClearGlass (juce::Point<int> p) const
{
    const auto& image = face::cockpitArt().images[0];
    const auto glass = cockpit::glass;
    if (! image.isValid() || p.x < glass.getX() || p.x >= glass.getRight() || p.y < glass.getY() || p.y >= glass.getBottom())
        return false;
    // Layout units become picture pixels by this one factor on both axes, so the picture has to
    // keep the layout's proportions. In a picture twice as wide as pictureWidth, x = 100 reads
    // pixel 200.
    const auto s = (float) image.getWidth() / cockpit::pictureWidth;
    const auto ix = (int) ((float) p.x * s), iy = (int) ((float) p.y * s);
    if (ix < 0 || iy < 0 || ix >= image.getWidth() || iy >= image.getHeight())
        return false;
    // Alpha runs from 0 to 255, so a faint edge of up to 15 still counts as clear.
    return image.getPixelAt (ix, iy).getAlpha() < 16;
}

void VesperEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto onBoard = event.getEventRelativeTo (&board);
    // A press on one of the board's child components, a popup-menu press, or one on the opaque
    // cockpit goes to the console instead.
    if (event.eventComponent == &board && ! event.mods.isPopupMenu() && isClearGlass (onBoard.getPosition()))
    {
        steering = true;
        steerMoved = false;
        // The arrow keys steer just while this component itself has the focus, so clicking the
        // glass also arms them.
        grabKeyboardFocus();
        dragStartX = onBoard.position.x;
        return;
    }
    face::Console::mouseDown (event);
}

void VesperEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! steering)
        return;
    // Once set, this stays set until the next press, so a drag that returns to its start does not
    // open the menu on release.
    if (event.mouseWasDraggedSinceMouseDown())
        steerMoved = true;
    const auto x = event.getEventRelativeTo (&board).position.x;
    // A quarter of the windshield's width is full lock: on one 800 wide, a drag of 50 gives 0.25
    // and 200 gives 1. The floor of 40 keeps a narrow windshield from making the steering too
    // abrupt.
    dragSteer = juce::jlimit (-1.0f, 1.0f, (x - dragStartX) / std::max (cockpit::windshield.getWidth() * 0.25f, 40.0f));
    onSteer (steeringSum());
}

void VesperEditor::mouseUp (const juce::MouseEvent& event)
{
    // Kept before the flag is cleared, because a release whose press was not on the glass must do
    // nothing more here.
    const auto was = steering;
    steering = false;
    if (! was)
        return;
    // Just the drag's share goes back to zero; an arrow key still held keeps steering through
    // steeringSum().
    dragSteer = 0.0f;
    onSteer (steeringSum());
    if (steerMoved || event.mouseWasDraggedSinceMouseDown())
        return;
    // From here on the press was a plain click on the glass, which opens the window and sky menu.
    endTapRun();
    juce::PopupMenu menu;
    addWindowSections (menu);
    if (showWindowMenuSeam)
        showWindowMenuSeam (std::move (menu));
    else
        Console::showMenu (std::move (menu));
}

void VesperEditor::visibilityChanged()
{
    if (isVisible())
        return;
    // The mouse release or key release may not reach a hidden editor, so both shares are cleared
    // here. Otherwise the sky could still be turning when the editor is shown again.
    steering = false;
    dragSteer = 0.0f;
    keySteer = 0.0f;
    onSteer (0.0f);
}

bool VesperEditor::keyPressed (const juce::KeyPress& key)
{
    // Claims the arrow presses so that the console does not act on them. The steering itself is
    // worked out in keyStateChanged().
    if (hasKeyboardFocus (false) && (key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey))
        return true;
    return face::Console::keyPressed (key);
}

// Reads both arrows as they are now instead of tracking presses. Both held cancel to 0, and
// letting go of the right one while the left is down gives -1 at once. Returns false when neither
// is down, so other keys travel on.
bool VesperEditor::keyStateChanged (bool)
{
    if (! hasKeyboardFocus (false))
        return false;
    const auto right = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey);
    const auto left = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey);
    keySteer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    onSteer (steeringSum());
    return right || left;
}

void VesperEditor::focusLost (FocusChangeType)
{
    // Key releases go to another component once the focus is gone, so a held arrow would otherwise
    // stay stuck. A drag in progress keeps its share.
    keySteer = 0.0f;
    onSteer (steeringSum());
}

// Channels and turbo.

void VesperEditor::channelShown (int index)
{
    // Follows a channel change without calling onDetent, so showing a channel does not send it out
    // again as a new choice. A lever in the user's hand is left where it is.
    if (! lever.grabbed && index != lever.detent)
    {
        lever.detent = juce::jlimit (0, lever.detentCount - 1, index);
        lever.spring.target = (float) lever.detent;
        lever.startTimerHz (60);
    }
    if (index != stillSky.channel)
    {
        stillSky.channel = index;
        stillSky.repaint();
    }
}

// Moves the lever on the user's behalf and reports the change, unlike channelShown(). There is no
// lower clamp: channelKey() and selectDevice() both rule out negative indices first.
void VesperEditor::moveLeverTo (int index)
{
    const auto old = lever.detent;
    lever.detent = std::min (index, lever.detentCount - 1);
    lever.spring.target = (float) lever.detent;
    lever.startTimerHz (60);
    // Compares the clamped detent: on a lever with three detents already at 2, index 3 lands on 2
    // again and reports nothing.
    if (lever.detent != old && lever.onDetent)
        lever.onDetent (lever.detent);
}

bool VesperEditor::channelKey (const juce::KeyPress& key)
{
    // Keys '1' to '4' become 0 to 3.
    const auto k = key.getKeyCode() - '1';
    if (k < 0 || k > 3)
        return false;
    // With the lever grabbed, the key moves nothing but still counts as handled.
    if (! lever.grabbed)
        moveLeverTo (k);
    return true;
}

void VesperEditor::selectDevice (int index)
{
    if (index < 0 || index > 3 || lever.grabbed)
        return;
    moveLeverTo (index);
}

juce::PopupMenu VesperEditor::turboMenu()
{
    juce::PopupMenu menu;
    addBoostLevels (menu);
    return menu;
}

void VesperEditor::setTurbo (bool on)
{
    bindings.writeBare (ids::preampBoost, on ? 1.0f : 0.0f);
}

// The window and sky menu.

void VesperEditor::setWindowView (int view)
{
    // Shows the view without saving it; the menu choice writes the setting itself before calling
    // this.
    monitor.setView (juce::jlimit (0, 5, view));
}

// The choices act on the console handed to them when picked, not on a captured editor. Their casts
// hold because the menu is built for *this, a VesperEditor.
void VesperEditor::addWindowSections (juce::PopupMenu& menu)
{
    menu.addSectionHeader ("WINDOW");
    for (int v = 0; v < (int) windowViews.size(); ++v)
        face::addChoice (menu, *this, v == 0 ? juce::String ("Stars only") : juce::String (windowViews[(size_t) v]), monitor.view() == v,
                         [v] (face::Console& console)
                         {
                             auto& editor = static_cast<VesperEditor&> (console);
                             settingsOf (editor.processor).set ("window", v);
                             editor.setWindowView (v);
                         });
    if (face::isStandalone (processor))
        face::addChoice (menu, *this, "Full screen", isFullScreen(),
                         [] (face::Console& console) { console.setFullScreen (! console.isFullScreen()); });

    menu.addSectionHeader ("STARS");
    const auto mode = effectiveSkyMode();
    // Greyed out once glUnavailable is set, which applySky() does when the OpenGL sky reports
    // failure.
    face::addChoice (menu, *this, glUnavailable ? juce::String (juce::CharPointer_UTF8 ("OpenGL \xe2\x80\x94 not available here")) : juce::String ("OpenGL"),
                     mode == 0, [] (face::Console& console) { static_cast<VesperEditor&> (console).setSkyMode (0); }, ! glUnavailable);
    face::addChoice (menu, *this, "CPU", mode == 1, [] (face::Console& console) { static_cast<VesperEditor&> (console).setSkyMode (1); });
    face::addChoice (menu, *this, "Off", mode == 2, [] (face::Console& console) { static_cast<VesperEditor&> (console).setSkyMode (2); });
    face::addChoice (menu, *this, "Lit by the guitar", litByGuitar.load(),
                     [] (face::Console& console)
                     {
                         auto& editor = static_cast<VesperEditor&> (console);
                         editor.litByGuitar = ! editor.litByGuitar.load();
                         settingsOf (editor.processor).set ("view_lit_by_guitar", editor.litByGuitar.load());
                     },
                     mode == 0);
}

// The sky.

Heard VesperEditor::hearGuitar (AmpProcessor& processor)
{
    const auto level = processor.takeHeardLevel();
    const auto brightness = processor.takeHeardBrightness();
    const auto inputDb = processor.inputLevel();
    Heard heard;
    // A negative reading means there is none, and the input level stands in, turned from decibels
    // into gain: -20 dB gives 0.1, while -90 dB or less gives 0. Missing brightness counts as
    // full.
    heard.level = level >= 0.0f ? level : (inputDb > -90.0f ? std::pow (10.0f, inputDb * 0.05f) : 0.0f);
    heard.brightness = brightness >= 0.0f ? brightness : 1.0f;
    return heard;
}

void VesperEditor::setSkyMode (int mode)
{
    // Clamped first because the result indexes skyModes. The choice is saved even when OpenGL is
    // unavailable; applySky() then falls back without changing it.
    skyMode = juce::jlimit (0, 2, mode);
    settingsOf (processor).set ("stars", skyModes[(size_t) skyMode]);
    applySky();
}

// Builds the product's name, the plugin format and, outside the standalone app, the host. An
// undefined wrapper type is labelled CLAP, and an unrecognised host is named after its application
// file.
juce::String VesperEditor::skyLabel() const
{
    const auto* info = findProductInfo (processor.getProduct().keyText());
    auto label = (info != nullptr ? info->displayName() : processor.getProduct().keyText()) + "  ";
    label += processor.wrapperType == juce::AudioProcessor::wrapperType_Undefined
                 ? juce::String ("CLAP")
                 : juce::String (juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType));
    if (! face::isStandalone (processor))
    {
        const juce::PluginHostType host;
        juce::String hostName = host.getHostDescription();
        if (host.type == juce::PluginHostType::UnknownHost)
            hostName = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
        if (hostName.isNotEmpty())
            label += " in " + hostName;
    }
    return label;
}

// Creates or removes the OpenGL sky to match skyMode and glUnavailable, then shows the right
// fallback. Calling it again with a live OpenGL sky still wanted rebuilds nothing and just
// refreshes visibility and placement.
void VesperEditor::applySky()
{
    if (skyMode != 0 || glUnavailable)
    {
        if (glSky != nullptr)
        {
            // The order matters: stop watching, detach so that rendering ends, drop the renderer
            // pointer, and then delete the sky it pointed to.
            glPulse.watch (nullptr);
            glContext.detach();
            glContext.setRenderer (nullptr);
            glSky.reset();
        }
    }
    else if (glSky == nullptr)
    {
        glSky = std::make_unique<GlSky> (glContext, skyLabel(),
                                         juce::SystemStats::getEnvironmentVariable ("VESPER_SKY", {}).toLowerCase() == "opengl");
        // A new sky knows nothing of the lever or the steering, so both are seeded here; detent 2
        // of 0 to 3 gives a travel of about 0.67.
        glSky->travel.store (juce::jlimit (0.0f, 1.0f, (float) lever.detent / 3.0f));
        glSky->steer.store (steeringSum());
        glSky->ear = [&p = processor] { return hearGuitar (p); };
        glSky->lit = [this] { return litByGuitar.load(); };
        // JUCE expects the renderer to be set while the context is detached, so attachTo() comes
        // after the set-up.
        glContext.setRenderer (glSky.get());
        glContext.setComponentPaintingEnabled (true);
        glContext.setContinuousRepainting (false);
        // 32 MiB, given in bytes.
        glContext.setImageCacheSize (33554432);
        glContext.attachTo (*this);
        glPulse.onFailed = [this]
        {
            // The flag is set before applySky() runs again, so that call takes the removal branch.
            // skyMode stays 0, which brings up the CPU sky.
            glUnavailable = true;
            applySky();
        };
        glPulse.watch (glSky.get());
    }
    // A live OpenGL sky hides both components. Otherwise "Off" shows the still sky, and the CPU
    // mode or a failed OpenGL shows the moving one.
    space.setVisible (glSky == nullptr && skyMode != 2);
    stillSky.setVisible (glSky == nullptr && skyMode == 2);
    boardPlaced();
}

// Fits the 1672 × 941 cockpit into the given size and centres it. At 2000 × 941 the width alone
// would need a height of about 1126, so the height decides: scale 1, offset 164, 0.
VesperEditor::Viewport VesperEditor::viewportFor (int width, int height)
{
    const auto w = (double) width, h = (double) height;
    auto s = w / 1672.0;
    // The one-pixel allowance absorbs rounded window heights: 836 × 470 needs 470.5 at scale 0.5
    // and still keeps the width's scale.
    if (941.0 * s > h + 1.0)
        s = h / 941.0;
    const auto ox = std::max (0.0, (w - 1672.0 * s) / 2.0), oy = std::max (0.0, (h - 941.0 * s) / 2.0);
    return { (float) s, { (int) std::round (ox), (int) std::round (oy) } };
}

// Hands the OpenGL sky its glass and windshield in editor pixels. applySky() ends with this call,
// so a newly made sky gets its geometry straight away.
void VesperEditor::boardPlaced()
{
    if (glSky == nullptr)
        return;
    const auto view = viewportFor (getWidth(), getHeight());
    const auto place = [&view] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<float> (r.getX() * view.scale + (float) view.offset.x, r.getY() * view.scale + (float) view.offset.y,
                                       r.getWidth() * view.scale, r.getHeight() * view.scale);
    };
    glSky->glass.store (place (cockpit::glass));
    glSky->windshield.store (place (cockpit::windshield));
    glSky->viewWidth.store ((float) getWidth());
    glSky->viewHeight.store ((float) getHeight());
}
} // namespace meridian::vesper
