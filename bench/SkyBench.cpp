// The skies' costs. The CPU sky: construction (its three nebulae) and one frame at 1368 × 210
// at cruise and at warp, median and worst of 200, then one frame of its glass in the cockpit's
// start and largest window (scaled as the board is). With a display: the GL sky's frame time on
// whatever GL is there (under Xvfb, Mesa llvmpipe with LP_NUM_THREADS 1 and 4, each in a child
// run of this program), and the process's CPU use over 10 s with each sky open in a window and
// left alone (sky off: the still; CPU; OpenGL), then the same for the whole cockpit editor on a
// real processor (its art from VESPER_ART_DIR, else the generated art beside this program).
// Runs in a fresh HOME. The last line is the CPU sky's frame time.
#include "processor/AmpProcessor.h"
#include "processor/edition/Product.h"
#include "vesper/VesperEditor.h"
#include "vesper/sky/GlPulse.h"
#include "vesper/sky/Space.h"
#include "vesper/sky/StillSky.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;
using namespace meridian;

double msSince (Clock::time_point start) { return std::chrono::duration<double, std::milli> (Clock::now() - start).count(); }

void pumpFor (int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds (ms);
    while (Clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

double cpuSeconds()
{
    rusage use {};
    getrusage (RUSAGE_SELF, &use);
    return (double) use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + (double) use.ru_stime.tv_sec + use.ru_stime.tv_usec / 1e6;
}

struct Figures
{
    double median, worst;
};

Figures figuresOf (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.back() };
}

juce::JUCEApplicationBase* noApplication() { return nullptr; }

bool haveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** A GL sky over a 1672 × 941 board, its glass where the cockpit has it. */
class GlBoard : public juce::Component
{
public:
    GlBoard() : sky (context, "Vesper Amp  sky_bench", true), pulse (*this, context)
    {
        setSize (1672, 941);
        sky.glass.store ({ 152, 29, 1368, 241 });
        sky.windshield.store ({ 152, 60, 1368, 210 });
        sky.viewWidth.store (1672.0f);
        sky.viewHeight.store (941.0f);
        sky.travel.store (1.0f);
        context.setRenderer (&sky);
        context.setComponentPaintingEnabled (true);
        context.setContinuousRepainting (false);
        context.attachTo (*this);
        pulse.watch (&sky);
    }
    ~GlBoard() override { context.detach(); }

    juce::OpenGLContext context;
    vesper::GlSky sky;
    vesper::GlPulse pulse;
};

struct Window
{
    explicit Window (juce::Component* content) : window ("sky_bench", juce::Colours::black, 0)
    {
        window.setUsingNativeTitleBar (true);
        window.setContentOwned (content, true);
        window.setVisible (true);
    }
    juce::DocumentWindow window;
};

/** Frames the GL sky draws in 5 s when asked as fast as the pulse allows. */
int glRun()
{
    if (! haveDisplay())
        return 1;
    Window window (new GlBoard());
    auto* board = dynamic_cast<GlBoard*> (window.window.getContentComponent());
    pumpFor (1500);
    if (board->sky.failed.load())
    {
        std::printf ("GL sky failed to build\n");
        return 1;
    }
    const int before = board->sky.framesDrawn.load();
    const auto start = Clock::now();
    pumpFor (5000);
    const int frames = board->sky.framesDrawn.load() - before;
    std::printf ("%.1f ms a frame (%d frames in %.1f s, 1368 x 241 glass in a 1672 x 941 window)\n",
                 frames > 0 ? msSince (start) / frames : 0.0, frames, msSince (start) / 1000.0);
    return 0;
}

void glFrames()
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (const char* threads : { "1", "4" })
    {
        ::setenv ("LP_NUM_THREADS", threads, 1);
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { self, "--gl" }))
            continue;
        const auto text = child.readAllProcessOutput().trim();
        std::printf ("GL sky, LP_NUM_THREADS=%s: %s\n", threads, text.toRawUTF8());
    }
    ::unsetenv ("LP_NUM_THREADS");
}

double idlePercent (juce::Component* content)
{
    Window window (content);
    pumpFor (1000);
    const double before = cpuSeconds();
    const auto start = Clock::now();
    pumpFor (10000);
    return 100.0 * (cpuSeconds() - before) / (msSince (start) / 1000.0);
}

void idleFigures()
{
    auto* empty = new juce::Component();
    empty->setSize (1368, 241);
    std::printf ("idle, empty window:     %.2f %% of a core (the baseline)\n", idlePercent (empty));

    auto* still = new vesper::StillSky();
    still->setBounds (0, 0, 1368, 241);
    std::printf ("idle, sky off (still):  %.2f %% of a core\n", idlePercent (still));

    auto* space = new vesper::Space();
    space->setBounds (0, 0, 1368, 241);
    space->windshield = { 0, 31, 1368, 210 };
    space->travel = 1.0f / 3.0f;
    std::printf ("idle, CPU sky:          %.2f %% of a core\n", idlePercent (space));

    std::printf ("idle, GL sky:           %.2f %% of a core\n", idlePercent (new GlBoard()));
}

