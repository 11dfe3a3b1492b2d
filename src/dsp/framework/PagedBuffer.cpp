#include "dsp/framework/PagedBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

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
constexpr std::size_t kPage = 4096;
// A huge page (x86-64, and arm64 with 4 KB pages) is backed whole at its first write: one fault instead of
// 512, each of which costs microseconds under a hypervisor's shadow paging (a five-second stereo store of
// 1.9 MB took about 2.5 ms to back page by page, and an LV2 instance backs one twice).
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t wholePages(std::size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// `bytes` (whole pages) from a huge page's boundary on, asked to be backed by huge pages where the system
// does so on request (Linux's transparent huge pages); elsewhere plain pages, as any mapping.
void* mapOnHugeBoundary(std::size_t bytes)
{
    void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t start = address(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = start + bytes + kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    if (end > aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    void* p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

// Zeroes the pages of [data, data + bytes) (whole pages) that are backed; the others read as zeros and
// stay unbacked, so a run nobody wrote costs no memory when it is handed out again.
void zeroBackedPages(void* data, std::size_t bytes)
{
#if defined(__APPLE__)
    using Flag = char;
#else
    using Flag = unsigned char;
#endif
    const std::size_t pages = bytes / kPage;
    std::vector<Flag> backed(pages);
    auto* at = static_cast<unsigned char*>(data);
    if (mincore(data, bytes, backed.data()) != 0)
    {
        std::memset(at, 0, bytes);
        return;
    }
    for (std::size_t i = 0; i < pages;)
    {
        if ((backed[i] & 1) == 0)
        {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < pages && (backed[j] & 1) != 0)
            ++j;
        std::memset(at + i * kPage, 0, (j - i) * kPage);
        i = j;
    }
}

// Runs of at most a huge page of one group share huge-page-sized mappings, first fit: the two channels'
// stores of a line (under a megabyte each at 48 kHz) lie in one huge page, backed by one fault, where a
// mapping of its own each would take two huge pages for the same samples. A mapping is returned once all
// its runs are. Any thread (the message thread's inits, destruction anywhere).
class SharedHugePages
{
public:
    static SharedHugePages& instance()
    {
        static SharedHugePages pages;
        return pages;
    }

    // `bytes`: whole pages, at most a huge page. Zeros.
    void* take(std::size_t bytes, const void* group)
    {
        void* p = nullptr;
        {
            const std::lock_guard<std::mutex> held(lock);
            for (auto& mapping : mappings)
                if (mapping.group == group && (p = mapping.take(bytes)) != nullptr) break;
            if (p == nullptr)
            {
                void* base = mapOnHugeBoundary(kHugePage);
                if (base == nullptr) return nullptr;
                mappings.push_back(Mapping{base, group});
                p = mappings.back().take(bytes);
            }
        }
        // A run handed out before keeps what was written there until now.
        zeroBackedPages(p, bytes);
        return p;
    }

    // False where the run is none of these mappings'.
    bool give(void* data, std::size_t bytes)
    {
        const std::lock_guard<std::mutex> held(lock);
        for (auto m = mappings.begin(); m != mappings.end(); ++m)
        {
            if (!m->holds(data)) continue;
            if (m->give(data, bytes))
            {
                munmap(m->base, kHugePage);
                mappings.erase(m);
            }
            return true;
        }
        return false;
    }

private:
    struct Mapping
    {
        void* base;
        const void* group;
        // Free runs as (offset, length), by offset, neighbours joined.
        std::vector<std::pair<std::size_t, std::size_t>> free{{0, kHugePage}};

        bool holds(const void* p) const
        {
            return address(p) >= address(base) && address(p) < address(base) + kHugePage;
        }

        void* take(std::size_t bytes)
        {
            for (auto run = free.begin(); run != free.end(); ++run)
            {
                if (run->second < bytes) continue;
                void* p = static_cast<unsigned char*>(base) + run->first;
                run->first += bytes;
                run->second -= bytes;
                if (run->second == 0) free.erase(run);
                return p;
            }
            return nullptr;
        }

        // True when the whole mapping is free again.
        bool give(const void* p, std::size_t bytes)
        {
            const std::size_t offset = address(p) - address(base);
            auto run =
                free.insert(std::lower_bound(free.begin(), free.end(), std::pair{offset, std::size_t{0}}),
                            {offset, bytes});
            if (auto next = run + 1; next != free.end() && run->first + run->second == next->first)
            {
                run->second += next->second;
                free.erase(next);
            }
            if (run != free.begin())
                if (auto previous = run - 1; previous->first + previous->second == run->first)
                {
                    previous->second += run->second;
                    free.erase(run);
                }
            return free.size() == 1 && free.front().second == kHugePage;
        }
    };

    std::mutex lock;
    std::vector<Mapping> mappings;
};

void* reservePages(std::size_t bytes, const void* group)
{
    const std::size_t whole = wholePages(bytes);
    if (whole > kHugePage) return mapOnHugeBoundary(whole);
    if (group != nullptr) return SharedHugePages::instance().take(whole, group);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void releasePages(void* data, std::size_t bytes)
{
    if (data == nullptr) return;
    const std::size_t whole = wholePages(bytes);
    if (whole <= kHugePage && SharedHugePages::instance().give(data, whole)) return;
    munmap(data, whole);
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
void* PagedBuffer<T>::reserve(std::size_t bytes, const void* group)
{
#if VELTO_HAS_MMAP
    return reservePages(bytes, group);
#else
    (void)group;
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
