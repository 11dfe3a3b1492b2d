#include "dsp/framework/PagedBuffer.h"

#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define VELTO_HAS_MMAP 1
#endif

namespace Korvel::DSP
{
namespace
{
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

bool populate(void* data, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    if (madvise(data, bytes, MADV_POPULATE_WRITE) == 0) return true;
#endif
    // Without it (older kernels, other systems) the first write of each page backs it.
    (void)data;
    (void)bytes;
    return false;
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
    return populate(data, bytes);
#else
    (void)data;
    (void)bytes;
    return true; // calloc's memory is the process's already
#endif
}

template class PagedBuffer<float>;
} // namespace Korvel::DSP
