/*
 * Checks that a processor's state survives saving and loading, and that unusable state leaves it
 * unchanged. The helpers form a loop: a processor is saved to a block, the block is opened as a
 * ValueTree so a test can read or alter it, and the tree is packed again and given to another
 * processor. Values are then compared through the raw parameter atomics, the state tree's
 * properties, the response store and the snaps. The thread that offers the state matters: some
 * tests restore on the test's own thread and expect the result at once, others use a second
 * thread.
 */
#include "processor/AmpProcessor.h"
#include "resources/ParameterIds.h"
#include "tests/support/DamagedFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace meridian;

namespace
{
juce::MemoryBlock save (AmpProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Opens a saved block for inspection. A block that does not parse gives an invalid tree, on which
// property reads return empty values, so a later comparison fails instead of crashing.
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// The inverse of treeOf, used to offer an edited tree to a processor. The tree must be valid,
// because the pointer from createXml is dereferenced at once.
juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    return block;
}

void restore (AmpProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Reads the value in the parameter's own units, such as decibels, not the 0 to 1 value that
// setValueNotifyingHost takes. The id must exist in the tree, since the returned pointer is not
// checked.
float raw (AmpProcessor& p, const char* id) { return p.parameterState().getRawParameterValue (id)->load(); }

/** Sets every tree parameter to a value away from its default, reproducibly. */
void setEverythingOffDefault (AmpProcessor& p)
{
    std::mt19937 rng (99);
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        // Bypass is left at its default here, and the round-trip comparison skips it as well.
        if (ranged == nullptr || ranged->getParameterID() == ids::bypass)
            continue;
        const float jitter = std::uniform_real_distribution<float> (0.0f, 0.15f) (rng);
        // Moves each value to the far side of the range: a default below 0.5 goes to 0.8–0.95, any
        // other to 0.05–0.2. The distance from the default is therefore at least 0.3, and the
        // jitter keeps continuous parameters from all sharing one value, so swapped parameters
        // would show.
        ranged->setValueNotifyingHost (ranged->getDefaultValue() < 0.5f ? 0.8f + jitter : 0.2f - jitter);
    }
}

// The bytes are noise and not a readable audio file, which is enough where only storage is tested.
// Equal seed and size give equal bytes.
juce::MemoryBlock someIrBytes (int seed, std::size_t size)
{
    juce::MemoryBlock bytes (size);
    std::mt19937 rng (static_cast<unsigned> (seed));
    for (std::size_t i = 0; i < size; ++i)
        static_cast<std::uint8_t*> (bytes.getData())[i] = static_cast<std::uint8_t> (rng());
    return bytes;
}
} // namespace

