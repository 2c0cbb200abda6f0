/*
 * Builds binary states by hand and through the framework, passes them to StateBlob::read and looks
 * at the tree that comes back. Nesting at the bound must still be read, while deeper, truncated
 * and null input must give an invalid tree.
 */
#include "processor/StateBlob.h"
#include "resources/NestingDepth.h"
#include "tests/support/DamagedFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace
{
/** The framework's binary state form around `text`, with its closing zero byte. */
juce::MemoryBlock blobAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length counts the closing zero, so it has to match the size + 1 bytes written next: a
    // five-character text stores 6 and makes a block of 4 + 4 + 6 = 14 bytes.
    out.writeInt (static_cast<int> (text.size()) + 1);
    out.write (text.c_str(), text.size() + 1);
    return out.getMemoryBlock();
}

juce::ValueTree read (const juce::MemoryBlock& block) { return meridian::StateBlob::read (block.getData(), static_cast<int> (block.getSize())); }
} // namespace

// A state nested past the bound never reaches the framework's recursive reader.
TEST (StateBlob, ReadsTheFrameworksFormUpToTheDepthBound)
{
    using vesper::test::DamagedFiles;
    constexpr int bound = meridian::NestingDepth::maxDepth;
    const auto within = read (blobAround ("<?xml version=\"1.0\"?>" + DamagedFiles::nestedXml (bound, "state")));
    EXPECT_TRUE (within.hasType ("state"));
    EXPECT_FALSE (read (blobAround (DamagedFiles::nestedXml (bound + 1, "state"))).isValid());
    EXPECT_FALSE (read (blobAround (DamagedFiles::nestedXml (30000, "state"))).isValid());

    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Workspace"), framework);
    EXPECT_TRUE (read (framework).hasType ("Workspace"));
    // Four bytes end before the length field that blobAround writes.
    EXPECT_FALSE (read (juce::MemoryBlock ("VC2!", 4)).isValid());
    EXPECT_FALSE (meridian::StateBlob::read (nullptr, 0).isValid());
}
