#pragma once

#include <csignal>

#include <sys/resource.h>

namespace vesper::test
{
/** A full disk for this process while it lives: no regular file can grow past `bytes` (writes
    beyond fail with EFBIG instead of raising SIGXFSZ). Pipes and terminals are not limited. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousSignal = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ok = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousSignal);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    bool ok = false;

private:
    rlimit previous {};
    void (*previousSignal) (int) = SIG_DFL;
};
} // namespace vesper::test
