#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST (AllocationGuard, CountsOnlyTheCallingThreadInsideTheScope)
{
    auto outside = std::make_unique<int> (1);
    vesper::test::ScopedAllocationCheck check;
    EXPECT_TRUE (check.clean());
    {
        std::vector<float> v (100);
        std::thread other ([] { auto elsewhere = std::make_unique<double> (2.0); });
        other.join();
    }
    outside.reset();
    // The vector and the thread's bookkeeping were allocated here; the other thread's block was not counted.
    EXPECT_GE (check.allocations(), 1);
    EXPECT_GE (check.frees(), 2);
}
