/*
 * Drives a poster export over a tiny component and checks the pictures, places.json and done.txt
 * it leaves in a folder. A run shoots the top poster at once if there is a window, then poses each
 * place, waits, asks for a frame and writes the shot in several sizes. Time comes from a schedule
 * function, which most tests replace by a clock they advance by hand, so that waits and time-outs
 * take no real time. The last tests use the real message loop and cover a run destroyed while work
 * is pending. The done mark stands for a run in which every file was written.
 */
#include "face/export/PosterRun.h"

#include "face/art/ArtFiles.h"

#include "tests/support/BlockDevices.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <deque>

using meridian::face::PosterHooks;
using meridian::face::PosterRun;

namespace
{
/** A small board: its snapshots at scale 2 are 160 × 90, so a shot encodes quickly. */
struct Board : juce::Component
{
    Board() { setBounds (0, 0, 80, 45); }
    void paint (juce::Graphics& g) override
    {
        // Rows 0 to 29 stay unpainted and so transparent in a snapshot. They match the window
        // rectangle the tests use, 80 × 30 at the top, where a frame can show through.
        g.setColour (juce::Colours::orange);
        g.fillRect (0, 30, 80, 15); // the face below an open window
    }
};

/** Tasks scheduled by the run, released by advancing a hand-held clock. */
struct ManualSchedule
{
    struct Task
    {
        // A point on the clock in milliseconds, not a delay: a task given 30 ms at time 100 is due
        // at 130.
        int due;
        std::function<void()> run;
    };
    int now = 0;
    std::deque<Task> tasks;

