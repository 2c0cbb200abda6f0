#pragma once

#include <juce_core/juce_core.h>

#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesper::test
{
/** Makes an existing folder refuse new files while it lives: its write bits go, and where
    that does not stop the user (root), the file system's immutable flag is set as well.
    `ok` is false when the folder still takes a file; the folder is restored afterwards. */
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folderIn) : folder (folderIn), folderPath (folderIn.getFullPathName().toStdString())
    {
        ::chmod (path(), 0555);
        if (takesFiles())
            setImmutable (true);
        ok = ! takesFiles();
    }

    ~ReadOnlyFolder()
    {
        if (immutable)
            setImmutable (false);
        ::chmod (path(), 0755);
    }

    ReadOnlyFolder (const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

    bool ok = false;

private:
    const char* path() const { return folderPath.c_str(); }

    bool takesFiles() const
    {
        const auto probe = folderPath + "/.probe";
        const int fd = ::open (probe.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        ::close (fd);
        ::unlink (probe.c_str());
        return true;
    }

    void setImmutable (bool on)
    {
        const int fd = ::open (path(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0)
                immutable = on;
        }
        ::close (fd);
    }

    juce::File folder;
    std::string folderPath;
    bool immutable = false;
};
} // namespace vesper::test

/** Skips the calling test, saying why, when `folder` could not be made read-only. */
#define VESPER_REQUIRE_READ_ONLY(folder)                                                   \
    if (! (folder).ok)                                                                     \
    GTEST_SKIP() << "this file system lets the user write into any folder (no read-only folder can be made)"
