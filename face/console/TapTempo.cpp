/*
 * Measures the gaps between taps and turns their mean into a tempo. A call to tap first closes a
 * run that is idle or whose history gesture is gone, then either opens a new run or records one
 * interval, so the tap that opens a run returns 0.
 */
#include "face/console/TapTempo.h"

#include "processor/history/WorkspaceHistory.h"

#include <cmath>
#include <numeric>

namespace meridian::face
{
TapTempo::TapTempo (WorkspaceHistory& historyIn, std::function<void (float)> setBpmIn)
    : history (historyIn), setBpm (std::move (setBpmIn))
{
    // One spare place, since tap appends the new interval before it erases the oldest.
    intervals.reserve (maxIntervals + 1);
}

TapTempo::~TapTempo() { endRun(); }

int TapTempo::bpmForInterval (double meanMs)
{
    // The negated test also catches NaN; two taps at the same instant give a mean of 0 and so the
    // fastest tempo.
    if (! (meanMs > 0.0))
        return fastestBpm;
    // 500 ms gives 120; 1600 ms gives 37.5, which rounds to 38 and is raised to 40.
    const auto bpm = static_cast<int> (std::round (60000.0 / meanMs)); // std::round: halves away from zero
    return juce::jlimit (slowestBpm, fastestBpm, bpm);
}

void TapTempo::openRun()
{
    // Unless the history is busy, the run holds one open gesture of its own.
    holdsGesture = ! history.busy;
    if (holdsGesture)
        history.beginGesture (gestureLabel);
    runOpen = true;
    intervals.clear();
}

int TapTempo::tap (double nowMs)
{
    endRunIfIdle (nowMs);
    // Undo, redo or a register switch closes the history's gesture; a tap after that starts afresh.
    if (runOpen && holdsGesture && history.gestureDepth == 0)
        endRun();

    int bpm = 0;
    if (runOpen)
    {
        const double interval = nowMs - lastTapMs;
        if (interval >= 0.0 && interval <= runTimeoutMs)
        {
            intervals.push_back (interval);
            if (static_cast<int> (intervals.size()) > maxIntervals)
                intervals.erase (intervals.begin());
            const double mean = std::accumulate (intervals.begin(), intervals.end(), 0.0) / static_cast<double> (intervals.size());
            bpm = bpmForInterval (mean);
            if (setBpm)
                setBpm (static_cast<float> (bpm));
        }
    }
    else
    {
        openRun();
    }
    lastTapMs = nowMs;
    return bpm;
}

void TapTempo::endRunIfIdle (double nowMs)
{
    if (runOpen && nowMs - lastTapMs >= runTimeoutMs)
        endRun();
}

void TapTempo::endRun()
{
    if (! runOpen)
        return;
    runOpen = false;
    intervals.clear();
    // The history may already have closed the gesture itself, so it is ended only while one is
    // still open.
    if (holdsGesture && history.gestureDepth > 0)
        history.endGesture();
    holdsGesture = false;
}
} // namespace meridian::face
