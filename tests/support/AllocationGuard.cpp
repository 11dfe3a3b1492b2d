#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

// Replaces the global allocation functions for every test program that links this library.
// Only the current thread's allocations are counted, and only while a guard is active.
namespace
{
thread_local std::size_t allocationCount = 0;
thread_local bool countingActive = false;

void* allocate(std::size_t size)
{
    if (countingActive)
        ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (countingActive)
        ++allocationCount;
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace Korvel::Test
{
AllocationGuard::AllocationGuard() : startCount(allocationCount), wasActive(countingActive)
{
    countingActive = true;
}

AllocationGuard::~AllocationGuard()
{
    countingActive = wasActive;
}

std::size_t AllocationGuard::count() const
{
    return allocationCount - startCount;
}
} // namespace Korvel::Test
