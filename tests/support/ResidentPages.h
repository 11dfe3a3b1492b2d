/*
 * Asks the operating system how much of a delay store's memory is actually resident, so that tests
 * can tell reserved address space from pages in use. The per-store query does the work; the
 * overloads for lists add up its counts or compare them with the totals.
 */
#pragma once

#include "dsp/blocks/DelayWrite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace Korvel::Test
{
// Pages of a store the system backs with memory, and all of its pages.
inline std::pair<std::size_t, std::size_t> residentPages(const DSP::DelayWrite& store)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // mincore() needs a page-aligned start, so the address is rounded down to its page.
    const auto begin = reinterpret_cast<std::uintptr_t>(store.control.storage.data) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(store.control.storage.data + store.control.storage.size);
    // Rounded up, so a partly used last page counts. With 4096-byte pages, bytes 5000 to 5100 give
    // begin 4096 and (1004 + 4095) / 4096 = 1 page.
    const std::size_t pages = (end - begin + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return {0, 0};
    // Only the lowest bit of each byte tells whether the page is resident.
    return {static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; })),
            pages};
}

inline std::size_t residentPages(const std::vector<std::shared_ptr<DSP::DelayWrite>>& stores)
{
    std::size_t sum = 0;
    for (const auto& store : stores)
        sum += residentPages(*store).first;
    return sum;
}

inline bool allResident(const std::vector<std::shared_ptr<DSP::DelayWrite>>& stores)
{
    for (const auto& store : stores)
        if (const auto [resident, pages] = residentPages(*store); resident != pages) return false;
    return true;
}
} // namespace Korvel::Test
