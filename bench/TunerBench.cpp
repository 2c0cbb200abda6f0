// Tuner bench: pitch error table on synthetic tones, readings on the real DI recordings,
// time from attack to the first stable reading, and the cost of one tuner tick.

#include "tests/support/TunerSignals.h"

#include "dsp/tuner/LevelHistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace vesper::test;

namespace
{
constexpr double attackSeconds = 0.3;
constexpr double stableCents = 1.0;
constexpr double nearCents = 5.0;

// What one tone gave. The two times keep -1 when the last counted reading was outside the band, so
// callers must test for a negative value before they sort or average.
struct CaseResult
{
    double worstSustainedCents = 0.0;  // |error| of the published pitch from 0.5 s to 2 s after the attack
    int octaveErrors = 0;              // readings more than 50 cents off after the first 100 ms
    double firstStableMs = -1.0;       // first reading that stays within 1 cent to 2 s
    double firstNearMs = -1.0;         // first reading that stays within 5 cents to 2 s
};

// Plays one tone through a fresh TunerRig and judges the needle after the callback of each tick.
// Errors are taken against trueHz itself, not the nearest note, so a tone 50 cents off its string
// should still read 0 cents.
CaseResult runCase (double rate, double trueHz, bool isPlucked, double tickPhase, double inharmonicity = 8.0e-5)
{
    const double attack = attackSeconds + tickPhase / 30.0;
    // The tone runs 2.05 s past the attack. Readings count up to 2 s, and the spare 50 ms is
    // longer than one 33 ms tick, so the signal does not end before the window does.
    const auto signal = isPlucked ? pluckedString (trueHz, rate, attack + 2.05, attack, 7, inharmonicity)
                                  : pureTone (trueHz, rate, attack + 2.05, 0.1, attack);
    TunerRig rig (rate);
    CaseResult result;
    double candidate = -1.0, nearCandidate = -1.0;
    rig.run (signal, [&] (double seconds)
    {
        const double since = seconds - attack;
        if (since < 0.0 || since > 2.0)
            return;
        const double f = rig.needle->frequencyHz;
        // No reading (f of 0) becomes a huge error. It ends a stable run, and from 0.5 s on it
        // shows up as the worst error, but the f > 0 test below keeps it out of the octave count.
        const double error = f > 0 ? centsBetween (f, trueHz) : 1.0e9;
        if (since >= 0.1 && f > 0 && std::fabs (error) > 50.0)
            ++result.octaveErrors;
        if (since >= 0.5)
            result.worstSustainedCents = std::max (result.worstSustainedCents, std::fabs (error));
        // Keeps the start of the current unbroken run inside 1 cent; a single reading outside
        // discards it. With errors of 0.8, 1.2 and 0.9 cents at 200, 233 and 267 ms the candidate
        // goes 200, -1, 267, and 267 stands if the rest stay inside.
        if (std::fabs (error) <= stableCents)
        {
            if (candidate < 0)
                candidate = since * 1000.0;
        }
        else
            candidate = -1.0;
        // The same run logic with the wider 5 cent band, kept apart because a reading of 3 cents
        // ends the first run but not this one.
        if (std::fabs (error) <= nearCents)
        {
            if (nearCandidate < 0)
                nearCandidate = since * 1000.0;
        }
        else
            nearCandidate = -1.0;
    });
    // Whatever run is still open at the last counted reading has held to the end of the window,
    // which is what makes it the stable time.
    result.firstStableMs = candidate;
    result.firstNearMs = nearCandidate;
    return result;
}

void printErrorTable()
{
    std::printf ("\nPitch error of the published needle frequency, cents (worst |error| 0.5 s to 2 s after the attack),\n"
                 "octave errors, and time from attack to the first reading that stays within %.0f cent / within %.0f cents\n"
                 "(tone at the note itself, median of 4 attack times against the tick grid)\n",
                 stableCents, nearCents);
    double worstPure = 0, worstPlucked = 0, worstStable82 = 0;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::printf ("\n%.1f kHz   %-7s %8s %8s %8s   %8s %8s %8s   first stable reading, ms\n", rate / 1000.0, "string",
                     "pure-50", "pure 0", "pure+50", "pluck-50", "pluck 0", "pluck+50");
        std::printf ("%70s pure 1c/5c  plucked 1c/5c\n", "");
        for (const auto& s : standardTuning)
        {
            // Indexed by kind (0 pure, 1 plucked) and then by offset (0, 1, 2 for -50, 0, +50
            // cents). Each cell keeps the worst of its four attack phases, while the octave errors
            // of all 24 runs of a string are added together.
            double cell[2][3] {};
            int octaves = 0;
            double stable[2] {}, near[2] {};
            for (int kind = 0; kind < 2; ++kind)
                for (int o = 0; o < 3; ++o)
                {
                    const double offset = (o - 1) * 50.0;
                    // noteHz takes a fractional note number: note 40 at -50 cents is asked for as
                    // 39.5.
                    const double hz = noteHz (s.midiNote + offset / 100.0);
                    std::vector<double> times, nearTimes;
                    for (int phase = 0; phase < 4; ++phase)
                    {
                        const auto r = runCase (rate, hz, kind == 1, phase / 4.0);
                        cell[kind][o] = std::max (cell[kind][o], r.worstSustainedCents);
                        octaves += r.octaveErrors;
                        // A run that never settled holds -1, which would sort as the fastest. As
                        // 1e9 it sorts last and can't flatter the median.
                        times.push_back (r.firstStableMs < 0 ? 1.0e9 : r.firstStableMs);
                        nearTimes.push_back (r.firstNearMs < 0 ? 1.0e9 : r.firstNearMs);
                    }
                    // Times are reported for the tone on the note itself; those of the two detuned
                    // tones are dropped.
                    if (o == 1)
                    {
                        std::sort (times.begin(), times.end());
                        std::sort (nearTimes.begin(), nearTimes.end());
                        // The median of four is the mean of the middle two: 120, 150, 180 and one
                        // miss give 165 ms. Two misses pull the 1e9 into the mean, so the huge
                        // figure printed means "not settled".
                        stable[kind] = 0.5 * (times[1] + times[2]);
                        near[kind] = 0.5 * (nearTimes[1] + nearTimes[2]);
                        // Note 40 is the low E at 82.41 Hz. Both kinds and all three rates feed
                        // this maximum, so the summary figure covers pure and plucked tones alike.
                        if (s.midiNote == 40)
                            worstStable82 = std::max (worstStable82, stable[kind]);
                    }
                    (kind == 0 ? worstPure : worstPlucked) = std::max (kind == 0 ? worstPure : worstPlucked, cell[kind][o]);
                }
            std::printf ("          %-7s %8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f   %4.0f/%4.0f  %4.0f/%4.0f%s\n", s.name, cell[0][0],
                         cell[0][1], cell[0][2], cell[1][0], cell[1][1], cell[1][2], stable[0], near[0], stable[1], near[1],
                         octaves > 0 ? ("   octave errors: " + std::to_string (octaves)).c_str() : "");
        }
    }
    // Repeats the plucked runs with exact harmonics, on the note and at attack phase 0. The
    // nearest match in the table is the "pluck 0" column at 48 kHz, which takes the worst of four
    // phases instead of one.
    double worstHarmonic = 0.0;
    for (const auto& s : standardTuning)
        worstHarmonic = std::max (worstHarmonic, runCase (48000.0, noteHz (s.midiNote), true, 0.0, 0.0).worstSustainedCents);
    std::printf ("\nthe same plucked strings without inharmonicity (B = 0), 48 kHz: worst %.3f cents\n", worstHarmonic);
    std::printf ("worst sustained error: pure %.3f cents, plucked %.3f cents; first stable (1 cent) reading at 82 Hz: %.0f ms\n",
                 worstPure, worstPlucked, worstStable82);
}

