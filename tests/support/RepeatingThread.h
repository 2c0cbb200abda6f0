#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace vesper::test
{
/** Calls `step` over and over on a thread of its own, pausing `pause` after each call, until
    `stop` or destruction. */
class RepeatingThread
{
public:
    RepeatingThread (std::function<void()> stepToRepeat, std::chrono::microseconds pauseAfterStep)
        : step (std::move (stepToRepeat)), pause (pauseAfterStep), thread ([this] { run(); })
    {
    }
    ~RepeatingThread() { stop(); }

    RepeatingThread (const RepeatingThread&) = delete;
    RepeatingThread& operator= (const RepeatingThread&) = delete;

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        while (! stopping.load())
        {
            step();
            std::this_thread::sleep_for (pause);
        }
    }

    std::function<void()> step;
    std::chrono::microseconds pause;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** A sine wave sample by sample, its phase kept within one turn. */
struct SineWave
{
    double amplitude, hz, rate;
    double phase = 0.0;

    float next()
    {
        const auto x = static_cast<float> (amplitude * std::sin (phase));
        phase = std::fmod (phase + 2.0 * M_PI * hz / rate, 2.0 * M_PI);
        return x;
    }
};
} // namespace vesper::test
