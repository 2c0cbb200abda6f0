/*
 * Renders guitar phrases from small built-in scores. Helpers append timed hits to a Score, and
 * play turns every fretted string of a hit into a pluck mixed into one buffer, adds the body
 * resonance and sets the peak. The demo loops and the levelling phrase share that path and differ
 * in score and seed. Loop index, score and file name belong together by position, so a reordering
 * has to be made in scoreOf and fileNames alike.
 */
#include "tools/factory/DemoLoops.h"

#include "cabinets/synth/CabSynth.h"
#include "tools/factory/BodyResonance.h"
#include "tools/factory/PluckedString.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vesper::factory
{
namespace
{
using Frets = std::array<int, 6>; // low E to high E, -1 = not played
// Indexed like Frets, so a sounding note is the open string plus its fret: the A string at fret 3
// is 45 + 3 = 48.
constexpr std::array<int, 6> openStrings { 40, 45, 50, 55, 59, 64 }; // MIDI notes

constexpr Frets eMajor { 0, 2, 2, 1, 0, 0 };
constexpr Frets cMajor { -1, 3, 2, 0, 1, 0 };
constexpr Frets gMajor { 3, 2, 0, 0, 0, 3 };
constexpr Frets dMajor { -1, -1, 0, 2, 3, 2 };
constexpr Frets aMinor { -1, 0, 2, 2, 1, 0 };
constexpr Frets fMajor { 1, 3, 3, 2, 1, 1 };
constexpr Frets e5 { 0, 2, 2, -1, -1, -1 };
constexpr Frets g5 { 3, 5, 5, -1, -1, -1 };
constexpr Frets a5 { -1, 0, 2, 2, -1, -1 };
constexpr Frets d5 { -1, 5, 7, 7, -1, -1 };
constexpr Frets c5 { -1, 3, 5, 5, -1, -1 };

/** One strum or note: when (beats), which frets, how long it rings (beats) and how. */
struct Hit
{
    double beat = 0.0;
    Frets frets {};
    double lengthBeats = 1.0;
    double velocity = 0.8;
    bool muted = false;
    // Plays the strings from high E down to low E, so the strum delay runs the other way.
    bool upStroke = false;
};

// The rendered length comes from beats and tempo, not from the last hit: 16 beats at 120 are 8
// seconds, or 384000 samples.
struct Score
{
    double tempo = 120.0;
    double beats = 8.0;
    std::vector<Hit> hits;
};

// A chord shape with one string played, so single notes take the same path as chords. The string
// index must be 0 to 5, as it is not checked.
Frets single (int stringIndex, int fret)
{
    Frets frets { -1, -1, -1, -1, -1, -1 };
    frets[static_cast<std::size_t> (stringIndex)] = fret;
    return frets;
}

// Bars count from 0 and last four beats, so bar 2 starts at beat 8. Without eighths the chord is
// struck once and rings for the whole bar.
void strumBar (Score& score, double bar, const Frets& chord, bool eighths)
{
    const double start = bar * 4.0;
    if (! eighths)
    {
        score.hits.push_back ({ start, chord, 4.0, 0.9 });
        return;
    }
    const double pattern[] = { 0.0, 1.0, 1.5, 2.5, 3.0, 3.5 };
    // The stroke direction follows the place in the pattern, not the beat: the hits at 1.0, 2.5
    // and 3.5 are up-strokes. The first hit is the loudest and marks the bar.
    for (std::size_t i = 0; i < std::size (pattern); ++i)
        score.hits.push_back ({ start + pattern[i], chord, 0.5, i == 0 ? 0.95 : 0.7, false, i % 2 == 1 });
}

void arpeggioBar (Score& score, double bar, const Frets& chord)
{
    static const int order[] = { 0, 1, 2, 3, 4, 5, 4, 3 };
    int step = 0;
    for (const int stringIndex : order)
    {
        const auto fret = chord[static_cast<std::size_t> (stringIndex)];
        // Notes start half a beat apart but ring for two beats, so neighbours overlap as in a held
        // chord.
        if (fret >= 0)
            score.hits.push_back ({ bar * 4.0 + step * 0.5, single (stringIndex, fret), 2.0, 0.7 });
        // Counts skipped strings too, so an unplayed one leaves a rest and the later notes stay in
        // time. dMajor has no two lowest strings, so its first note comes at beat 1.
        ++step;
    }
}

/** A palm-muted chug on the low string with an open chord accent every other beat. */
void chugBar (Score& score, double bar, int fret, const Frets& accent, bool gallop)
{
    const double start = bar * 4.0;
    for (int beat = 0; beat < 4; ++beat)
    {
        // The accent takes the place of the chugs on the bar's third beat; the other three beats
        // are muted low-string notes.
        if (beat == 2)
        {
            score.hits.push_back ({ start + beat, accent, 1.0, 0.95 });
            continue;
        }
        // The gallop is one eighth and two sixteenths, 0.5 + 0.25 + 0.25 beats, which fills the
        // beat exactly as the two plain eighths do.
        if (gallop)
        {
            score.hits.push_back ({ start + beat, single (0, fret), 0.5, 0.9, true });
            score.hits.push_back ({ start + beat + 0.5, single (0, fret), 0.25, 0.75, true });
            score.hits.push_back ({ start + beat + 0.75, single (0, fret), 0.25, 0.75, true });
        }
        else
        {
            score.hits.push_back ({ start + beat, single (0, fret), 0.5, 0.9, true });
            score.hits.push_back ({ start + beat + 0.5, single (0, fret), 0.5, 0.8, true });
        }
    }
}

/** Single notes: (string, fret, length in beats) one after another. */
void line (Score& score, double startBeat, const std::vector<std::array<double, 3>>& notes)
{
    double beat = startBeat;
    for (const auto& note : notes)
    {
        // A note rings a fifth longer than its written length while the next one starts on time,
        // so the line sounds joined: a half-beat note lasts 0.6 beats.
        score.hits.push_back ({ beat, single (static_cast<int> (note[0]), static_cast<int> (note[1])), note[2] * 1.2, 0.85 });
        beat += note[2];
    }
}

// Cases that set no tempo keep Score's 120. Index 8 is handled by the default branch.
Score scoreOf (int index)
{
    Score score;
    switch (index)
    {
        case 0:
            for (const auto& [bar, chord] : { std::pair { 0, eMajor }, { 1, cMajor }, { 2, gMajor }, { 3, dMajor } })
                strumBar (score, bar, chord, true);
            score.beats = 16.0;
            break;
        case 1:
            for (const auto& [bar, chord] : { std::pair { 0, eMajor }, { 1, cMajor }, { 2, gMajor }, { 3, dMajor } })
                arpeggioBar (score, bar, chord);
            score.beats = 16.0;
            break;
        case 2:
            chugBar (score, 0, 0, e5, false);
            chugBar (score, 1, 0, g5, false);
            chugBar (score, 2, 0, a5, false);
            chugBar (score, 3, 0, g5, false);
            score.beats = 16.0;
            break;
        case 3:
            line (score, 0.0, { { 3, 9, 0.5 }, { 4, 8, 0.5 }, { 5, 7, 1.0 }, { 4, 10, 0.5 }, { 4, 8, 0.5 }, { 3, 9, 1.0 },
                                { 3, 7, 0.5 }, { 2, 9, 0.5 }, { 2, 7, 1.0 }, { 1, 9, 0.5 }, { 2, 7, 0.5 }, { 3, 9, 3.0 } });
            // The written lengths add up to 10 beats. The last note starts at beat 7 and rings for
            // 3.6, to beat 10.6, so 12 beats hold all of it.
            score.beats = 12.0;
            break;
        case 4:
            score.tempo = 80.0;
            arpeggioBar (score, 0, aMinor);
            arpeggioBar (score, 1, fMajor);
            score.beats = 8.0;
            break;
        case 5:
            score.tempo = 80.0;
            strumBar (score, 0, aMinor, false);
            strumBar (score, 1, fMajor, false);
            score.beats = 8.0;
            break;
        case 6:
            score.tempo = 140.0;
            // The muted fret matches the accent's root: low E at fret 5 is note 45, the open A
            // string that a5 starts on. Frets 3 and 8 do the same for g5 and c5.
            chugBar (score, 0, 5, a5, true);
            chugBar (score, 1, 3, g5, true);
            chugBar (score, 2, 5, a5, true);
            chugBar (score, 3, 8, c5, true);
            score.beats = 16.0;
            break;
        case 7:
            score.tempo = 100.0;
            for (const auto& [beat, chord] : { std::pair { 0.0, e5 }, { 1.5, g5 }, { 3.0, a5 }, { 4.0, e5 }, { 5.5, g5 }, { 7.0, d5 } })
                score.hits.push_back ({ beat, chord, 1.4, 0.95 });
            // Adds muted low E notes at beats 0.5, 2, 3.5, 5 and 6.5, between the chords. They
            // come after the chords in the list, which is fine because play places each hit by its
            // own beat.
            for (double beat = 0.5; beat < 8.0; beat += 1.5)
                score.hits.push_back ({ beat, single (0, 0), 0.5, 0.8, true });
            score.beats = 8.0;
            break;
        default:
            score.tempo = 150.0;
            line (score, 0.0, { { 5, 12, 0.5 }, { 5, 15, 0.5 }, { 4, 15, 0.5 }, { 4, 12, 0.5 }, { 3, 14, 0.5 }, { 3, 12, 0.5 },
                                { 2, 14, 0.5 }, { 2, 12, 0.5 }, { 1, 14, 0.5 }, { 1, 12, 0.5 }, { 2, 14, 1.0 }, { 3, 14, 0.5 },
                                { 3, 12, 0.5 }, { 4, 15, 1.0 }, { 5, 12, 3.0 } });
            score.beats = 12.0;
            break;
    }
    return score;
}

std::vector<float> play (const Score& score, std::uint32_t seed)
{
    const double secondsPerBeat = 60.0 / score.tempo;
    const auto total = static_cast<std::size_t> (score.beats * secondsPerBeat * DemoLoops::sampleRate);
    std::vector<float> out (total, 0.0f);
    PluckedString strings (seed);
    for (const auto& hit : score.hits)
    {
        const double start = hit.beat * secondsPerBeat;
        int order = 0;
        for (int s = 0; s < 6; ++s)
        {
            const int stringIndex = hit.upStroke ? 5 - s : s;
            const auto fret = hit.frets[static_cast<std::size_t> (stringIndex)];
            if (fret < 0)
                continue;
            const int note = openStrings[static_cast<std::size_t> (stringIndex)] + fret;
            PluckedString::Pluck pluck;
            // Equal temperament from note 69 at 440 Hz: the open A string, note 45, is 24
            // semitones lower and gives 110 Hz.
            pluck.frequencyHz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            pluck.seconds = hit.lengthBeats * secondsPerBeat;
            pluck.velocity = hit.velocity;
            pluck.muted = hit.muted;
            // The count grows with played strings alone, so a skipped string adds no delay. A
            // six-string chord spreads over 60 ms, and a single note starts exactly on its beat.
            const double strumSeconds = 0.012 * order++;
            strings.addTo (out, static_cast<std::int64_t> ((start + strumSeconds) * DemoLoops::sampleRate), pluck,
                           DemoLoops::sampleRate);
        }
    }
    // Must come before the peak is measured, since the resonances change the level.
    BodyResonance::apply (out, DemoLoops::sampleRate);

    float peak = 0.0f;
    for (const auto sample : out)
        peak = std::max (peak, std::abs (sample));
    // Brings the largest sample to 0.5, about -6 dBFS. An all-zero buffer is left as it is, which
    // avoids a division by zero.
    if (peak > 0.0f)
        for (auto& sample : out)
            sample *= 0.5f / peak;
    return out;
}
} // namespace

const std::vector<std::string>& DemoLoops::fileNames()
{
    static const std::vector<std::string> names { "eleven-light-years-1.wav", "eleven-light-years-2.wav",
                                                  "eleven-light-years-3.wav", "eleven-light-years-4.wav",
                                                  "deep-space-is-my-home-1.wav", "deep-space-is-my-home-2.wav",
                                                  "rooks-hard-day.wav", "i-am-projection.wav", "fifth-dimension.wav" };
    return names;
}

std::vector<float> DemoLoops::render (int index)
{
    // Loops 0 to 8 get the seeds 1000 to 1008, so no two of them share one.
    return play (scoreOf (std::clamp (index, 0, 8)), static_cast<std::uint32_t> (1000 + index));
}

std::vector<float> DemoLoops::referencePhrase()
{
    Score score;
    score.tempo = 160.0;
    strumBar (score, 0, eMajor, false);
    chugBar (score, 1, 0, a5, false);
    line (score, 8.0, { { 3, 9, 0.5 }, { 4, 8, 0.5 }, { 5, 7, 1.0 } });
    score.beats = 10.0;
    return play (score, 77u);
}

FactoryFiles DemoLoops::files()
{
    FactoryFiles out;
    for (std::size_t i = 0; i < fileNames().size(); ++i)
        out.push_back ({ juce::String (folderName) + "/" + fileNames()[i],
                         cabir::synth::writeWav24 (render (static_cast<int> (i))) });
    return out;
}
} // namespace vesper::factory