struct RealFile
{
    const char* file;
    double expectedHz;  // 0: no single note
    double pluckSeconds;
    double endSeconds;  // readings counted up to here
};

// Unlike the needle table, this looks at the strobe once, after the whole signal has been fed: it
// lasts 1.8 s with the attack at 0.3 s, hence the 1.5 s in the heading.
void printStrobeTable()
{
    std::printf ("\nStrobe: cents read from the fundamental's drift rate 1.5 s after the attack, 48 kHz (true offset in the header)\n");
    std::printf ("  %-7s %9s %9s %9s   %9s %9s %9s\n", "string", "pure -10", "pure +3", "pure +25", "pluck -10", "pluck +3", "pluck +25");
    double worst = 0.0;
    for (const auto& s : standardTuning)
    {
        double cell[2][3] {};
        const double offsets[] { -10.0, 3.0, 25.0 };
        for (int kind = 0; kind < 2; ++kind)
            for (int o = 0; o < 3; ++o)
            {
                const double hz = noteHz (s.midiNote + offsets[o] / 100.0);
                TunerRig rig (48000.0);
                // Has to be set before run, since the ticks inside run are what fill the strobe
                // read below. tickCost uses the same value for its strobe case.
                rig.tick.displayMode = 1;
                rig.run (kind == 1 ? pluckedString (hz, 48000.0, 1.8, 0.3) : pureTone (hz, 48000.0, 1.8, 0.1, 0.3));
                // Takes the drift as a shift relative to 440, whatever the string, and turns the
                // ratio into cents. A drift of 0.763 gives 1200 * log2(1.001734), about +3.0
                // cents. The cell holds the signed reading; the offset is subtracted only for the
                // worst error.
                cell[kind][o] = 1200.0 * std::log2 (1.0 + rig.strobe->harmonics[0].driftRate / 440.0);
                worst = std::max (worst, std::fabs (cell[kind][o] - offsets[o]));
            }
        std::printf ("  %-7s %+9.3f %+9.3f %+9.3f   %+9.3f %+9.3f %+9.3f\n", s.name, cell[0][0], cell[0][1], cell[0][2], cell[1][0],
                     cell[1][1], cell[1][2]);
    }
    std::printf ("  worst strobe error: %.3f cents\n", worst);
}

