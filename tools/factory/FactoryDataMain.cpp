// factory_data OUTPUT_FOLDER: writes the whole Factory folder (responses, preamp packages,
// demo loops, set manifest) and prints how long it took.
#include "tools/factory/FactoryFolder.h"

#include <chrono>
#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: factory_data OUTPUT_FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    juce::String error;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! vesper::factory::FactoryFolder::write (folder, error))
    {
        std::fprintf (stderr, "factory_data: %s\n", error.toRawUTF8());
        return 1;
    }
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("factory_data: wrote %s in %.2f s\n", folder.getFullPathName().toRawUTF8(), seconds);
    return 0;
}
