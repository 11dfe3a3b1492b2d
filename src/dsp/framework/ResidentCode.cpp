/*
 * Finds the loaded module that contains a given address and reads one byte from each page of its
 * read-only segments. readOnce supplies two addresses, readModuleOf puts each into a Search, and
 * dl_iterate_phdr passes modules to readIfHolds until one matches, with the Search carrying the
 * page count back. Where there is no such list, nothing is read and the count is 0.
 */
#include "dsp/framework/ResidentCode.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#if defined(__linux__)
#include <link.h>
#include <unistd.h>
#define VELTO_HAS_PHDR_LIST 1
#endif

namespace Korvel::DSP
{
namespace
{
#if VELTO_HAS_PHDR_LIST
struct Search
{
    std::uintptr_t address = 0;
    std::uintptr_t page = 4096;
    std::size_t pages = 0;
};

// Returning 0 lets dl_iterate_phdr go on to the next module; 1 ends the walk, so a search reads at
// most one module.
int readIfHolds(dl_phdr_info* info, std::size_t, void* context)
{
    auto& search = *static_cast<Search*>(context);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        holds =
            segment.p_type == PT_LOAD && search.address >= start && search.address < start + segment.p_memsz;
    }
    if (!holds) return 0;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        // Written segments (data, relocations) were written at load already.
        // Only the part backed by the file: a page wholly beyond the file's end cannot be read.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || segment.p_filesz == 0) continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t end = start + segment.p_filesz;
        // The mask needs a page size that is a power of two. With 4096, a segment from 0x1234 to
        // 0x3100 is read at 0x1000, 0x2000 and 0x3000: three pages.
        for (std::uintptr_t at = start & ~(search.page - 1); at < end; at += search.page)
        {
            // Volatile keeps the compiler from dropping a read whose value nobody uses.
            static_cast<void>(*reinterpret_cast<const volatile unsigned char*>(at));
            ++search.pages;
        }
    }
    return 1;
}
#endif
} // namespace

std::size_t ResidentCode::readModuleOf(const void* address)
{
#if VELTO_HAS_PHDR_LIST
    Search search;
    search.address = reinterpret_cast<std::uintptr_t>(address);
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) search.page = static_cast<std::uintptr_t>(page);
    dl_iterate_phdr(readIfHolds, &search);
    return search.pages;
#else
    static_cast<void>(address);
    return 0;
#endif
}

std::size_t ResidentCode::readOnce()
{
    static std::atomic<bool> done{false};
    // Test and set are one atomic step, so of several callers at once a single one reads; the
    // others return without waiting for it.
    if (done.exchange(true)) return 0;
    // The exponential's address as this library reaches it: the maths library's own.
    float (*const exponential)(float) = &::expf;
    return readModuleOf(reinterpret_cast<const void*>(&ResidentCode::readOnce)) +
           readModuleOf(reinterpret_cast<const void*>(exponential));
}
} // namespace Korvel::DSP
