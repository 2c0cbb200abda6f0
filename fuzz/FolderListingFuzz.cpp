// Names files of a scratch folder after arbitrary bytes (one name a line), then lists the folder
// and works with each name listed as the response and preset lists do.
#include "resources/FolderListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Splits the input into at most eight names, creates an empty file for each in a folder made once
// per process, and aborts when a listed entry has another parent. The files are unlinked before
// returning, so that the next input starts without them.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File folder = []
    {
        char name[] = "/tmp/folder-listing-fuzz-XXXXXX";
        return juce::File (::mkdtemp (name));
    }();

    std::vector<std::string> names;
    std::string name;
    for (std::size_t i = 0; i <= size && names.size() < 8; ++i)
    {
        // The step at i == size stands for a final newline, so the bytes a, newline, b still give
        // both names.
        const char c = i < size ? static_cast<char> (data[i]) : '\n';
        if (c != '\n')
        {
            // A dropped byte does not end the name: "a/b" becomes "ab", which stays inside the
            // folder.
            if (c != '/' && c != '\0' && name.size() < 200)
                name += c;
            continue;
        }
        if (! name.empty() && name != "." && name != "..")
            names.push_back (name);
        name.clear();
    }
    const auto root = folder.getFullPathName().toStdString() + "/";
    for (const auto& n : names)
        if (const int fd = ::open ((root + n).c_str(), O_CREAT | O_WRONLY, 0644); fd >= 0)
            ::close (fd);

    const auto listed = meridian::FolderListing::children (folder, juce::File::findFilesAndDirectories, "*.wav;*");
    for (const auto& file : listed)
    {
        if (file.getParentDirectory() != folder)
            std::abort();
        (void) file.getFileNameWithoutExtension().compareNatural (file.getFileName(), false);
        (void) file.hasFileExtension ("wav;aif");
    }
    for (const auto& n : names)
        ::unlink ((root + n).c_str());
    return 0;
}
