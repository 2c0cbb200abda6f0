// The GL sky in a real window: run under Xvfb with Mesa llvmpipe (tests/scripts/sky_window.sh);
// skipped without a display.
#include "face/export/GpuLog.h"
#include "resources/CockpitLayout.h"
#include "resources/UserFolders.h"
#include "tests/support/BlockDevices.h"
#include "tests/support/FaceKit.h"
#include "tests/support/TemporaryHome.h"
#include "vesper/sky/GlPulse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>

namespace
{
using namespace meridian;

// JUCE takes a process for a standalone application once createInstance is set, so the pointer has
// to be there even though it makes no application.
juce::JUCEApplicationBase* noApplication() { return nullptr; }

// The factory is installed before Desktop is first asked for. DISPLAY is tested ahead of the
// display list, so without it the && stops before Desktop is touched.
bool haveDisplay()
{
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = &noApplication;
    return std::getenv ("DISPLAY") != nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The board with a GL sky behind it, fed as the cockpit feeds it: the glass at scale 1. */
class SkyBoard : public juce::Component
{
public:
    SkyBoard (bool allowSoftware, meridian::vesper::GlSky::Sources sources, const std::function<void (meridian::vesper::GlSky&)>& beforeAttach)
        : sky (context, "Vesper Amp  Standalone", allowSoftware, std::move (sources)), pulse (*this, context)
    {
        setOpaque (false);
        setSize ((int) cockpit::pictureWidth, (int) cockpit::pictureHeight);
        sky.glass.store (cockpit::glass);
        sky.windshield.store (cockpit::windshield);
        sky.viewWidth.store ((float) getWidth());
        sky.viewHeight.store ((float) getHeight());
        sky.travel.store (1.0f);
        pulse.onFailed = [this] { ++failures; };
        // The hook runs before attachTo because a test sets plain callbacks such as ear and lit in
        // it, and once attached the GL thread may already be using the sky.
        if (beforeAttach)
            beforeAttach (sky);
        // JUCE wants the renderer set while the context is still detached. With continuous
        // repainting off, frames have to be asked for instead of following one another by
        // themselves.
        context.setRenderer (&sky);
        context.setComponentPaintingEnabled (true);
        context.setContinuousRepainting (false);
        context.setImageCacheSize (32 * 1024 * 1024);
        context.attachTo (*this);
        pulse.watch (&sky);
    }
    // Detaching here, before any member is destroyed, ends the rendering while the sky still
    // exists. Left to the context's own destructor it would come too late, as the sky is declared
    // after the context and goes first.
    ~SkyBoard() override { context.detach(); }

    juce::OpenGLContext context;
    meridian::vesper::GlSky sky;
    meridian::vesper::GlPulse pulse;
    int failures = 0;
};

struct SkyWindow
{
    explicit SkyWindow (bool allowSoftware = true, meridian::vesper::GlSky::Sources sources = {},
                        const std::function<void (meridian::vesper::GlSky&)>& beforeAttach = {})
        : window ("Sky check", juce::Colours::black, 0)
    {
        window.setUsingNativeTitleBar (true);
        // The window owns the board and deletes it; the true makes the window take its size from
        // the board, which has set its own size in its constructor.
        window.setContentOwned (new SkyBoard (allowSoftware, std::move (sources), beforeAttach), true);
        window.setVisible (true);
    }
    ~SkyWindow() { window.setVisible (false); }
    // The cast holds as long as the constructor's SkyBoard stays the window's content.
    SkyBoard& board() { return *dynamic_cast<SkyBoard*> (window.getContentComponent()); }

    juce::DocumentWindow window;
};

void pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    ::vesper::test::pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, ms + 1000);
}

// Turns the sky's later answer into a return value by pumping the loop until the callback has run.
// A failed sky's answer and a wait of 20 s without one both give an invalid image, so callers
// check isValid first.
juce::Image firstFrameOf (meridian::vesper::GlSky& sky, float travel)
{
    juce::Image frame;
    bool answered = false;
    sky.firstFrame (travel, cockpit::glass, cockpit::windshield, 2.0f, [&] (juce::Image image)
    {
        frame = image;
        answered = true;
    });
    ::vesper::test::pumpMessagesUntil ([&] { return answered; }, 20000);
    return frame;
}