    // The returned function holds a pointer to this object, so the clock has to outlive any run
    // that uses it; the tests declare it before the run.
    PosterRun::Schedule schedule()
    {
        return [this] (int delayMs, std::function<void()> task) { tasks.push_back ({ now + delayMs, std::move (task) }); };
    }
    void advance (int ms)
    {
        // Moves time forward and runs what falls due, including tasks queued by other tasks. Take
        // advance (100) from 0 with a task at 30 that queues another 30 ms ahead each time: those
        // at 30, 60 and 90 run, and the one at 120 stays. Tasks that are due run in the order they
        // were queued, not by their due time.
        const auto until = now + ms;
        for (bool ran = true; ran;)
        {
            ran = false;
            for (auto it = tasks.begin(); it != tasks.end(); ++it)
                if (it->due <= until)
                {
                    // The task is moved out and erased before it is called, because it may queue
                    // another one, and push_back makes a deque's iterators invalid. For the same
                    // reason the scan breaks off afterwards and starts again.
                    auto task = std::move (it->run);
                    // Time stands at the task's own due moment while it runs, so delays it asks
                    // for count from there and not from the end of the advance. The max keeps time
                    // from going back when an earlier task comes later in the queue.
                    now = std::max (now, it->due);
                    tasks.erase (it);
                    task();
                    ran = true;
                    break;
                }
        }
        // Reached even when nothing was due, so that advances add up.
        now = until;
    }
};

juce::Image filled (juce::Colour colour)
{
    // 40 × 20 is neither the size nor the shape of the window, so a picture that fills the window
    // must have been scaled.
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::var description()
{
    // The var made on return takes shared ownership of the object, so nothing has to delete it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "meridian-web-face");
    // A void placeholder: a run with a window puts the name of the top poster here, one without
    // leaves it void.
    object->setProperty ("poster", juce::var());
    return object;
}

/** Hooks of `places` places with a still and posing that does nothing. */
PosterHooks plainHooks (int places)
{
    // The window and grabFrame stay unset, so a run with these hooks has no top poster and writes
    // only the still and hole pictures of its places.
    PosterHooks hooks;
    hooks.placeCount = places;
    hooks.poseAt = [] (int) {};
    hooks.stillFor = [] (int) { return filled (juce::Colours::darkblue); };
    return hooks;
}

// How a frame arrives: with none the hook is not set, with valid it delivers inside the call, with
// late it keeps the callback and the test calls it after the time-out.
enum class Frames { none, valid, late };

struct Case
{
    bool window;
    int places;
    Frames frames;
};
} // namespace

// Goes through all 12 combinations of 2 windows, 2 place counts and 3 kinds of frame. The fullest
// one, a window and 2 places with valid frames, has 3 shots, each as live, still and hole in 3
// sizes: 27 pictures.
TEST (PosterRun, HooksMatrixGivesTheFilesAndTexts)
{
    for (const auto window : { false, true })
        for (const auto places : { 0, 2 })
            for (const auto frames : { Frames::none, Frames::valid, Frames::late })
            {
                SCOPED_TRACE (juce::String (window ? "window" : "no window") + ", places " + juce::String (places) + ", frames "
                              + juce::String ((int) frames));
                juce::TemporaryFile temporary;
                const auto folder = temporary.getFile();
                ASSERT_TRUE (folder.createDirectory());

                Board board;
                ManualSchedule clock;
                PosterRun run (board, clock.schedule());
                PosterHooks hooks;
                hooks.placeCount = places;
                hooks.windowNote = "the sky";
                if (window)
                    hooks.window = { 0.0f, 0.0f, 80.0f, 30.0f };
                std::vector<int> posed;
                hooks.poseAt = [&] (int p) { posed.push_back (p); };
                hooks.stillFor = [] (int) { return filled (juce::Colours::darkblue); };
                // Each entry holds the clock time at which a frame was asked for and the callback
                // that would deliver it.
                std::vector<std::pair<int, std::function<void (juce::Image)>>> lateFrames;
                if (frames == Frames::valid)
                    hooks.grabFrame = [] (int, std::function<void (juce::Image)> deliver) { deliver (filled (juce::Colours::white)); };
                if (frames == Frames::late)
                    hooks.grabFrame = [&] (int, std::function<void (juce::Image)> deliver) { lateFrames.emplace_back (clock.now, deliver); };

                run.start (folder, hooks, description());
                // Ten rounds are more than two places need; the bound turns a run that never
                // finishes into a failed check instead of an endless loop.
                for (int step = 0; step < 10 && ! run.isFinished(); ++step)
                {
                    clock.advance (PosterRun::poseMs);
                    if (frames == Frames::late)
                    {
                        clock.advance (PosterRun::frameTimeoutMs);
                        // Only requests at least frameTimeoutMs old are answered. One made during
                        // this same advance may still be waiting, and answering it now would make
                        // it a valid frame and spoil the case.
                        for (auto it = lateFrames.begin(); it != lateFrames.end();)
                            if (it->first + PosterRun::frameTimeoutMs <= clock.now)
                            {
                                it->second (filled (juce::Colours::white)); // after its time-out: ignored
                                it = lateFrames.erase (it);
                            }
                            else
                                ++it;
                    }
                }
                ASSERT_TRUE (run.isFinished());
                // One pose per place; the top poster is shot without calling poseAt, so the count
                // is the same with a window.
                EXPECT_EQ (posed.size(), (size_t) places);

                juce::StringArray shots;
                if (window)
                    shots.add ("poster");
                for (int c = 0; c < places; ++c)
                    shots.add ("poster-" + juce::String (c));
                const auto live = frames == Frames::valid;
                // The live pictures depend on a frame that came in time. The still and hole sets
                // are written in every case.
                for (const auto& shot : shots)
                    for (const auto* suffix : { ".webp", "@1x.webp", "@half.webp" })
                    {
                        EXPECT_EQ (folder.getChildFile (shot + suffix).existsAsFile(), live) << shot << suffix;
                        EXPECT_TRUE (folder.getChildFile (shot + "-still" + suffix).existsAsFile()) << shot;
                        EXPECT_TRUE (folder.getChildFile (shot + "-hole" + suffix).existsAsFile()) << shot;
                    }
                EXPECT_EQ ((int) run.shotResults().size(), shots.size());

                const auto text = folder.getChildFile ("places.json").loadFileAsString();
                EXPECT_TRUE (text.contains ("\r\n"));
                // With each CR LF taken out no line feed may be left, which shows that no line
                // ends in a bare one.
                EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
                const auto places_ = juce::JSON::parse (text);
                EXPECT_EQ (places_["format"].toString(), "meridian-web-face");
                // With no places "posters" is still there, as an empty array.
                ASSERT_TRUE (places_["posters"].isArray());
                EXPECT_EQ (places_["posters"].size(), places);
                if (places > 0)
                {
                    // Without a live frame the entry names the still picture instead, so it always
                    // points at a file that was written.
                    EXPECT_EQ (places_["posters"][1]["poster"].toString(), live ? "poster-1.webp" : "poster-1-still.webp");
                }
                if (window)
                {
                    EXPECT_EQ (places_["posterWindow"].toString(),
                               live ? "live: the sky" : "still: the still the app ships, as its STILL mode shows it");
                    EXPECT_EQ (places_["poster1x"].toString(), live ? "poster@1x.webp" : "poster-still@1x.webp");
                    EXPECT_EQ (places_["posterHole"]["posterHalf"].toString(), "poster-hole@half.webp");
                }
                else
                {
                    EXPECT_FALSE (places_.hasProperty ("posterWindow"));
                    EXPECT_TRUE (places_["poster"].isVoid()); // the placeholder stays as it was
                }
                // Written in all combinations, late and absent frames included: falling back to
                // the still is not a failure.
                EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");
            }
}

TEST (PosterRun, PosterComposesTheFrameBehindTheFace)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    Board board;
    ManualSchedule clock;
    PosterRun run (board, clock.schedule());
    PosterHooks hooks;
    hooks.window = { 0.0f, 0.0f, 80.0f, 30.0f };
    hooks.stillFor = [] (int) { return juce::Image(); };
    hooks.grabFrame = [] (int, std::function<void (juce::Image)> deliver) { deliver (filled (juce::Colours::white)); };
    bool holes = false;
    hooks.holeMode = [&] (bool on) { holes = on; };
    // The frame is delivered inside the call and there are no places to pose, so the run is over
    // when start returns and the clock never moves.
    run.start (folder, hooks, description());
    ASSERT_TRUE (run.isFinished());
    // Hole mode is a state of the face itself; the run must leave it switched off after its hole
    // picture.
    EXPECT_FALSE (holes);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("poster.webp").loadFileAsData (bytes));
    const auto poster = meridian::face::decodeArt (bytes.getData(), bytes.getSize(), "poster.webp");
    ASSERT_EQ (poster.getBounds(), juce::Rectangle<int> (0, 0, 160, 90));
    // Lossy coding shifts colours a little, so each channel may be off by up to 23.
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24 && std::abs (a.getBlue() - b.getBlue()) < 24;
    };
    // Pixel (80, 20) is board point (40, 10), inside the window; (80, 80) is (40, 40), inside the
    // orange strip that starts at row 30. The 40 × 20 frame covers the first point only because it
    // is scaled to the window.
    EXPECT_TRUE (near (poster.getPixelAt (80, 20), juce::Colours::white)); // the frame shows through the window
    EXPECT_TRUE (near (poster.getPixelAt (80, 80), juce::Colours::orange)); // the face lies over it
    EXPECT_EQ (poster.getPixelAt (80, 20).getAlpha(), 255);
}