/** The open cockpit editor on a real processor, left alone in a window for 10 s, its sky mode
    from VESPER_SKY (read when the editor is built). */
void cockpitIdle (const char* mode)
{
    ::setenv ("VESPER_SKY", mode, 1);
    AmpProcessor processor (vesperProduct());
    auto* editor = dynamic_cast<vesper::VesperEditor*> (processor.createEditor());
    if (editor == nullptr)
    {
        std::printf ("idle, cockpit, sky %-6s: no cockpit (its art is missing)\n", mode);
        return;
    }
    Window window (editor);
    pumpFor (1000);
    const int framesBefore = editor->glSky != nullptr ? editor->glSky->framesDrawn.load() : 0;
    const double before = cpuSeconds();
    const auto start = Clock::now();
    pumpFor (10000);
    const double percent = 100.0 * (cpuSeconds() - before) / (msSince (start) / 1000.0);
    const auto shown = editor->glSky != nullptr ? juce::String (editor->glSky->framesDrawn.load() - framesBefore) + " GL frames in 10 s"
                       : editor->space.isVisible() ? juce::String ("CPU stars shown")
                                                   : juce::String ("the still shown");
    std::printf ("idle, cockpit, sky %-6s: %.2f %% of a core (%s)\n", mode, percent, shown.toRawUTF8());
}

void cockpitIdleFigures()
{
    if (juce::SystemStats::getEnvironmentVariable ("VESPER_ART_DIR", {}).isEmpty())
    {
        const auto art = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Factory/Faces/VesperAmp");
        ::setenv ("VESPER_ART_DIR", art.getFullPathName().toRawUTF8(), 1);
    }
    for (const char* mode : { "off", "cpu", "opengl" })
        cockpitIdle (mode);
    ::unsetenv ("VESPER_SKY");
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE installs its X error handlers only for an application; without them a bare X
    // server's missing window-manager atoms end the process.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    // A fresh home before anything reads a user folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sky_bench", "");
    (void) home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc > 1 && juce::String (argv[1]) == "--gl")
        return glRun();

    std::printf ("sky_bench: CPU sky at 1368 x 210, software renderer, scale 1\n");
    std::vector<double> builds;
    for (int i = 0; i < 5; ++i)
    {
        const auto start = Clock::now();
        vesper::Space space;
        builds.push_back (msSince (start));
    }
    const auto build = figuresOf (builds);
    std::printf ("CPU sky construction: median %.1f ms, worst %.1f ms (goal under 150)\n", build.median, build.worst);

    Figures frame {};
    for (const float travel : { 1.0f / 3.0f, 1.0f })
    {
        vesper::Space space;
        space.setBounds (0, 0, 1368, 210);
        space.setVisible (true);
        space.travel = travel;
        for (int i = 0; i < 500; ++i)
            space.step (1.0f / 62.0f);
        juce::Image image (juce::Image::RGB, 1368, 210, true);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i)
        {
            space.step (1.0f / 62.0f);
            juce::Graphics g (image);
            const auto start = Clock::now();
            space.paintEntireComponent (g, false);
            times.push_back (msSince (start));
        }
        frame = figuresOf (times);
        std::printf ("CPU frame at %s: median %.2f ms, worst %.2f ms\n", travel < 0.5f ? "cruise (EDGE)" : "warp (HI-GAIN)",
                     frame.median, frame.worst);
    }

    // The same sky as the cockpit shows it: its glass scaled into the start and the largest window.
    for (const int windowWidth : { 1024, 2048 })
    {
        const float scale = (float) windowWidth / 1672.0f;
        vesper::Space space;
        space.setBounds (152, 29, 1368, 241);
        space.windshield = { 0, 31, 1368, 210 };
        space.setVisible (true);
        space.travel = 1.0f / 3.0f;
        for (int i = 0; i < 500; ++i)
            space.step (1.0f / 62.0f);
        juce::Image image (juce::Image::RGB, juce::roundToInt (1672 * scale), juce::roundToInt (300 * scale), true);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i)
        {
            space.step (1.0f / 62.0f);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            const auto start = Clock::now();
            g.setOrigin (space.getPosition());
            space.paintEntireComponent (g, false);
            times.push_back (msSince (start));
        }
        const auto cockpit = figuresOf (times);
        std::printf ("CPU frame in a %dx%d cockpit (cruise): median %.2f ms, worst %.2f ms\n", windowWidth,
                     juce::roundToInt (941 * scale), cockpit.median, cockpit.worst);
    }

    if (haveDisplay())
    {
        glFrames();
        idleFigures();
        cockpitIdleFigures();
    }
    else
    {
        std::printf ("no display: GL frame and idle figures skipped (run under Xvfb)\n");
    }
    std::printf ("CPU sky frame: %.2f ms (warp, median; goal under 5)\n", frame.median);
    return 0;
}
