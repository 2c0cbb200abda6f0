#pragma once

#include "face/console/Console.h"
#include "face/panel/TiltFrame.h"
#include "face/panels/Monitor.h"
#include "face/widgets/ColumnFader.h"
#include "vesper/GuardButton.h"
#include "vesper/Lever.h"
#include "vesper/sky/GlPulse.h"
#include "vesper/sky/GlSky.h"
#include "vesper/sky/Space.h"
#include "vesper/sky/StillSky.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace meridian
{
class AmpProcessor;
}

namespace meridian::vesper
{
/** This edition's editor: the console dressed as a cockpit. It adds the sky behind the glass
    (GL flight, CPU stars or a still), the windshield monitor, the channel lever, the guarded
    turbo switch and two tilted corner faders. Message thread. */
class VesperEditor : public face::Console
{
public:
    explicit VesperEditor (AmpProcessor& processor);
    ~VesperEditor() override;

    static constexpr std::array<const char*, 3> skyModes { "opengl", "cpu", "off" };
    static constexpr std::array<const char*, 6> windowViews { "None", "Spectrum", "Wave", "Shape", "Envelope", "Transfer" };

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;

    void channelShown (int index) override;
    bool channelKey (const juce::KeyPress& key) override;
    void selectDevice (int index) override;
    void setTurbo (bool on) override;
    void addWindowSections (juce::PopupMenu& menu) override;
    void boardPlaced() override;
    // Web export
    void webExtras (const juce::File& folder, juce::DynamicObject& top, juce::DynamicObject& world) override;

    void applySky();
    void setSkyMode (int mode);
    /** skyMode, with OpenGL counted as CPU once the GL sky failed. */
    int effectiveSkyMode() const noexcept { return skyMode == 0 && glUnavailable ? 1 : skyMode; }
    void setWindowView (int view);
    /** Where the GL sky's rectangles go for an editor of this size in pixels. */
    struct Viewport
    {
        float scale = 1.0f;
        juce::Point<int> offset;
    };
    static Viewport viewportFor (int width, int height);
    // Hearing the guitar and the turbo's menu.
    /** What the sky hears: the processor's heard maxima, taken; else the input peak. */
    static Heard hearGuitar (AmpProcessor& processor);
    /** The turbo's right-click menu: the console's output boost levels. */
    juce::PopupMenu turboMenu();
    /** The seam the turbo menu is shown through; tests replace it to walk the menu unshown. */
    std::function<void (juce::PopupMenu)> showTurboMenuSeam;

    /** The seam the window menu is shown through; tests replace it to walk the menu unshown. */
    std::function<void (juce::PopupMenu)> showWindowMenuSeam;

    Space space;
    StillSky stillSky;
    face::Monitor monitor;
    int skyMode = 0;
    juce::OpenGLContext glContext;
    std::unique_ptr<GlSky> glSky;
    bool glUnavailable = false;
    GlPulse glPulse;
    std::function<void (float)> onSteer;
    std::atomic<float> keySteer { 0.0f }, dragSteer { 0.0f };
    float dragStartX = 0.0f;
    bool steering = false;
    /** The product's "view_lit_by_guitar" flag, shared with the processor's chain; read by the
        GL sky's thread. */
    std::atomic<bool>& litByGuitar;
    Lever lever;
    GuardButton turbo;
    face::ColumnFader gateFader, limiterFader;
    face::TiltFrame gateFrame, limiterFrame; // the faders' frames on the board

private:
    struct CornerSlot
    {
        float x, y, angle;
        bool mirrored;
    };
    void wireLever();
    void wireTurbo();
    void wireCornerFader (face::ColumnFader& fader, CornerSlot slot, const char* id, const char* onId, float lo, float hi,
                          std::function<void()> menu, const juce::String& label);
    void readSkyMode();
    void readWindowView();
    void steerBy (float value);
    float steeringSum() const noexcept;
    bool isClearGlass (juce::Point<int> boardPoint) const;
    void moveLeverTo (int index);
    juce::String skyLabel() const;

    bool steerMoved = false;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VesperEditor)
};
} // namespace meridian::vesper
