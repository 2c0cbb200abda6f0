/*
 * Checks the generated folder as a whole: that its bytes are reproducible, and that the manifest
 * agrees with the names of the responses and packages. The first test writes to disk and compares
 * with a second build in memory. The second writes just the manifest and reads it back through the
 * product's own parser.
 */
#include "resources/FactoryIrTable.h"
#include "resources/UserFolders.h"
#include "tests/support/Fixtures.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/DevicePackages.h"
#include "tools/factory/FactoryFolder.h"

#include <gtest/gtest.h>

#include <set>

using namespace vesper::factory;

TEST (FactoryFolder, WritesTheSameBytesOnEveryRunWhateverTheThreadCount)
{
    vesper::test::TemporaryFolder folder;
    juce::String error;
    ASSERT_TRUE (FactoryFolder::write (folder.get(), error, 8)) << error;

    // Eight threads wrote the folder and three build this copy, so output that depends on how work
    // is divided would differ.
    const auto again = FactoryFolder::build (3);
    juce::Array<juce::File> written;
    folder.get().findChildFiles (written, juce::File::findFiles, true);
    // Equal counts together with the lookups below also rule out stray files on disk, which the
    // loop over `again` alone would miss.
    EXPECT_EQ (static_cast<std::size_t> (written.size()), again.size());
    for (const auto& file : again)
    {
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (folder.get().getChildFile (file.relativePath).loadFileAsData (onDisk)) << file.relativePath;
        EXPECT_TRUE (onDisk == file.bytes) << file.relativePath << " differs between two runs";
    }
}

TEST (FactoryFolder, ManifestListsEveryResponseAndPackageThatIsWritten)
{
    vesper::test::TemporaryFolder folder;
    const auto manifest = FactoryFolder::manifest();
    ASSERT_TRUE (folder.get().getChildFile ("sets/VesperAmp.txt").create().ok());
    ASSERT_TRUE (folder.get().getChildFile ("sets/VesperAmp.txt").replaceWithText (manifest));

    const auto entries = meridian::irSetEntries (folder.get(), FactoryFolder::productKey);
    juce::StringArray expected;
    for (int i = 0; i < meridian::factoryIrCount; ++i)
        expected.add (meridian::factoryIrRelativePath (i));
    for (const auto& name : DevicePackages::fileNames())
        expected.add (name);
    // Compares order as well as content: responses in table order first, then the packages.
    EXPECT_EQ (entries, expected);

    // The manifest names nothing the generator does not write, and the packages sit at the
    // top, where the device scan (which keeps only a line's last component) looks.
    std::set<juce::String> written;
    for (int i = 0; i < meridian::factoryIrCount; ++i)
        written.insert (meridian::factoryIrRelativePath (i));
    for (const auto& name : DevicePackages::fileNames())
    {
        EXPECT_FALSE (name.containsChar ('/'));
        written.insert (name);
    }
    for (const auto& entry : entries)
        EXPECT_TRUE (written.count (entry) == 1) << entry;
    // Demo loops are written to the folder but must stay out of the set list.
    for (const auto& loop : DemoLoops::files())
        EXPECT_FALSE (entries.contains (loop.relativePath));
}
