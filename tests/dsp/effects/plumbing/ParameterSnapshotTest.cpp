/*
 * Builds parameter snapshots from sources that are partly or wholly absent and checks the plain
 * values that come out. Sources hold pointers to atomics, and a snapshot reads them once at the
 * time of the call. The last test follows the whole path, from an id lookup through the pointer
 * table and the sources to the snapshot and the bass cut settings.
 */
#include "dsp/effects/filters/CutFilters.h"
#include "dsp/effects/plumbing/ParameterSnapshot.h"
#include "dsp/effects/plumbing/ParameterSources.h"
#include "resources/ParameterIds.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

using namespace meridian;
using namespace meridian::dsp;

TEST (ParameterSnapshot, MissingIdsKeepDefaultsAndStagesOffWithoutFeatureFlags)
{
    SnapshotSources sources; // guitar, no flags, no ids
    const auto s = snapshotParameters (sources, 0.0);
    EXPECT_FALSE (s.compOn);
    EXPECT_FALSE (s.octaveOn);
    EXPECT_FALSE (s.filterOn);
    EXPECT_FALSE (s.chorusOn);
    EXPECT_EQ (s.comp, 0.0f);
    EXPECT_EQ (s.octave, 0.0f);
    EXPECT_EQ (s.gateThresholdDb, -50.0f);
    EXPECT_EQ (s.reverbType, 3);
    EXPECT_TRUE (s.delayOn); // missing on and present count as true
    EXPECT_EQ (s.hostBpm, 0.0);
}

TEST (ParameterSnapshot, PresentParameterRulesTheStage)
{
    std::atomic<float> present { 1.0f }, on { 0.0f };
    SnapshotSources sources;
    sources.kind = EditionKind::bass;
    sources.filterPresent = &present;
    // filterOn is still null here, and a missing switch counts as on, so the present flag decides
    // alone.
    EXPECT_TRUE (snapshotParameters (sources, 0.0).filterOn);
    present = 0.0f;
    sources.filterOn = &on;
    on = 1.0f;
    // The sources point at the atomics, so the new values are seen without setting them up again.
    // A present flag of 0 wins over a switch that is on.
    EXPECT_FALSE (snapshotParameters (sources, 0.0).filterOn);
}

TEST (ParameterSnapshot, ChoicesRoundTiesToEven)
{
    struct Case { float raw; bool muteAtStart; };
    // Index 0 means mute at start. A raw 0.5 ties down to 0, where rounding away from zero would
    // give 1, and 1.5 ties up to 2.
    const Case cases[] { { 0.4f, true }, { 0.5f, true }, { 1.5f, false }, { 1.0f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        std::atomic<float> pos { c.raw };
        SnapshotSources sources;
        sources.gatePos = &pos;
        EXPECT_EQ (snapshotParameters (sources, 133.0).gateMuteAtStart, c.muteAtStart);
    }
    std::atomic<float> bpm { 97.5f };
    SnapshotSources sources;
    sources.delayBpm = &bpm;
    const auto s = snapshotParameters (sources, 133.0);
    // The tempo is a continuous value and keeps its half, unlike the choices above. The host tempo
    // travels beside it and does not replace it.
    EXPECT_EQ (s.delayBpm, 97.5f);
    EXPECT_EQ (s.hostBpm, 133.0);
}

TEST (ParameterSnapshot, SourcesComeFromTheResolvedTableAndAbsentIdsStayNull)
{
    // A map keeps its entries at fixed addresses while it grows, so the resolved pointers stay
    // valid for as long as the tree lives.
    std::map<std::string, std::atomic<float>> tree;
    tree[ids::gateOn] = 1.0f;
    tree[ids::gateThreshold] = -61.0f;
    tree[ids::reverbType] = 1.0f;
    tree[ids::bassHpfOn] = 1.0f;
    tree[ids::bassHpf] = 1.0f;
    tree[ids::bassHpfHz4] = 41.0f;
    ParameterPointers pointers;
    // The lookup returns null for an unknown id rather than adding an entry, which is how absent
    // parameters reach the sources as null.
    pointers.resolve ([&] (const char* id) -> std::atomic<float>* {
        const auto it = tree.find (id);
        return it == tree.end() ? nullptr : &it->second;
    }, { EditionKind::bass });
    const auto sources = snapshotSourcesFor (pointers, { EditionKind::bass });
    EXPECT_EQ (sources.kind, EditionKind::bass);
    EXPECT_EQ (sources.comp, nullptr);
    const auto s = snapshotParameters (sources, 0.0);
    EXPECT_TRUE (s.gateOn);
    EXPECT_EQ (s.gateThresholdDb, -61.0f);
    EXPECT_EQ (s.reverbType, 1);
    const auto cut = bassCutSettings (s);
    EXPECT_TRUE (cut.hpOn);
    EXPECT_EQ (cut.hpHz, 41.0); // "4 Str" picks the 4-string corner
    EXPECT_FALSE (cut.lpOn);
    EXPECT_EQ (delayParameterSourcesFor (pointers).mix, nullptr);
    // Comparing addresses proves the source refers to the live atomic in the tree and not to a
    // copy of its value.
    EXPECT_EQ (reverbParameterSourcesFor (pointers).type, &tree[ids::reverbType]);
}
