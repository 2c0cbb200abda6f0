/*
 * Draws the sky with one shader program on a full-viewport quad, on the GL thread. Creating the
 * context builds the program or reports a failure; each frame then measures its time step, takes
 * in what was heard, advances the flight and draws it. Settings reach the frame through atomics,
 * and a failure goes back through the failed flag. A separate path renders one still frame off
 * screen and hands it to the message thread. A program of 0 means that nothing can be drawn, and
 * the render paths test for it.
 */
#include "vesper/sky/GlSky.h"

#include "face/export/GpuLog.h"
#include "vesper/sky/ShaderPreprocessor.h"

#include <cmath>

namespace meridian::vesper
{
using namespace juce::gl;

namespace
{
// The position of each name is its index in uniforms, and draw writes by those same indices, so a
// change of order here must be repeated there.
constexpr const char* uniformNames[12] = { "uOrigin", "uSize", "uTravel", "uSpeed", "uWarp", "uFocus",
                                           "uRoll", "uSlide", "uDrift", "uCloudDrift", "uShine", "uCloudShine" };
constexpr int logLimit = 2048;

double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

juce::String glText (GLenum name)
{
    const auto* text = reinterpret_cast<const char*> (glGetString (name));
    return text != nullptr && *text != 0 ? juce::String::fromUTF8 (text) : juce::String ("?");
}

/** Renderer, vendor and version of the current context, or empty without one. */
juce::String describeContext()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return {};
    return glText (GL_RENDERER) + " / " + glText (GL_VENDOR) + " / " + glText (GL_VERSION);
}

juce::String shaderLog (GLuint shader)
{
    // One byte more than the limit passed to GL, and zeroed, so the text stays terminated.
    GLchar text[logLimit + 1] {};
    GLsizei length = 0;
    glGetShaderInfoLog (shader, logLimit, &length, text);
    return juce::String::fromUTF8 (text, juce::jlimit (0, logLimit, (int) length));
}

juce::String programLog (GLuint program)
{
    GLchar text[logLimit + 1] {};
    GLsizei length = 0;
    glGetProgramInfoLog (program, logLimit, &length, text);
    return juce::String::fromUTF8 (text, juce::jlimit (0, logLimit, (int) length));
}

/** Compiles and attaches one shader; the compiler's log on failure. */
bool compileInto (GLuint program, GLenum kind, const std::string& text, juce::String& error)
{
    const GLuint shader = glCreateShader (kind);
    const GLchar* source = text.c_str();
    // The length is passed explicitly, so GL does not look for a terminator.
    const GLint length = (GLint) text.size();
    glShaderSource (shader, 1, &source, &length);
    glCompileShader (shader);
    GLint ok = GL_FALSE;
    glGetShaderiv (shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_FALSE)
        error = shaderLog (shader);
    else
        glAttachShader (program, shader);
    // Once attached, the shader is only marked for deletion and lives as long as the program holds
    // it; one that failed to compile goes at once. Either way no handle needs keeping.
    glDeleteShader (shader);
    return ok != GL_FALSE;
}

juce::Rectangle<int> toGlPixels (juce::Rectangle<float> r, float d, int height)
{
    // GL counts rows from the bottom, so y is measured from the rectangle's lower edge. With d = 2
    // and height 800, a rectangle at (10, 20) of size 100 by 50 becomes x 20, y 800 - 70 * 2 =
    // 660, size 200 by 100.
    return { juce::roundToInt (r.getX() * d), juce::roundToInt ((float) height - (r.getY() + r.getHeight()) * d),
             juce::roundToInt (r.getWidth() * d), juce::roundToInt (r.getHeight() * d) };
}

/** The picture from read-back bytes (bottom row first, RGBA), opaque; empty when they are short. */
juce::Image pictureOf (const juce::MemoryBlock* bytes, int width, int height)
{
    if (bytes == nullptr || width < 1 || height < 1 || bytes->getSize() < (size_t) width * (size_t) height * 4)
        return {};
    // The pixels are left uncleared because the loop below writes every one.
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    const auto* in = static_cast<const juce::uint8*> (bytes->getData());
    for (int row = 0; row < height; ++row)
    {
        // Output row 0 is the top, which is the last row in the bytes.
        const auto* source = in + (size_t) (height - 1 - row) * (size_t) width * 4;
        for (int x = 0; x < width; ++x)
            out.setPixelColour (x, row, juce::Colour (source[x * 4], source[x * 4 + 1], source[x * 4 + 2]));
    }
    return image;
}

/** Carries a first frame's pixels back. It answers once, on the message thread, when its last
    holder lets go, so a job the GL thread never runs still answers with an empty picture. */
struct Delivery
{
    explicit Delivery (std::function<void (juce::Image)> doneIn) : done (std::move (doneIn)) {}
    ~Delivery()
    {
        // The members are moved into the message because this object is gone by the time it runs.
        // The conversion to an image therefore also happens on the message thread.
        juce::MessageManager::callAsync ([answer = std::move (done), pixels = std::move (bytes), w = width, h = height]
        {
            if (answer)
                answer (pictureOf (pixels.get(), w, h));
        });
    }

