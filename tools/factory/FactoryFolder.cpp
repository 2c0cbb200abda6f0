/*
 * Assembles the whole folder in memory and only then puts it on disk: build gathers the responses,
 * packages and loops and appends the manifest, and write stores that list file by file. A
 * generation that throws therefore leaves the disk untouched, while a failed write leaves the
 * files before it in place. Callers of build get the exceptions; write turns those derived from
 * std::exception into its message.
 */
#include "tools/factory/FactoryFolder.h"

#include "resources/FactoryIrTable.h"
#include "tools/factory/DemoLoops.h"
#include "tools/factory/DevicePackages.h"
#include "tools/factory/FactoryResponses.h"

#include <exception>

namespace vesper::factory
{
juce::String FactoryFolder::manifest()
{
    juce::String text ("# Vesper Amp factory set: cabinet responses, then preamp packages.\n");
    for (int i = 0; i < meridian::factoryIrCount; ++i)
        text << juce::String (meridian::factoryIrRelativePath (i)) << "\n";
    for (const auto& name : DevicePackages::fileNames())
        text << name << "\n";
    return text;
}

FactoryFiles FactoryFolder::build (unsigned threadCount)
{
    auto out = FactoryResponses::files (threadCount == 0 ? FactoryResponses::defaultThreads() : threadCount);
    for (auto& file : DevicePackages::files (DemoLoops::referencePhrase()))
        out.push_back (std::move (file));
    for (auto& file : DemoLoops::files())
        out.push_back (std::move (file));
    const auto text = manifest();
    // The size counts UTF-8 bytes without the terminating zero, so the stored text ends at its
    // last newline.
    out.push_back ({ juce::String ("sets/") + juce::File::createLegalFileName (productKey) + ".txt",
                     juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) });
    return out;
}

bool FactoryFolder::write (const juce::File& folder, juce::String& error, unsigned threadCount)
{
    try
    {
        for (const auto& file : build (threadCount))
        {
            const auto target = folder.getChildFile (file.relativePath);
            // createDirectory also succeeds when the folder exists, so files can share a folder
            // and a run can be repeated.
            if (! target.getParentDirectory().createDirectory() || ! target.replaceWithData (file.bytes.getData(), file.bytes.getSize()))
            {
                error = "cannot write " + target.getFullPathName();
                return false;
            }
        }
        return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
}
} // namespace vesper::factory