TEST (PosterRun, MixedFramesNameTheStillWhereAFrameWasMissing)
{
    // The arguments are the shots that got a frame, all shots, and the note. 1 of 3 adds the
    // clause about the still, 3 of 3 gives the note alone.
    EXPECT_EQ (PosterRun::posterWindowText (1, 3, "the sky"),
               "live: the sky; where a place's frame could not be had, the still (the still the app ships, as its STILL mode shows it)");
    EXPECT_EQ (PosterRun::posterWindowText (3, 3, "the sky"), "live: the sky");

    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    Board board;
    ManualSchedule clock;
    PosterRun run (board, clock.schedule());
    auto hooks = plainHooks (2);
    hooks.window = { 0.0f, 0.0f, 80.0f, 30.0f };
    hooks.windowNote = "the sky";
    hooks.grabFrame = [] (int place, std::function<void (juce::Image)> deliver) {
        // A null image says at once that there is no frame, so this run needs only pose delays and
        // no time-out.
        deliver (place == 0 ? filled (juce::Colours::white) : juce::Image());
    };
    run.start (folder, hooks, description());
    clock.advance (3 * PosterRun::poseMs);
    ASSERT_TRUE (run.isFinished());
    const auto places = juce::JSON::parse (folder.getChildFile ("places.json"));
    EXPECT_TRUE (places["posterWindow"].toString().startsWith ("live: the sky; where"));
    EXPECT_EQ (places["posters"][0]["poster"].toString(), "poster-0.webp");
    EXPECT_EQ (places["posters"][1]["poster"].toString(), "poster-1-still.webp");
}