/** The real DI folder: the first argument, else shared/fixtures/real/di beside a parent of the program. */
juce::File realFolder (int argc, char** argv)
{
    if (argc > 1)
        return juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Climbs from the program's folder towards the root, and the nearest parent holding the folder
    // wins. The root itself is not tried.
    for (auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         ! dir.isRoot(); dir = dir.getParentDirectory())
        if (const auto candidate = dir.getChildFile ("shared/fixtures/real/di"); candidate.isDirectory())
            return candidate;
    // An empty File is not a directory, so printRealReadings reports the fixtures as absent and
    // the bench goes on to the tick costs.
    return {};
}

void printRealReadings (const juce::File& folder)
{
    std::printf ("\nReal DI recordings (%s)\n", folder.getFullPathName().toRawUTF8());
    if (! folder.isDirectory())
    {
        std::printf ("  fixtures absent: skipped\n");
        return;
    }
    const RealFile files[] { { "guitar-open-E2.wav", 82.41, 0.39, 5 }, { "guitar-open-A2.wav", 110.0, 0.39, 5 },
                             { "guitar-open-D3.wav", 146.83, 0.38, 5 }, { "guitar-open-G3.wav", 196.0, 0.44, 5 },
                             { "guitar-open-B3.wav", 246.94, 0.40, 5 }, { "guitar-open-E4.wav", 329.63, 0.47, 5 },
                             { "guitar8-open-B1.wav", 61.74, 0.41, 5 }, { "guitar8-open-Fs1.wav", 46.25, 0.24, 5 },
                             { "bass-riff-A1-sharp.wav", 55.0, 0.35, 4 },
                             { "riff-sustain-then-palm-mutes.wav", 82.41, 0.3, 3.9 } };  // the E5 chord's sustain
    std::printf ("  %-34s %8s  %s\n", "file", "expected", "reading from 0.5 s after the pluck: note ok, cents min..max, Hz at +0.5/+1/+2/+3 s");
    for (const auto& f : files)
    {
        const auto audio = loadMono (folder.getChildFile (f.file));
        if (audio.samples.empty())
        {
            std::printf ("  %-34s unreadable\n", f.file);
            continue;
        }
        // The rig runs at the file's own rate, so recordings of different rates can share the
        // table without resampling here.
        TunerRig rig (audio.rate);
        int readings = 0, rightNote = 0;
        // Start values outside any real reading, so the first one replaces both. If no reading is
        // counted they are printed as they are, beside 0/0.
        double lowCents = 1e9, highCents = -1e9;
        // 0 means the moment has not come yet, and -1 that it came while the needle had no pitch.
        // The -1 also stops a later tick from filling the slot.
        double at[4] {};
        rig.run (audio.samples, [&] (double seconds)
        {
            const double since = seconds - f.pluckSeconds;
            const double hz = rig.needle->frequencyHz;
            // Each slot takes the first tick at or after 0.5, 1, 2 or 3 s from the pluck. This
            // stands before the early return so that a missing pitch is recorded too; it also
            // means endSeconds does not limit these four values.
            for (int i = 0; i < 4; ++i)
                if (at[i] == 0 && since >= (i == 0 ? 0.5 : i))
                    at[i] = hz > 0 ? hz : -1;
            if (since < 0.5 || seconds > f.endSeconds || hz <= 0)
                return;
            ++readings;
            const double cents = centsBetween (hz, f.expectedHz);
            if (std::fabs (cents) < 50)
                ++rightNote;
            lowCents = std::min (lowCents, cents);
            highCents = std::max (highCents, cents);
        });
        std::printf ("  %-34s %8.2f  %3d/%3d  %+7.1f..%+7.1f   %7.2f %7.2f %7.2f %7.2f\n", f.file, f.expectedHz, rightNote,
                     readings, lowCents, highCents, at[0], at[1], at[2], at[3]);
    }
}

