#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <future>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesper::test
{
/** Named pipes (mkfifo), for readers that must refuse one without opening it.
    `finishesUnblocked` runs a reader on a thread of its own: a reader that opened the pipe and
    waits for a writer is let go, after a hang guard of minutes, by a writer that closes at once
    (end of file), so a regression fails the test instead of hanging the run. */
struct NamedPipe
{
    static bool make (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0600) == 0; }

    /** Runs `read`; false when it had to be let go from the pipe at `at`. */
    template <typename Read>
    static bool finishesUnblocked (const juce::File& at, Read&& read)
    {
        auto done = std::async (std::launch::async, std::forward<Read> (read));
        if (done.wait_for (std::chrono::minutes (2)) == std::future_status::ready)
            return true;
        while (done.wait_for (std::chrono::milliseconds (100)) != std::future_status::ready)
            letGo (at);
        return false;
    }

    /** Opens and closes a writer on whatever pipe lies at `at` (or was moved there). */
    static void letGo (const juce::File& at)
    {
        const int fd = ::open (at.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    }

    static bool isPipe (const juce::File& at)
    {
        struct stat info {};
        return ::lstat (at.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }
};
} // namespace vesper::test
