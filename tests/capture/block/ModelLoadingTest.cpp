/*
 * Drives the hand-over of model load requests with a capture held in memory. nextLoadJob turns the
 * player's request number into a job, and prepareLoad runs that job with the bytes it carries or,
 * lacking them, with bytes read by name. The shared fixture counts the reads, which is how cached
 * bytes are told from fetched ones.
 */
#include "capture/block/ModelLoading.h"

#include "tests/support/BlockDevices.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quillmark::rigplayer;

namespace
{
std::vector<std::uint8_t> bytesOfText (const std::string& text) { return { text.begin(), text.end() }; }

struct LoadingSide
{
    RigPlayer player;
    RigLoadState rig;
    int reads = 0;

    LoadingSide()
    {
        player.models = { { "a.nam", nullptr } };
        player.rigLoaded = true;
        // The lambda keeps this object's address, so the object must stay in place for as long as
        // a job may call it. An unknown name yields an empty vector.
        rig.bytesByName = [this] (const juce::String& name)
        {
            ++reads;
            return name == "a.nam" ? bytesOfText (vesper::test::delayCaptureText (2, 1.0f)) : std::vector<std::uint8_t>();
        };
    }
};
} // namespace

// A request is the model number times two plus the slot, with models counted from 1. Request 1 is
// thus model 0 for slot 1, and request 4 is model 2 in a table of one. Refusal sets loadDone to
// slot + 1 and clears the request.
TEST (ModelLoading, RequestsForModelZeroOrBeyondTheTableAreRefusedAtOnce)
{
    const struct
    {
        std::uint64_t request;
        int loadDone;
    } cases[] = { { 1, 2 }, { (2u << 1) | 0u, 1 }, { (5u << 1) | 1u, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        LoadingSide side;
        side.player.loadRequest = c.request;
        EXPECT_FALSE (nextLoadJob (side.player, side.rig).has_value());
        EXPECT_EQ (side.player.loadDone.load(), c.loadDone);
        EXPECT_EQ (side.player.loadRequest.load(), 0u);
        EXPECT_FALSE (side.rig.jobOutstanding);
    }
}

TEST (ModelLoading, OneJobAtATimeAndCachedBytesSkipTheRead)
{
    LoadingSide side;
    side.rig.loadSerial = 4;
    side.player.loadRequest = (1u << 1) | 1u;
    auto job = nextLoadJob (side.player, side.rig);
    ASSERT_TRUE (job.has_value());
    EXPECT_EQ (job->slot, 1);
    EXPECT_EQ (job->model, 1u);
    EXPECT_EQ (job->name, "a.nam");
    EXPECT_EQ (job->loadSerial, 4u);
    EXPECT_TRUE (side.rig.jobOutstanding);
    EXPECT_EQ (side.player.loadRequest.load(), 3u); // stays until installed or refused
    EXPECT_FALSE (nextLoadJob (side.player, side.rig).has_value());

    auto loaded = prepareLoad (std::move (*job));
    EXPECT_TRUE (loaded.fetched);
    EXPECT_NE (loaded.prepared, nullptr);
    EXPECT_EQ (side.reads, 1);

    LoadJob cached;
    cached.name = "a.nam";
    cached.bytes = loaded.usedBytes;
    cached.source = side.rig.bytesByName;
    const auto again = prepareLoad (std::move (cached));
    EXPECT_FALSE (again.fetched);
    EXPECT_NE (again.prepared, nullptr);
    EXPECT_EQ (side.reads, 1);

    LoadJob missing;
    missing.name = "gone.nam";
    missing.source = side.rig.bytesByName;
    // A failed read still counts as fetched and leaves an empty, non-null buffer; the null
    // prepared marks the failure.
    const auto none = prepareLoad (std::move (missing));
    EXPECT_TRUE (none.fetched);
    EXPECT_TRUE (none.usedBytes != nullptr && none.usedBytes->empty());
    EXPECT_EQ (none.prepared, nullptr);
}