TEST (PosterRun, FailedFilesOrAFullDiskLeaveNoDoneMark)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    // a folder that holds a file where a picture should go: it cannot be written
    ASSERT_TRUE (folder.getChildFile ("poster-0-still@1x.webp").getChildFile ("keep").create());
    Board board;
    ManualSchedule clock;
    PosterRun run (board, clock.schedule());
    run.start (folder, plainHooks (1), description());
    clock.advance (PosterRun::poseMs);
    ASSERT_TRUE (run.isFinished());
    // One blocked size is reported by its own file name; the other sizes of the same shot do not
    // count as failed.
    EXPECT_EQ (run.failedFiles(), juce::StringArray ("poster-0-still@1x.webp"));
    EXPECT_TRUE (folder.getChildFile ("places.json").existsAsFile()); // the rest is still written
    EXPECT_FALSE (folder.getChildFile ("done.txt").exists());

    juce::TemporaryFile second;
    ASSERT_TRUE (second.getFile().getChildFile ("places.json").getChildFile ("keep").create());
    PosterRun other (board, clock.schedule());
    // Empty hooks mean no window and no places, so only places.json is left to write and the run
    // ends inside start.
    other.start (second.getFile(), {}, description());
    EXPECT_EQ (other.failedFiles(), juce::StringArray ("places.json"));
    EXPECT_FALSE (second.getFile().getChildFile ("done.txt").exists());

    // A full disk: "done" would fit, nothing else does.
    juce::TemporaryFile third;
    PosterRun full (board, clock.schedule());
    // The limit is 16 bytes per file. The four bytes of "done" would fit, so its absence below
    // shows that the mark was held back and not that its write failed.
    vesper::test::FileSizeLimit limit (16);
    ASSERT_TRUE (limit.ok);
    full.start (third.getFile(), plainHooks (2), description());
    clock.advance (2 * PosterRun::poseMs);
    ASSERT_TRUE (full.isFinished());
    // 2 places × 2 sets (still and hole) × 3 sizes are 12 pictures, and places.json makes 13.
    EXPECT_EQ (full.failedFiles().size(), 13) << full.failedFiles().joinIntoString (", "); // 2 × 2 sets and "places.json"
    // It comes last in the list because it is written after the pictures, when it is known which
    // of them each entry can name.
    EXPECT_EQ (full.failedFiles()[full.failedFiles().size() - 1], "places.json");
    EXPECT_FALSE (third.getFile().getChildFile ("done.txt").exists());
}

TEST (PosterRun, DestroyedRunStopsWithNothingMoreWritten)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    Board board;
    ManualSchedule clock;
    {
        PosterRun run (board, clock.schedule());
        run.start (folder, plainHooks (1), description());
    }
    // The clock still holds the task the run queued before it was destroyed. It is called here and
    // has to notice that its run is gone, without touching it or writing anything.
    clock.advance (PosterRun::poseMs + PosterRun::frameTimeoutMs);
    EXPECT_FALSE (folder.getChildFile ("poster-0-still.webp").exists());
    EXPECT_FALSE (folder.getChildFile ("places.json").exists());
    EXPECT_FALSE (folder.getChildFile ("done.txt").exists());
}

TEST (PosterRun, RealTimeRunOnTheMessageLoop)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    Board board;
    // With no schedule given the run uses real time, so nothing moves on unless the message loop
    // is pumped.
    PosterRun run (board);
    auto hooks = plainHooks (1);
    hooks.grabFrame = [] (int, std::function<void (juce::Image)> deliver) {
        // The frame comes from a later timer callback, after grabFrame has returned, which the
        // hand-held clock tests with valid frames do not cover.
        juce::Timer::callAfterDelay (50, [deliver] { deliver (filled (juce::Colours::white)); });
    };
    run.start (folder, hooks, description());
    EXPECT_TRUE (vesper::test::pumpMessagesUntil ([&] { return run.isFinished(); }, 8000));
    ASSERT_TRUE (run.isFinished());
    EXPECT_TRUE (run.shotResults().at ("poster-0"));
    EXPECT_EQ (folder.getChildFile ("done.txt").loadFileAsString(), "done");
}

TEST (PosterRunConcurrency, RunDestroyedMidEncodeWritesNothingAfterwards)
{
    juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    Board board;
    board.setSize (1200, 700); // shots of 2400 × 1400: their encodes outlast the run
    auto hooks = plainHooks (1);
    hooks.window = { 0.0f, 0.0f, 80.0f, 30.0f };
    juce::Array<juce::File> left;
    {
        PosterRun run (board);
        run.start (folder, hooks, description()); // the top poster is shot at once, its encodes queued
        EXPECT_FALSE (run.isFinished());
    }
    // Listed after the destructor, since an encode may have finished before or during it. From
    // here on the list may not change.
    left = folder.findChildFiles (juce::File::findFiles, true);
    // The condition is never true, so this pumps for the whole one and a half pose delays, past
    // the moment at which the first place would have been shot.
    vesper::test::pumpMessagesUntil ([] { return false; }, 3 * PosterRun::poseMs / 2);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true), left);
    EXPECT_FALSE (folder.getChildFile ("poster-0-still.webp").exists());
    EXPECT_FALSE (folder.getChildFile ("places.json").exists());
    EXPECT_FALSE (folder.getChildFile ("done.txt").exists());
}
