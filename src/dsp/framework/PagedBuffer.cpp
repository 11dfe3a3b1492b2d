#include "dsp/framework/PagedBuffer.h"

#include <cstdint>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define VELTO_HAS_MMAP 1
#endif

namespace Korvel::DSP
{
namespace
{
// Writes every page from this thread without changing a sample: an atomic or of zero cannot lose a sample
// the audio thread stores meanwhile. Under a hypervisor's shadow paging (or where nothing populated the
// pages) a page's first write from user space costs microseconds, which would otherwise fall on the
// audio thread, a page per 1024 samples, until the store has gone round once.
void touchPages(void* data, std::size_t bytes)
{
    constexpr std::size_t kStride = 4096;
    auto* bytesAt = static_cast<unsigned char*>(data);
    for (std::size_t at = 0; at < bytes; at += kStride)
        __atomic_fetch_or(reinterpret_cast<std::uint32_t*>(bytesAt + at), 0u, __ATOMIC_RELAXED);
}

#if VELTO_HAS_MMAP
void* reservePages(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void releasePages(void* data, std::size_t bytes)
{
    if (data != nullptr) munmap(data, bytes);
}

void populate(void* data, std::size_t bytes)
{
    // Backs the whole run in one call where the kernel can; the touch below does it page by page where not.
#if defined(MADV_POPULATE_WRITE)
    madvise(data, bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
#endif
} // namespace

template <typename T>
void* PagedBuffer<T>::reserve(std::size_t bytes)
{
#if VELTO_HAS_MMAP
    return reservePages(bytes);
#else
    return std::calloc(bytes, 1);
#endif
}

template <typename T>
void PagedBuffer<T>::release(void* data, std::size_t bytes)
{
#if VELTO_HAS_MMAP
    releasePages(data, bytes);
#else
    (void)bytes;
    std::free(data);
#endif
}

template <typename T>
bool PagedBuffer<T>::commitPages(void* data, std::size_t bytes)
{
#if VELTO_HAS_MMAP
    populate(data, bytes);
#endif
    // A large calloc is fresh pages too.
    touchPages(data, bytes);
    return true;
}

template class PagedBuffer<float>;
} // namespace Korvel::DSP