    std::function<void (juce::Image)> done;
    // Stays null until a frame has been read back, which is what makes pictureOf return an empty
    // image for a job that stopped early.
    std::shared_ptr<juce::MemoryBlock> bytes;
    int width = 0, height = 0;
};
} // namespace

void AtomicRectangle::store (juce::Rectangle<float> r) noexcept
{
    x.store (r.getX());
    y.store (r.getY());
    width.store (r.getWidth());
    height.store (r.getHeight());
}

juce::Rectangle<float> AtomicRectangle::load() const noexcept { return { x.load(), y.load(), width.load(), height.load() }; }

GlSky::GlSky (juce::OpenGLContext& contextIn, juce::String labelIn, bool allowSoftware)
    : GlSky (contextIn, std::move (labelIn), allowSoftware, Sources())
{
}

GlSky::GlSky (juce::OpenGLContext& contextIn, juce::String labelIn, bool allowSoftware, Sources sourcesIn)
    : context (contextIn), label (std::move (labelIn)), softwareAllowed (allowSoftware), sources (std::move (sourcesIn))
{
    // GL ignores writes to location -1, so an unset entry does no harm.
    uniforms.fill (-1);
}

GlSky::~GlSky()
{
    ear = nullptr;
    lit = nullptr;
}

// Matches any part of the renderer's name, ignoring case, since drivers put further details around
// it. A name not listed counts as hardware.
bool GlSky::namesSoftwareRasteriser (const juce::String& renderer)
{
    for (const char* name : { "llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer", "lavapipe" })
        if (renderer.containsIgnoreCase (name))
            return true;
    return false;
}

void GlSky::fail (const juce::String& description, const juce::String& message)
{
    if (auto sink = face::gpuLogSink())
        sink (label.toStdString(), description.toStdString(), message.toStdString());
    // Raised last, so the report is already out when GlPulse::check sees the flag and calls
    // onFailed.
    failed.store (true);
}

void GlSky::newOpenGLContextCreated()
{
    auto* current = juce::OpenGLContext::getCurrentContext();
    // The GL entry points are loaded at run time and are null where the driver lacks them, so they
    // are tested before anything calls them.
    if (current == nullptr || ! current->areShadersAvailable() || glCreateProgram == nullptr || glGenBuffers == nullptr
        || glGenVertexArrays == nullptr)
    {
        fail (describeContext(), "the sky: this GL runs no shaders");
        return;
    }
    if (! softwareAllowed && namesSoftwareRasteriser (glText (GL_RENDERER)))
    {
        fail (describeContext(), "the sky: this GL draws in software, too slowly for the sky; the CPU sky flies instead");
        return;
    }
    if (! build())
    {
        fail (describeContext(), juce::String::fromUTF8 ("the sky: its shader did not build \xe2\x80\x94 ") + log);
        return;
    }
    // Starts the clock here, so the first frame's step counts from the end of the build.
    lastTime = nowSeconds();
}

