#pragma once

#include "vesper/sky/FlightMaths.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <string>

namespace meridian::vesper
{
/** A rectangle of four atomic floats: written whole on the message thread, one field at a
    time, read once a frame on the GL thread (a frame may mix two updates). */
struct AtomicRectangle
{
    void store (juce::Rectangle<float> r) noexcept;
    juce::Rectangle<float> load() const noexcept;

    std::atomic<float> x { 0.0f }, y { 0.0f }, width { 0.0f }, height { 0.0f };
};

/** The GPU sky: the flight drawn by one fragment shader into the glass, on the OpenGL
    context's thread, behind the editor's components. When the context runs no shaders, draws
    in software (unless allowed), or a shader does not build, it writes one line to the GPU log
    sink, sets `failed` and only clears its frames; the editor polls `failed` and flies the CPU
    sky instead. `firstFrame` renders one frame off screen for the web export. */
class GlSky : public juce::OpenGLRenderer
{
public:
    /** The two embedded shader paths; a test may point at others to see a build fail. */
    struct Sources
    {
        std::string vertex = "vesper/sky.vert";
        std::string fragment = "vesper/sky.frag";
    };

    /** label names the sky in the GPU log; allowSoftware lets it run on a software rasteriser. */
    GlSky (juce::OpenGLContext& context, juce::String label, bool allowSoftware = false);
    GlSky (juce::OpenGLContext& context, juce::String label, bool allowSoftware, Sources sources);
    ~GlSky() override;

    // GL thread.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Renders the flight's first moment at travel off screen, glass and windshield in board
        units at scale, and hands the picture (empty when it could not) to done, always later,
        on the message thread. Message thread. */
    void firstFrame (float travel, juce::Rectangle<float> glass, juce::Rectangle<float> windshield, float scale,
                     std::function<void (juce::Image)> done);

    /** True when a GL renderer name is a software rasteriser (llvmpipe, softpipe, swrast, ...). */
    static bool namesSoftwareRasteriser (const juce::String& renderer);

    // Written by the editor on the message thread, read on the GL thread.
    std::atomic<float> travel { 0.0f }, steer { 0.0f };
    AtomicRectangle glass, windshield;       // editor pixels, y down
    std::atomic<float> viewWidth { 0.0f }, viewHeight { 0.0f };
    /** Set on the GL thread when the sky cannot run; read on the message thread. */
    std::atomic<bool> failed { false };
    /** Frames drawn with the sky's program (GL thread writes, any thread reads). */
    std::atomic<int> framesDrawn { 0 };

    /** Set before the context is attached; called on the GL thread. */
    std::function<Heard()> ear;
    std::function<bool()> lit;

private:
    void fail (const juce::String& description, const juce::String& message);
    bool build();
    void draw (juce::Rectangle<int> viewport, juce::Rectangle<int> shield, const flight::GlFlight& state);

    juce::OpenGLContext& context;
    const juce::String label;
    const bool softwareAllowed;
    const Sources sources;

    // GL thread only.
    juce::uint32 program = 0, vertexBuffer = 0;
    int positionAttribute = -1;
    std::array<int, 12> uniforms {};
    juce::Rectangle<int> lastViewport;
    juce::String log;
    flight::GlFlight flight;
    float frameLevel = 0.0f, frameBrightness = 0.0f;
    double lastTime = 0.0;
};
} // namespace meridian::vesper