// Returns the median time of one updateTuner call in milliseconds and puts the slowest in worstMs.
// The input is 6 s long: the first second warms the rig up, and the other five give about 150
// timed ticks.
double tickCost (bool isStrobe, double rate, double& worstMs, bool isSilent = false)
{
    const auto signal = isSilent ? std::vector<float> (static_cast<std::size_t> (6.0 * rate), 0.0f) : pluckedString (82.41, rate, 6.0, 0.1);
    TunerRig rig (rate);
    rig.tick.displayMode = isStrobe ? 1 : 0;
    // Warm up: one second of ticks.
    std::vector<float> head (signal.begin(), signal.begin() + static_cast<long> (rate));
    rig.run (head);

    std::vector<double> costs;
    // One tick's worth of new samples: 1470 at 44.1 kHz, 1600 at 48 kHz, 3200 at 96 kHz.
    const std::size_t block = static_cast<std::size_t> (std::round (rate / 30.0));
    // A copy carries on from the rig's settings, display mode included, while its clock is moved
    // on by hand in the loop.
    meridian::TunerTick tick = rig.tick;
    for (std::size_t start = static_cast<std::size_t> (rate); start + block <= signal.size(); start += block)
    {
        // Pushing the samples and moving the clock stay outside the timed span, so the figure is
        // the tick's work alone. The 33 ms step is 1/30 s in whole milliseconds.
        rig.feed->push (signal.data() + start, static_cast<int> (block));
        tick.nowMs += 33;
        const auto begin = std::chrono::steady_clock::now();
        meridian::updateTuner (tick, *rig.feed, *rig.needle, *rig.strobe);
        costs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - begin).count());
    }
    std::sort (costs.begin(), costs.end());
    // Needs at least one timed tick; the 6 s signals used here provide it.
    worstMs = costs.back();
    return costs[costs.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
#if defined(NDEBUG)
    // Printed in the heading because the timings of an optimised and a debug build can't be
    // compared.
    const char* build = "optimised";
#else
    const char* build = "debug";
#endif
    std::printf ("tuner_bench: needle (autocorrelation) and strobe tuner; ticks at 30 Hz, blocks of 64 samples; %s build\n", build);
    std::printf ("synthetic signals: pure sine at -20 dBFS; plucked string with inharmonic partials (B = 8e-5), 2nd partial 1.8x the fundamental, decay\n");

    printErrorTable();
    printStrobeTable();
    printRealReadings (realFolder (argc, argv));

    std::printf ("\nCost of one tuner tick on the message thread (a plucked 82 Hz string, 1/30 s of new input per tick)\n");
    double headlineMedian = 0, headlineWorst = 0;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const bool isStrobe : { false, true })
        {
            double worst = 0;
            const double median = tickCost (isStrobe, rate, worst);
            std::printf ("  %.1f kHz %-16s median %.3f ms, worst %.3f ms\n", rate / 1000.0, isStrobe ? "needle + strobe" : "needle",
                         median, worst);
            // Kept for the closing summary line. The exact comparison works because rate comes
            // straight from the same literal in the list above.
            if (rate == 48000.0 && isStrobe)
            {
                headlineMedian = median;
                headlineWorst = worst;
            }
        }
    double silentWorst = 0;
    const double silentMedian = tickCost (false, 48000.0, silentWorst, true);
    std::printf ("  48.0 kHz needle, silent input  median %.3f ms, worst %.3f ms\n", silentMedian, silentWorst);
    std::printf ("tuner tick at 48 kHz (needle + strobe): median %.3f ms, worst %.3f ms\n", headlineMedian, headlineWorst);
    return 0;
}