bool GlSky::build()
{
    const juce::String version = juce::OpenGLHelpers::getGLSLVersionString();
    // Version 110 gets an empty header; any other, such as "#version 150", becomes that line with
    // its own line break.
    const std::string header = version == "#version 110" ? std::string() : (version + "\n").toStdString();
    const auto vertex = shaders::vertexToV3 (shaders::source (sources.vertex, {}), header);
    const auto fragment = shaders::fragmentToV3 (shaders::source (sources.fragment, {}), header);

    program = glCreateProgram();
    juce::String error;
    // Each stage runs only if the one before it succeeded, and the log's prefix names the one that
    // stopped. All failures fall through to the cleanup at the end, which sets program back to 0.
    if (! compileInto (program, GL_VERTEX_SHADER, vertex, error))
        log = "vertex: " + error;
    else if (! compileInto (program, GL_FRAGMENT_SHADER, fragment, error))
        log = "fragment: " + error;
    else
    {
        glLinkProgram (program);
        GLint linked = GL_FALSE;
        glGetProgramiv (program, GL_LINK_STATUS, &linked);
        if (linked != GL_FALSE)
        {
            // Locations exist only after linking. A uniform the linker dropped gives -1, which
            // draw can still write to without effect.
            for (size_t k = 0; k < uniforms.size(); ++k)
                uniforms[k] = glGetUniformLocation (program, uniformNames[k]);
            positionAttribute = glGetAttribLocation (program, "position");
            // Four corners of clip space in triangle strip order: lower left, lower right, upper
            // left, upper right. Two triangles then cover the whole viewport.
            const GLfloat corners[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
            glGenBuffers (1, &vertexBuffer);
            glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
            glBufferData (GL_ARRAY_BUFFER, sizeof (corners), corners, GL_STATIC_DRAW);
            glBindBuffer (GL_ARRAY_BUFFER, 0);
            return true;
        }
        log = "link: " + programLog (program);
    }
    glDeleteProgram (program);
    program = 0;
    return false;
}

void GlSky::renderOpenGL()
{
    const float d = (float) context.getRenderingScale();
    // Cleared before the early return, so the view is black rather than undefined even when there
    // is no program.
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    const int width = juce::roundToInt (d * viewWidth.load()), height = juce::roundToInt (d * viewHeight.load());
    if (width < 1 || height < 1 || program == 0)
        return;

    const double now = nowSeconds();
    // After a pause this can be large; clampStep below cuts it to 0.05 s, so the flight resumes
    // without a leap.
    const double dt = now - lastTime;
    lastTime = now;
    // The ear is asked only while lit says so. Otherwise the frame hears silence and the light
    // fades through the flight's own decay.
    if (ear && lit && lit())
    {
        const auto heard = ear();
        // A reading that is not finite counts as 0, so it cannot upset the maximum.
        frameLevel = std::max (frameLevel, std::isfinite (heard.level) ? std::abs (heard.level) : 0.0f);
        frameBrightness = std::max (frameBrightness, std::isfinite (heard.brightness) ? heard.brightness : 0.0f);
    }
    const Heard taken { frameLevel, frameBrightness };
    // Reset once taken, so a loud moment feeds one frame only.
    frameLevel = frameBrightness = 0.0f;
    flight::stepGlFlight (flight, travel.load(), steer.load(), taken, flight::clampStep (dt));

    draw (toGlPixels (glass.load(), d, height), toGlPixels (windshield.load(), d, height), flight);
    // The sky's viewport covers just the glass, so the full view is set again for whatever draws
    // next.
    glViewport (0, 0, width, height);
    framesDrawn.fetch_add (1);
}

// Shared by the live frame and the still one. It draws into whichever target is bound, takes both
// rectangles in GL pixels from the lower left, and does not advance the state.
void GlSky::draw (juce::Rectangle<int> viewport, juce::Rectangle<int> shield, const flight::GlFlight& state)
{
    lastViewport = viewport;
    glViewport (viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
    glUseProgram (program);
    const auto u = flight::uniformsOf (state);
    glUniform2f (uniforms[0], (float) shield.getX(), (float) shield.getY());
    glUniform2f (uniforms[1], (float) shield.getWidth(), (float) shield.getHeight());
    glUniform1f (uniforms[2], u.travel);
    glUniform1f (uniforms[3], u.speed);
    glUniform1f (uniforms[4], u.warp);
    glUniform1f (uniforms[5], u.focus);
    glUniform1f (uniforms[6], u.roll);
    glUniform1f (uniforms[7], u.slide);
    glUniform4f (uniforms[8], u.drift[0], u.drift[1], u.drift[2], u.drift[3]);
    glUniform2f (uniforms[9], u.cloudDrift[0], u.cloudDrift[1]);
    glUniform1f (uniforms[10], u.shine);
    glUniform1f (uniforms[11], u.cloudShine);

    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    // The location is -1 if the linker dropped the attribute, and cast to unsigned that would be
    // an invalid index.
    if (positionAttribute >= 0)
    {
        glEnableVertexAttribArray ((GLuint) positionAttribute);
        // The null pointer is an offset of 0 into the bound buffer, so vertexBuffer must be bound
        // before this call.
        glVertexAttribPointer ((GLuint) positionAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    if (positionAttribute >= 0)
        glDisableVertexAttribArray ((GLuint) positionAttribute);
    // Unbound again so that later drawing in this context does not pick up the sky's buffer or
    // program.
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glUseProgram (0);
}

// GL objects belong to their context, so they are freed while it still exists. The zeros stop
// further drawing and let a new context build afresh.
void GlSky::openGLContextClosing()
{
    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);
    if (program != 0)
        glDeleteProgram (program);
    vertexBuffer = 0;
    program = 0;
}

void GlSky::firstFrame (float travelAt, juce::Rectangle<float> glassArea, juce::Rectangle<float> shieldArea, float scale,
                        std::function<void (juce::Image)> done)
{
    // Made before the checks, so each return below still answers the caller when the last
    // reference goes.
    auto delivery = std::make_shared<Delivery> (std::move (done));
    const int width = juce::roundToInt (scale * glassArea.getWidth()), height = juce::roundToInt (scale * glassArea.getHeight());
    if (failed.load() || ! context.isAttached() || width < 1 || height < 1)
        return; // the delivery answers with an empty picture

    // The target holds only the glass, so the shield is placed relative to the glass's corner and
    // flipped. At scale 2, with a glass at (100, 50) of 400 by 300 and a shield at (150, 80) of
    // 200 by 100, the origin is x 100, y 600 - 2 * 130 = 340.
    const juce::Rectangle<int> shield (juce::roundToInt ((shieldArea.getX() - glassArea.getX()) * scale),
                                       juce::roundToInt ((float) height - scale * (shieldArea.getY() - glassArea.getY() + shieldArea.getHeight())),
                                       juce::roundToInt (scale * shieldArea.getWidth()), juce::roundToInt (scale * shieldArea.getHeight()));
    context.executeOnGLThread ([this, delivery, travelAt, width, height, shield] (juce::OpenGLContext& on)
    {
        // Tested again here because the job runs later, when the context may have closed or its
        // build may have failed.
        if (program == 0)
            return;
        juce::OpenGLFrameBuffer target;
        if (! target.initialise (on, width, height) || ! target.makeCurrentRenderingTarget())
            return;
        // A fresh state at the settled speed for this travel, with no distance, steering or light.
        // The live flight is left untouched, and equal arguments start from the same state.
        flight::GlFlight start;
        start.speed = flight::speedAt (flight::glSpeeds, travelAt);
        draw ({ 0, 0, width, height }, shield, start);
        auto bytes = std::make_shared<juce::MemoryBlock> ((size_t) width * (size_t) height * 4);
        // Rows must follow each other without padding, because pictureOf steps by width * 4 bytes.
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        // The read must come before the target is released, while it is still the bound
        // framebuffer.
        glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes->getData());
        target.releaseAsRenderingTarget();
        delivery->bytes = std::move (bytes);
        delivery->width = width;
        delivery->height = height;
    }, false);
}
} // namespace meridian::vesper
