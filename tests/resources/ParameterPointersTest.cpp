/*
 * Checks which parameter pointers are filled in for each edition, and how a stage's on state
 * follows from two of them. EveryId answers every id it is asked for, so a pointer that stays null
 * was left out by resolve and not by a gap in the tree. The second test sets the pointers by hand
 * and needs no tree.
 */
#include "resources/ParameterIds.h"
#include "resources/ParameterPointers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace meridian;

namespace
{
/** A parameter tree that holds every id it is asked for, each at 1. */
struct EveryId
{
    // A std::map keeps its nodes in place when more ids are added, so addresses handed out earlier
    // stay valid. The resolved pointers point into this map, so the EveryId object has to outlive
    // them.
    std::map<std::string, std::atomic<float>> values;

    ParameterPointers resolve (const EditionFeatures& edition)
    {
        ParameterPointers pointers;
        // try_emplace builds the atomic inside the map, as an atomic can be neither copied nor
        // moved. Asking for the same id again returns the same address.
        pointers.resolve ([this] (const char* id) -> std::atomic<float>* { return &values.try_emplace (id, 1.0f).first->second; },
                          edition);
        return pointers;
    }
};
} // namespace

TEST (ParameterPointers, ResolvesOnlyTheStagesTheEditionHas)
{
    struct Case
    {
        const char* name;
        EditionFeatures edition;
        bool comp, octave, drive, phaser, bass, tunerSwitch;
    };
    // The editions are filled in by position, the kind first and then the tuner, so a change in
    // the order of the EditionFeatures members changes what these rows mean. The default edition
    // is a guitar with a tuner.
    const Case cases[] {
        { "plain guitar", {}, false, false, false, false, false, true },
        { "guitar with every stage", { EditionKind::guitar, true, true, true, true, true }, true, true, true, true, false, true },
        { "guitar without tuner", { EditionKind::guitar, false }, false, false, false, false, false, false },
        { "bass", { EditionKind::bass, true, false, false, true, true }, true, true, false, false, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EveryId tree;
        const auto p = tree.resolve (c.edition);
        EXPECT_EQ (p.comp != nullptr && p.compThreshold != nullptr, c.comp);
        EXPECT_EQ (p.octave != nullptr, c.octave);
        EXPECT_EQ (p.driveGain != nullptr, c.drive);
        EXPECT_EQ (p.phaserMix != nullptr, c.phaser);
        // For the other editions this proves only that at least one of the three is null.
        EXPECT_EQ (p.cabMix != nullptr && p.filter != nullptr && p.bassLpfHzSlap != nullptr, c.bass);
        EXPECT_EQ (p.stageSwitches[stageTuner] != nullptr, c.tunerSwitch);

        // Shared by every edition, each under its own id.
        EXPECT_EQ (p.reverbMix, &tree.values.at (ids::reverbMix));
        EXPECT_EQ (p.delayMix, &tree.values.at (ids::delayMix));
        // Comparing addresses catches two ids that were swapped, which a test for null would miss.
        // The at call throws if resolve never asked for the id.
        EXPECT_EQ (p.eqBandDb[2], &tree.values.at (ids::preampEqBandDb[2]));
        EXPECT_EQ (p.preampKnobs[5], &tree.values.at (ids::preampKnobs[5]));
        EXPECT_EQ (p.stagePresence[stageReverb], &tree.values.at (ids::reverbPresent));
    }
}

TEST (ParameterPointers, AStageIsOnWhenItsSwitchAndPresenceAreOnOrAbsent)
{
    std::atomic<float> on { 1.0f }, off { 0.0f };
    ParameterPointers p;
    EXPECT_TRUE (p.stageOn (stageDelay)); // neither id in the layout
    p.stageSwitches[stageDelay] = &on;
    EXPECT_TRUE (p.stageOn (stageDelay));
    p.stagePresence[stageDelay] = &off;
    EXPECT_FALSE (p.stageOn (stageDelay));
    // With the presence absent again, the switch alone decides, so the last check cannot pass
    // because of the presence.
    p.stagePresence[stageDelay] = nullptr;
    p.stageSwitches[stageDelay] = &off;
    EXPECT_FALSE (p.stageOn (stageDelay));
}
