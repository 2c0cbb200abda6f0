#pragma once

#include <cstdint>

namespace vesper::test
{
/** Counts heap allocations and frees made by the calling thread while it is alive.
    The counting operator new/delete of the test binary feed it; scopes nest. */
class ScopedAllocationCheck
{
public:
    ScopedAllocationCheck() noexcept;
    ~ScopedAllocationCheck();

    ScopedAllocationCheck (const ScopedAllocationCheck&) = delete;
    ScopedAllocationCheck& operator= (const ScopedAllocationCheck&) = delete;

    [[nodiscard]] std::int64_t allocations() const noexcept;
    [[nodiscard]] std::int64_t frees() const noexcept;
    [[nodiscard]] bool clean() const noexcept { return allocations() == 0 && frees() == 0; }

private:
    std::int64_t allocationsAtStart;
    std::int64_t freesAtStart;
};

/** Totals of the calling thread while any check was open on it. */
std::int64_t threadAllocationsWhileChecked() noexcept;
std::int64_t threadFreesWhileChecked() noexcept;
} // namespace vesper::test

/** Fails the test when `statement` allocates or frees on this thread. */
#define EXPECT_NO_ALLOCATION(statement)                                                   \
    do                                                                                    \
    {                                                                                     \
        ::vesper::test::ScopedAllocationCheck vesperAllocationCheck_;                     \
        statement;                                                                        \
        EXPECT_EQ (vesperAllocationCheck_.allocations(), 0) << "allocated: " #statement;  \
        EXPECT_EQ (vesperAllocationCheck_.frees(), 0) << "freed: " #statement;            \
    } while (false)
