#pragma once

#include "face/export/EncodeQueue.h"
#include "face/export/PosterHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace meridian::face
{
/** Shoots the export's posters: the top poster (when the window is not empty), then one per
    place after posing it for 2500 ms, each waiting at most 10 s for its live frame. Then writes
    "places.json" and, only when every file was written, "done.txt"; otherwise the failed names
    go to the log. Message thread; destroying the run stops the chain with nothing more written. */
class PosterRun
{
public:
    /** Runs a task once after a delay on the message thread (tests pass their own). */
    using Schedule = std::function<void (int delayMs, std::function<void()> task)>;

    static constexpr int poseMs = 2500;
    static constexpr int frameTimeoutMs = 10000;

    /** Encoder threads: EncodeQueue::defaultThreads(), or none (each encode at once, so that
        the clock alone moves the run) when a schedule is given. */
    static constexpr int automaticThreads = -1;

    explicit PosterRun (juce::Component& board, Schedule schedule = {}, int encoderThreads = automaticThreads);
    ~PosterRun();

    /** Starts the run over the description `webFace` (an object the run fills in place);
        `settle` mends it when every encode finished, before it is written. */
    void start (const juce::File& folder, const PosterHooks& hooks, juce::var webFace,
                std::function<void (juce::DynamicObject&)> settle = {});

    /** The run's encodes; the export hands its own here too so that they end with the run. */
    EncodeQueue& encodes() noexcept { return *encoder; }

    void poseNext (int place);
    void shootPoster (int place, const juce::String& shotName, std::function<void()> done);

    bool isFinished() const noexcept { return finished; }
    /** Shot name → whether it had a valid live frame. */
    const std::map<juce::String, bool>& shotResults() const noexcept { return results; }
    /** Once finished: the export's files that could not be written (every encode handed to
        `encodes`, then the run's texts), in the order tried. */
    const juce::StringArray& failedFiles() const noexcept { return failed; }

    static juce::var posterEntry (const juce::String& shotName, bool live);
    static juce::String posterWindowText (int liveShots, int allShots, const juce::String& windowNote);
    /** The description as "places.json" holds it: multi-line, at most 15 decimals, CR LF. */
    static juce::String placesText (const juce::var& webFace);

private:
    struct Shot
    {
        int place = 0;
        juce::String name;
        std::function<void()> done;
        std::shared_ptr<bool> taken;
    };

    void writeShot (const Shot& shot, const juce::Image& frame);
    /** The frame or still stretched over the window (stage units), the face over it; any thread. */
    static juce::Image compose (const juce::Image& behind, const juce::Image& face, juce::Rectangle<float> window);
    void finish();
    void writeDescription();
    void later (int delayMs, std::function<void()> task);
    bool writeText (const juce::String& fileName, const juce::String& text);

    juce::Component& board;
    Schedule schedule;
    juce::File folder;
    PosterHooks hooks;
    juce::var webFace;
    std::function<void (juce::DynamicObject&)> settle;
    std::map<juce::String, bool> results;
    juce::StringArray failed;
    bool finished = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::vector<std::unique_ptr<juce::Timer>> delays; // the run's own one-shot timers, gone with it
    std::unique_ptr<EncodeQueue> encoder;              // last: gone first, before what its results touch
};
} // namespace meridian::face
