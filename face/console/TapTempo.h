#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace meridian
{
class WorkspaceHistory;
}

namespace meridian::face
{
/** The DELAY legend's tap-tempo run. The first tap opens the run as one "Tap tempo" gesture of
    the workspace history; every further tap within 2 s sets the mean of the last four intervals
    as a tempo (40 … 240 BPM). A tap 2 s or more after the last one, or `endRun`, closes the run,
    so all its tempo changes are one undo step. Time comes from the caller (milliseconds).
    Message thread. */
class TapTempo
{
public:
    static constexpr double runTimeoutMs = 2000.0;
    static constexpr int maxIntervals = 4;
    static constexpr int slowestBpm = 40;
    static constexpr int fastestBpm = 240;
    static constexpr auto gestureLabel = "Tap tempo";

    /** `setBpm` sets the tempo as one complete gesture (the console's "delay_bpm" attachment). */
    TapTempo (WorkspaceHistory& history, std::function<void (float)> setBpm);
    ~TapTempo();

    TapTempo (const TapTempo&) = delete;
    TapTempo& operator= (const TapTempo&) = delete;

    /** One tap at `nowMs`; returns the tempo it set, or 0 when it set none. */
    int tap (double nowMs);
    /** Closes an open run (the console's timer 2 s after the last tap, and every other action). */
    void endRun();
    /** Closes the run when its last tap is at least 2 s before `nowMs`. */
    void endRunIfIdle (double nowMs);

    bool isRunOpen() const noexcept { return runOpen; }
    /** The time the console's timer should end the run at (meaningful while a run is open). */
    double timeoutAtMs() const noexcept { return lastTapMs + runTimeoutMs; }

    /** 60000 / mean interval, rounded half away from zero, kept within 40 … 240. */
    static int bpmForInterval (double meanMs);

private:
    void openRun();

    WorkspaceHistory& history;
    std::function<void (float)> setBpm;
    bool runOpen = false;
    bool holdsGesture = false;
    std::vector<double> intervals;
    double lastTapMs = 0.0;
};
} // namespace meridian::face
