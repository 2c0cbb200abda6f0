// Arbitrary bytes as a Factory folder's set manifest: the response library's rescan resolves
// its lines and must list only files inside the folder "IRs".
#include "cabinets/UserIrLibrary.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Builds a small factory folder and a user folder once per process, then writes each input as the
// manifest of the set "Fuzz" and rescans. Only the manifest changes from one input to the next. A
// factory entry outside "IRs" aborts, and so does a factory count above the number of files.
struct FactoryTree
{
    FactoryTree()
    {
        char name[] = "/tmp/vesper-fuzz-factory-XXXXXX";
        if (const char* made = ::mkdtemp (name))
            root = juce::File (made);
        const char tiny[] = "RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\xbb\x00\x00\x00\x77\x01\x00"
                            "\x02\x00\x10\x00" "data\x08\x00\x00\x00\x00\x10\x00\x20\x00\x30\x00\x40";
        // "outside.wav" is a real file beside "IRs", so a manifest line that leads out of the
        // folder has something to find.
        for (const char* path : { "Factory/IRs/a.wav", "Factory/IRs/Group/b.wav", "Factory/outside.wav", "user/c.wav" })
        {
            const auto file = root.getChildFile (path);
            (void) file.getParentDirectory().createDirectory();
            (void) file.replaceWithData (tiny, sizeof (tiny) - 1);
        }
        (void) root.getChildFile ("Factory/sets").createDirectory();
    }
    juce::File root;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const FactoryTree tree;
    const auto factory = tree.root.getChildFile ("Factory");
    (void) factory.getChildFile ("sets/Fuzz.txt").replaceWithData (data, size);

    meridian::UserIrLibrary library;
    library.rescan (factory, "Fuzz", tree.root.getChildFile ("user"));
    const auto irs = factory.getChildFile ("IRs");
    if (library.factoryCount() > library.files().size())
        std::abort();
    for (int i = 0; i < library.files().size(); ++i)
    {
        // Relies on the factory files standing first in the list: with a count of 2, only indices
        // 0 and 1 must lie in "IRs".
        if (i < library.factoryCount() && ! library.files()[i].isAChildOf (irs))
            std::abort();
        (void) library.group (i);
        (void) library.contentKey (i);
    }
    return 0;
}
