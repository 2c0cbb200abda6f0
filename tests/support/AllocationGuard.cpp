/*
 * Replaces the global operator new and delete with versions that count per thread while at least
 * one check is open there. The forms of new go through two allocating helpers and the forms of
 * delete through one releasing helper. The totals are never reset: a check notes them when it
 * opens and reports the difference. Direct calls to malloc or free bypass the counters.
 */
#include "tests/support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
// A depth and not a flag, so that closing an inner check leaves the outer one counting.
thread_local int checkDepth = 0;
thread_local std::int64_t checkedAllocations = 0;
thread_local std::int64_t checkedFrees = 0;

void noteAllocation() noexcept
{
    if (checkDepth > 0)
        ++checkedAllocations;
}

void noteFree (void* p) noexcept
{
    if (p != nullptr && checkDepth > 0)
        ++checkedFrees;
}

void* allocate (std::size_t size)
{
    // Counted before the attempt, so an allocation that then fails is included.
    noteAllocation();
    // malloc may return null for size 0, which would look like exhausted memory here, while
    // operator new has to return a real pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at 16
    // become (20 + 15) / 16 * 16 = 32.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}

// One function serves both kinds of block, since free takes memory from malloc and aligned_alloc
// alike.
void release (void* p) noexcept
{
    noteFree (p);
    std::free (p);
}
} // namespace

namespace vesper::test
{
// With an outer check opened at a total of 5 and an inner one at 7, a total of 9 reads as 4 and 2.
ScopedAllocationCheck::ScopedAllocationCheck() noexcept
    : allocationsAtStart (checkedAllocations), freesAtStart (checkedFrees)
{
    ++checkDepth;
}

// Has to run on the thread that opened the check, because the depth belongs to that thread.
ScopedAllocationCheck::~ScopedAllocationCheck() { --checkDepth; }

std::int64_t ScopedAllocationCheck::allocations() const noexcept { return checkedAllocations - allocationsAtStart; }
std::int64_t ScopedAllocationCheck::frees() const noexcept { return checkedFrees - freesAtStart; }

std::int64_t threadAllocationsWhileChecked() noexcept { return checkedAllocations; }
std::int64_t threadFreesWhileChecked() noexcept { return checkedFrees; }
} // namespace vesper::test

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms report failure as null, so the bad_alloc from the helper must end here;
    // leaving a noexcept function would terminate the program.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
