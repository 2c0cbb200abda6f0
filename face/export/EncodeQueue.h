#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace meridian::face
{
/** Runs the export's slow work (WebP encodes and their downscales) on a few low-priority worker
    threads and hands each result back on the message thread, in the order the jobs were added.
    With no threads every job runs inside `add`. Destroying the queue drops the jobs not begun,
    waits for the running ones, and runs no more results. */
class EncodeQueue
{
public:
    /** The threads an export uses: one less than the cores, one to three. */
    static int defaultThreads();

    explicit EncodeQueue (int threads);
    ~EncodeQueue();

    /** Queues `work` (any thread; it must not touch the message thread's state); `then` gets
        its result on the message thread once every earlier job's result was handed back. */
    void add (std::function<bool()> work, std::function<void (bool)> then = {});
    /** The same for the write of one of the export's files: when it fails, `file` joins
        failedFiles as its result is handed back. */
    void addFile (const juce::String& file, std::function<bool()> write, std::function<void (bool)> then = {});
    /** Runs `task` on the message thread when every job added so far has handed back its
        result: at once when none is left. */
    void whenIdle (std::function<void()> task);
    /** Blocks the message thread until every job has finished, then hands the results back. */
    void waitUntilIdle();
    /** Message thread: no job is waiting, running or holding back its result. */
    bool isIdle() const;
    /** Message thread: the files whose writes failed, in the order added, as far as handed back. */
    const juce::StringArray& failedFiles() const noexcept { return failed; }

private:
    struct Job
    {
        std::function<bool()> work;
        std::function<void (bool)> then;
        juce::String file;
        bool finished = false; // guarded by lock
        bool written = false;  // guarded by lock
    };

    void workLoop();
    /** Message thread: hands back the finished results at the front, then the idle tasks. */
    void collect();

    mutable std::mutex lock;
    std::condition_variable wake, jobFinished;
    std::deque<std::shared_ptr<Job>> waiting;  // guarded by lock: not begun
    std::deque<std::shared_ptr<Job>> inOrder;  // message thread: every job whose result is due
    std::vector<std::function<void()>> idleTasks;
    juce::StringArray failed;
    bool stopping = false;                     // guarded by lock
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::vector<std::thread> workers;
};
} // namespace meridian::face
