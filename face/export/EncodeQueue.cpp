/*
 * Runs jobs on worker threads while keeping their results in the order added. Each job sits in two
 * lists: `waiting`, which workers take from under the lock, and `inOrder`, which belongs to the
 * message thread. A worker marks its job finished and posts a call to `collect`, which hands
 * results back from the front of `inOrder` and runs the idle tasks once that list is empty.
 */
#include "face/export/EncodeQueue.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace meridian::face
{
int EncodeQueue::defaultThreads()
{
    // With 8 cores 7 is cut to 3; with one core 0 is raised to 1.
    return juce::jlimit (1, 3, juce::SystemStats::getNumCpus() - 1);
}

EncodeQueue::EncodeQueue (int threads)
{
    for (int i = 0; i < threads; ++i)
        workers.emplace_back ([this] { workLoop(); });
}

EncodeQueue::~EncodeQueue()
{
    *alive = false;
    {
        const std::scoped_lock hold (lock);
        stopping = true;
        waiting.clear();
    }
    wake.notify_all();
    for (auto& worker : workers)
        worker.join();
}

void EncodeQueue::add (std::function<bool()> work, std::function<void (bool)> then)
{
    addFile ({}, std::move (work), std::move (then));
}

void EncodeQueue::addFile (const juce::String& file, std::function<bool()> write, std::function<void (bool)> then)
{
    auto job = std::make_shared<Job>();
    job->work = std::move (write);
    job->then = std::move (then);
    job->file = file;
    inOrder.push_back (job);
    if (workers.empty())
    {
        job->written = job->work();
        job->finished = true;
        collect();
        return;
    }
    {
        const std::scoped_lock hold (lock);
        waiting.push_back (std::move (job));
    }
    wake.notify_one();
}

void EncodeQueue::whenIdle (std::function<void()> task)
{
    idleTasks.push_back (std::move (task));
    collect();
}

void EncodeQueue::waitUntilIdle()
{
    {
        std::unique_lock hold (lock);
        // `inOrder` can be read here because the thread that changes it is the one blocked; the
        // lock covers the `finished` flags.
        jobFinished.wait (hold, [this] {
            for (const auto& job : inOrder)
                if (! job->finished)
                    return false;
            return true;
        });
    }
    collect();
}

bool EncodeQueue::isIdle() const
{
    return inOrder.empty();
}

void EncodeQueue::workLoop()
{
#if JUCE_LINUX
    // Below the message thread, so that its drawing goes on while a core is shared.
    (void) setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), 10);
#endif
    for (;;)
    {
        std::shared_ptr<Job> job;
        {
            std::unique_lock hold (lock);
            wake.wait (hold, [this] { return stopping || ! waiting.empty(); });
            if (stopping)
                return;
            job = std::move (waiting.front());
            waiting.pop_front();
        }
        // Run without the lock, so other workers can take jobs meanwhile.
        const bool written = job->work();
        {
            const std::scoped_lock hold (lock);
            job->finished = true;
            job->written = written;
        }
        jobFinished.notify_all();
        // The message may arrive after the queue is gone, so the token is checked before `this` is
        // touched.
        juce::MessageManager::callAsync ([this, token = std::weak_ptr<bool> (alive)] {
            if (auto live = token.lock(); live != nullptr && *live)
                collect();
        });
    }
}

void EncodeQueue::collect()
{
    while (! inOrder.empty())
    {
        const auto job = inOrder.front();
        bool written = false;
        {
            const std::scoped_lock hold (lock);
            // If job 2 ends before job 1, its call stops here; job 1's call then hands back both.
            if (! job->finished)
                return;
            written = job->written;
        }
        // Removed before `then` runs, because `then` may add a job and so enter `collect` again.
        inOrder.pop_front();
        if (! written && job->file.isNotEmpty())
            failed.add (job->file);
        if (job->then)
            job->then (written);
    }
    // Moved out first, so a task may call `whenIdle` without changing the list being walked.
    auto tasks = std::move (idleTasks);
    idleTasks.clear();
    for (auto& task : tasks)
        task();
}
} // namespace meridian::face