TEST (SkyWindow, TheGlSkyFliesAndRendersItsFirstFrame)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display (run through tests/scripts/sky_window.sh)";
    SkyWindow window;
    auto& board = window.board();
    pumpFor (800);
    ASSERT_FALSE (board.sky.failed.load()) << "the sky did not build here";
    ASSERT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return board.sky.framesDrawn.load() > 2; }, 20000));
    EXPECT_EQ (board.failures, 0);
    EXPECT_TRUE (board.pulse.isGlAvailable());

    for (const float travel : { 1.0f, 1.0f / 3.0f })
    {
        SCOPED_TRACE (travel);
        const auto frame = firstFrameOf (board.sky, travel);
        ASSERT_TRUE (frame.isValid());
        // A glass of 1368 by 241 at the scale of 2 that firstFrameOf asks for.
        EXPECT_EQ (frame.getWidth(), 2736);
        EXPECT_EQ (frame.getHeight(), 482);
        test::shotIfAsked (frame, travel == 1.0f ? "gl-sky-warp" : "gl-sky-edge");
        int lit = 0, bright = 0;
        // Every second pixel both ways is enough: 1368 * 241 = 329688 samples. More than 16484 of
        // them must be lit, and the bright ones must number more than 20 but fewer than 65937, so
        // a blank white frame fails as well as a black one.
        for (int y = 0; y < frame.getHeight(); y += 2)
            for (int x = 0; x < frame.getWidth(); x += 2)
            {
                const auto c = frame.getPixelAt (x, y);
                lit += c.getBrightness() > 0.05f ? 1 : 0;
                bright += c.getBrightness() > 0.6f ? 1 : 0;
            }
        const int samples = (frame.getWidth() / 2) * (frame.getHeight() / 2);
        EXPECT_GT (lit, samples / 20); // not black
        EXPECT_GT (bright, 20);        // stars
        EXPECT_LT (bright, samples / 5);
    }
}

TEST (SkyWindow, TheSkyAsksItsEarOnlyWhileLitByTheGuitar)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display (run through tests/scripts/sky_window.sh)";
    // Both are declared before the window so that they outlive the sky whose callbacks refer to
    // them, and are atomic because those callbacks may run on the GL thread while the test reads
    // and writes here.
    std::atomic<bool> lit { false };
    std::atomic<int> asked { 0 };
    SkyWindow window (true, {}, [&] (meridian::vesper::GlSky& sky)
    {
        sky.ear = [&asked]
        {
            ++asked;
            return meridian::vesper::Heard { 0.5f, 10.0f };
        };
        sky.lit = [&lit] { return lit.load(); };
    });
    auto& sky = window.board().sky;
    // Counts from the frames drawn at the time of the call: with 7 drawn, framesMore (3) waits for
    // the 10th.
    const auto framesMore = [&sky] (int more)
    {
        const int target = sky.framesDrawn.load() + more;
        return ::vesper::test::pumpMessagesUntil ([&] { return sky.framesDrawn.load() >= target; }, 20000);
    };
    pumpFor (800);
    ASSERT_FALSE (sky.failed.load()) << "the sky did not build here";
    ASSERT_TRUE (framesMore (3));
    EXPECT_EQ (asked.load(), 0);
    lit = true;
    ASSERT_TRUE (framesMore (3));
    // Two and not three, because the first of the counted frames may have been under way before
    // lit was set.
    EXPECT_GE (asked.load(), 2);
}

TEST (SkyWindow, AFailingSkyLogsAndHandsOver)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display (run through tests/scripts/sky_window.sh)";
    struct Case
    {
        const char* name;
        bool allowSoftware;
        meridian::vesper::GlSky::Sources sources;
        const char* message;
    };
    // The second case needs a software renderer to be refused; on a hardware driver the same sky
    // could build and would report nothing, so the case is added only when Mesa is told to draw in
    // software.
    const bool software = juce::String (std::getenv ("LIBGL_ALWAYS_SOFTWARE")) == "1";
    // The expected text stops after "link: ", since what follows comes from the GL driver. The
    // message is kept as UTF-8 bytes for its dash, hence fromUTF8 at the comparison.
    std::vector<Case> cases { { "a shader that does not build", true, { "vesper/sky.vert", "vesper/sky.fragment" },
                                "the sky: its shader did not build \xe2\x80\x94 link: " } };
    if (software)
        cases.push_back ({ "a software rasteriser, not asked for", false, {}, "the sky: this GL draws in software" });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ::vesper::test::TemporaryHome home;
        face::setGpuLogSink (&face::writeGpuLog);
        {
            // The inner block destroys the window, and with it detaches the context, before the
            // sink is cleared and the log is read.
            SkyWindow window (c.allowSoftware, c.sources);
            auto& board = window.board();
            EXPECT_TRUE (::vesper::test::pumpMessagesUntil ([&] { return board.failures > 0; }, 850 + 2000));
            EXPECT_FALSE (board.pulse.isGlAvailable());
            EXPECT_EQ (board.sky.framesDrawn.load(), 0);
            EXPECT_FALSE (firstFrameOf (board.sky, 1.0f).isValid());
        }
        face::setGpuLogSink (nullptr);
        const auto log = userFolder ("VesperAmp").getChildFile ("gpu.log").loadFileAsString();
        EXPECT_TRUE (log.contains (juce::String ("Vesper Amp  Standalone  |  GL: ")));
        EXPECT_TRUE (log.contains (juce::String::fromUTF8 (c.message))) << log;
        // Shows that a context was there and the sky turned it down, unlike the failure for want
        // of a context.
        EXPECT_FALSE (log.contains ("GL: no context"));
    }
}
} // namespace