TEST (ProcessorState, EveryParameterAndEmbeddedResponseSurvivesARoundTrip)
{
    AmpProcessor first (vesperProduct());
    setEverythingOffDefault (first);
    const auto ir = someIrBytes (1, 30'000);
    const auto key = first.getIrStore().add (ir);
    first.parameterState().state.setProperty ("cab_ir_user", key, nullptr);
    first.parameterState().state.setProperty ("cab_ir_name", "my cab", nullptr);
    first.parameterState().state.setProperty ("preamp_device_dev", "Some Device", nullptr);
    const auto blob = save (first);

    const auto tree = treeOf (blob);
    EXPECT_TRUE (tree.hasType ("Workspace"));
    EXPECT_EQ (tree.getProperty ("product").toString(), "VesperAmp");
    EXPECT_EQ (tree.getProperty ("chain").toString(), "guitar");
    EXPECT_EQ (tree.getProperty ("input").toString(), "left");
    EXPECT_EQ (tree.getChildWithName ("EmbeddedIRs").getNumChildren(), 1);

    // A second processor, whose own store was never given the response, so finding the bytes there
    // later proves that they travelled inside the blob.
    AmpProcessor second (vesperProduct());
    restore (second, blob);
    // Restoring on the test's thread is finished when the call returns, so the values can be
    // compared without running a message loop.
    EXPECT_FALSE (second.isRestorePending());
    for (auto* param : first.getParameters())
    {
        auto* a = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (a == nullptr || a->getParameterID() == ids::bypass)
            continue;
        const auto id = a->getParameterID();
        EXPECT_FLOAT_EQ (second.parameterState().getRawParameterValue (id)->load(),
                         first.parameterState().getRawParameterValue (id)->load())
            << id;
        // Guards the comparison above: if the source still held its default, a restore that did
        // nothing would pass too. The default is normalised and has to be converted to real units
        // first.
        EXPECT_NE (first.parameterState().getRawParameterValue (id)->load(), a->convertFrom0to1 (a->getDefaultValue())) << id;
    }
    const auto& state = second.parameterState().state;
    EXPECT_EQ (state.getProperty ("cab_ir_user").toString(), key);
    EXPECT_EQ (state.getProperty ("cab_ir_name").toString(), "my cab");
    // Saving records the played device's name (none in an empty library) over a hand-set one.
    EXPECT_EQ (state.getProperty ("preamp_device_dev").toString(), first.parameterState().state.getProperty ("preamp_device_dev").toString());
    // The product mark belongs to the saved form only and must not stay in the live tree after a
    // restore.
    EXPECT_FALSE (state.hasProperty ("product"));
    const auto* restoredBytes = second.getIrStore().find (key);
    ASSERT_NE (restoredBytes, nullptr);
    EXPECT_EQ (*restoredBytes, ir);

    // Saved again, the product marks come back with the current values.
    EXPECT_EQ (treeOf (save (second)).getProperty ("product").toString(), "VesperAmp");
}

TEST (ProcessorState, EmbedsEachNamedResponseOnceAndSkipsMissingOnes)
{
    AmpProcessor p (vesperProduct());
    // With no response named, the child is left out altogether, not written empty.
    EXPECT_FALSE (treeOf (save (p)).getChildWithName ("EmbeddedIRs").isValid());

    const auto key = p.getIrStore().add (someIrBytes (2, 1000));
    p.parameterState().state.setProperty ("cab_ir_user", key, nullptr);
    p.getHistory().selectSnap (1); // snap 0 now holds the same key
    // Set again after the snap switch, so that the live tree and snap 0 both name the key whatever
    // the switch did to the live tree. Two references must still give one embedded copy.
    p.parameterState().state.setProperty ("cab_ir_user", key, nullptr);
    EXPECT_EQ (treeOf (save (p)).getChildWithName ("EmbeddedIRs").getNumChildren(), 1);

    p.parameterState().state.setProperty ("cab_ir_user", "0000000000000000-5", nullptr);
    const auto tree = treeOf (save (p));
    EXPECT_EQ (tree.getChildWithName ("EmbeddedIRs").getNumChildren(), 1); // only the snap's response
}

TEST (ProcessorState, RestoresSnapsAndReportsACountMismatch)
{
    AmpProcessor source (vesperProduct());
    source.parameterState().getParameter (ids::inTrim)->setValueNotifyingHost (0.75f);
    source.getHistory().selectSnap (2);
    // The trim's range is 48 dB wide around zero, so 0.75 in snap 0 is 0.75 * 48 - 24 = +12 dB and
    // 0.25 in snap 2 is -12 dB. The two values tell the snaps apart after the restore.
    source.parameterState().getParameter (ids::inTrim)->setValueNotifyingHost (0.25f);
    auto tree = treeOf (save (source));
    auto snaps = tree.getChildWithName ("Snaps");
    for (int i = 4; i < 6; ++i)
    {
        juce::ValueTree extra ("Snap");
        extra.setProperty ("i", i, nullptr);
        snaps.appendChild (extra, nullptr);
    }
    tree.setProperty ("count", 6, nullptr);

    AmpProcessor target (vesperProduct());
    std::pair<int, int> mismatch { 0, 0 };
    target.getHistory().onCountMismatch = [&mismatch] (int stored, int count) { mismatch = { stored, count }; };
    restore (target, blobOf (tree));
    // The callback gets the stored count first and the processor's own count second. The surplus
    // snaps do not stop the restore: the active index and the values of snaps 2 and 0 still
    // arrive.
    EXPECT_EQ (mismatch, (std::pair<int, int> { 6, 4 }));
    EXPECT_EQ (target.getHistory().active, 2);
    EXPECT_NEAR (raw (target, ids::inTrim), -12.0f, 0.05f);
    target.getHistory().selectSnap (0);
    EXPECT_NEAR (raw (target, ids::inTrim), 12.0f, 0.05f);
}

TEST (ProcessorState, OlderStatesAreMigrated)
{
    AmpProcessor source (vesperProduct());
    auto state = source.parameterState().copyState();
    state.removeProperty ("cab_opening", nullptr);
    state.setProperty ("vesper_input_zero", 6, nullptr);
    auto setParam = [&state] (const char* id, float value)
    {
        // A ValueTree is a handle to a shared node, so setting the property on the loop's copy
        // changes the child inside state.
        for (auto child : state)
            if (child.getProperty ("id").toString() == id)
                child.setProperty ("value", value, nullptr);
    };
    setParam (ids::inTrim, 20.0f);
    setParam (ids::gateThreshold, -75.0f);
    setParam (ids::cabIr, 21.0f); // opened with "DARK MATTER"

    AmpProcessor target (vesperProduct());
    restore (target, blobOf (state)); // a bare "state" tree, as older saves wrote
    // The old zero offset is subtracted from both levels: 20 - 6 = 14 for the trim, while -75 - 6
    // = -81 for the gate stops at -80.
    EXPECT_FLOAT_EQ (raw (target, ids::inTrim), 14.0f);
    EXPECT_FLOAT_EQ (raw (target, ids::gateThreshold), -80.0f);
    // With no cab_opening stored, the old opening choice 21 is moved to the present one, 29.
    EXPECT_FLOAT_EQ (raw (target, ids::cabIr), 29.0f);
    EXPECT_FALSE (target.parameterState().state.hasProperty ("vesper_input_zero"));
    EXPECT_EQ (static_cast<int> (target.parameterState().state.getProperty ("cab_opening")), 29);
    for (const auto& snap : target.getHistory().snaps)
        EXPECT_FALSE (snap.valid);

    // The edited tree still has no cab_opening, because the migration worked on the target's own
    // copy. An offset of -30 would give 20 + 30 = 50, which is held at 24, and a cabinet choice of
    // 5 was not the old opening one and stays.
    state.setProperty ("vesper_input_zero", -30, nullptr);
    setParam (ids::cabIr, 5.0f);
    restore (target, blobOf (state));
    EXPECT_FLOAT_EQ (raw (target, ids::inTrim), 24.0f);
    EXPECT_FLOAT_EQ (raw (target, ids::cabIr), 5.0f);
}

TEST (ProcessorState, RefusesOtherInstrumentsShapesAndBrokenBytes)
{
    AmpProcessor p (vesperProduct());
    p.parameterState().getParameter (ids::inTrim)->setValueNotifyingHost (0.6f);
    const auto good = save (p);
    const float before = raw (p, ids::inTrim);

    auto bassTree = treeOf (good);
    bassTree.setProperty ("chain", "bass", nullptr);
    auto otherShape = juce::ValueTree ("Workspace");
    otherShape.appendChild (juce::ValueTree ("Live"), nullptr);

    std::vector<juce::MemoryBlock> bad { blobOf (bassTree), blobOf (otherShape), blobOf (juce::ValueTree ("Other")) };
    bad.emplace_back();                                        // empty
    bad.emplace_back (good.getData(), 8);                      // header only
    bad.emplace_back (good.getData(), good.getSize() / 2);     // truncated
    // Malformed UTF-8 inside a quoted value once made the XML reader run past the text.
    juce::MemoryOutputStream decoded;
    juce::Base64::convertFromBase64 (decoded, "VkMyIeoLAAA8P3htbCB2ZXJzaW9uPSIxLjAiIGVuY29kaW5nPSJVVEYtOCI/PiC8c3RhdGU+PFBBUkFN"
                                              "IGlkPSJjYWJfaHBmX2h6IiB2YWx1ZT0iODAuVkMyITDqCw==");
    bad.push_back (decoded.getMemoryBlock());
    // A processing instruction followed by text inside an element once hung the XML reader.
    {
        const juce::String text ("<?xml version=\"1.0\"?><state><?x?>t</state>");
        juce::MemoryOutputStream hanging;
        hanging.writeInt (0x21324356);
        // The length counts the text and its terminating zero, and the write below puts out that
        // same number of bytes. The header is thus consistent and the reader really gets to the
        // text.
        hanging.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
        hanging.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        bad.push_back (hanging.getMemoryBlock());
    }
    // 30000 nested elements once overflowed the XML reader's stack.
    {
        const auto text = "<?xml version=\"1.0\"?>" + vesper::test::DamagedFiles::nestedXml (30000, "state");
        juce::MemoryOutputStream deep;
        deep.writeInt (0x21324356);
        deep.writeInt (static_cast<int> (text.size()) + 1);
        deep.write (text.c_str(), text.size() + 1);
        bad.push_back (deep.getMemoryBlock());
    }
    std::mt19937 rng (5);
    for (int i = 0; i < 50; ++i)
        bad.push_back (someIrBytes (static_cast<int> (rng()), 1 + rng() % 400));

    AmpProcessor fresh (vesperProduct());
    const float freshValue = raw (fresh, ids::inTrim);
    // One processor takes all the blocks in turn, so whatever a refused block left behind would
    // show in the value checked after the loop.
    for (const auto& block : bad)
    {
        restore (fresh, block);
        EXPECT_FALSE (fresh.isRestorePending());
    }
    EXPECT_FLOAT_EQ (raw (fresh, ids::inTrim), freshValue);
    // The good state must carry another trim than a fresh processor, or the later check that it
    // was accepted would prove nothing.
    EXPECT_NE (before, freshValue);

    // A stored length larger than the block is cut to the block: the text is still whole.
    auto lying = good;
    // Bytes 4 to 7 hold the length, lowest byte first, so 0xff in byte 5 alone claims at least
    // 65,280 bytes.
    static_cast<std::uint8_t*> (lying.getData())[5] = 0xff;
    restore (fresh, lying);
    EXPECT_FLOAT_EQ (raw (fresh, ids::inTrim), before);

    Product bass = vesperProduct();
    bass.kind = EditionKind::bass;
    AmpProcessor bassProcessor (bass);
    restore (bassProcessor, good); // no "bass" chain: refused
    EXPECT_FLOAT_EQ (raw (bassProcessor, ids::inTrim), freshValue);
}

TEST (ProcessorState, AStateOfferedOffTheMessageThreadIsHandedBackUntilRestored)
{
    AmpProcessor source (vesperProduct());
    source.parameterState().getParameter (ids::outTrim)->setValueNotifyingHost (0.9f);
    const auto blob = save (source);

    AmpProcessor target (vesperProduct());
    juce::MemoryBlock handedBack;
    std::thread host ([&]
    {
        // Both calls run on the host's thread and no messages are dispatched in between, so the
        // restore cannot have happened yet. The save must return the offered bytes unchanged, or a
        // host that saves early would lose its session.
        restore (target, blob);
        target.getStateInformation (handedBack);
    });
    host.join();
    EXPECT_TRUE (target.isRestorePending());
    EXPECT_EQ (handedBack, blob);
}

TEST (ProcessorState, InputChoiceIsRestoredByItsKey)
{
    AmpProcessor p (vesperProduct());
    auto tree = treeOf (save (p));
    tree.setProperty ("input", "both", nullptr);
    restore (p, blobOf (tree));
    EXPECT_EQ (p.getInputChannel(), 2);
    tree.setProperty ("input", "Both", nullptr);
    restore (p, blobOf (tree));
    EXPECT_EQ (p.getInputChannel(), 2);
}

TEST (ProcessorState, ARestoreThatCannotBePostedIsNotLeftPending)
{
    // Stopping the dispatch loop cannot be undone for later tests, so it happens in a child
    // process. The threadsafe style runs the test program afresh for that child instead of
    // continuing from a fork.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when nothing is pending, 1 otherwise. _Exit ends
    // it at once, without destructors or exit handlers running after the message loop has been
    // stopped.
    EXPECT_EXIT (
        {
            AmpProcessor source (vesperProduct());
            const auto blob = save (source);
            AmpProcessor target (vesperProduct());
            juce::MessageManager::getInstance()->stopDispatchLoop(); // from now on nothing can be posted
            std::thread host ([&] { restore (target, blob); });
            host.join();
            std::_Exit (target.isRestorePending() ? 1 : 0);
        },
        testing::ExitedWithCode (0), "");
}
