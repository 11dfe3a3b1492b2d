#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

// Replaces the global allocation functions for every test program that links this library, and, outside
// the sanitizers (which bring their own), the C library's malloc family too: a block that calls malloc,
// calloc or realloc directly allocates just as much as one that calls new. Only the current thread's
// allocations are counted, and only while a guard is active.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELTO_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTO_COUNT_MALLOC 0
#endif
#endif
#if !defined(VELTO_COUNT_MALLOC) && defined(__GLIBC__)
#define VELTO_COUNT_MALLOC 1
#endif
#if !defined(VELTO_COUNT_MALLOC)
#define VELTO_COUNT_MALLOC 0
#endif

namespace
{
// Plain zero-initialised thread-locals of the program itself: reading them never allocates, so the
// malloc below may use them.
thread_local std::size_t allocationCount = 0;
thread_local bool countingActive = false;

inline void count()
{
    if (countingActive) ++allocationCount;
}
} // namespace

#if VELTO_COUNT_MALLOC
// glibc's own entry points, which its malloc, calloc and realloc are.
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size)
{
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size)
{
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size)
{
    count();
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22; // EINVAL
    count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace
{
void* allocate(std::size_t size)
{
    // With the malloc family counted, malloc counts this one.
    if (!VELTO_COUNT_MALLOC) count();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (!VELTO_COUNT_MALLOC) count();
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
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

bool AllocationGuard::countsTheMallocFamily()
{
    return VELTO_COUNT_MALLOC != 0;
}
} // namespace Korvel::Test
