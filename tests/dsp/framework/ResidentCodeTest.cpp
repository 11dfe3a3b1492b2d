#include "dsp/framework/ResidentCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace Korvel::DSP;

#if defined(__linux__)
namespace
{
using Span = std::pair<std::uintptr_t, std::uintptr_t>;

struct Found
{
    std::uintptr_t address = 0;
    std::vector<Span> readOnly; // page-aligned
};

int collect(dl_phdr_info* info, std::size_t, void* context)
{
    auto& found = *static_cast<Found*>(context);
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    bool holds = false;
    std::vector<Span> spans;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& s = info->dlpi_phdr[i];
        if (s.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + s.p_vaddr;
        holds = holds || (found.address >= start && found.address < start + s.p_memsz);
        if ((s.p_flags & PF_W) == 0 && s.p_filesz > 0)
            spans.emplace_back(start & ~(page - 1), (start + s.p_filesz + page - 1) & ~(page - 1));
    }
    if (!holds) return 0;
    found.readOnly = std::move(spans);
    return 1;
}

std::vector<Span> readOnlySegmentsOf(const void* address)
{
    Found found;
    found.address = reinterpret_cast<std::uintptr_t>(address);
    dl_iterate_phdr(collect, &found);
    return found.readOnly;
}

// Pages of the spans that this process's page table maps now.
std::pair<std::size_t, std::size_t> mappedAndTotal(const std::vector<Span>& spans)
{
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const int map = open("/proc/self/pagemap", O_RDONLY);
    if (map < 0) return {0, 0};
    std::size_t mapped = 0, total = 0;
    for (const auto& [start, end] : spans)
        for (std::uintptr_t at = start; at < end; at += page)
        {
            std::uint64_t entry = 0;
            if (pread(map, &entry, sizeof entry, static_cast<off_t>(at / page * sizeof entry)) !=
                sizeof entry)
                continue;
            ++total;
            if ((entry >> 63) & 1u) ++mapped;
        }
    close(map);
    return {mapped, total};
}

// Lets the pages go from the page table (they come back from the file on the next access).
void dropMappings(const std::vector<Span>& spans)
{
    for (const auto& [start, end] : spans)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

float (*const exponential)(float) = &::expf;
} // namespace

// The pages the first blocks would run into are in the page table once the module has been read: this
// library's own module (here the test program) and the maths library's, dropped from the page table first.
TEST(ResidentCode, ReadingAModuleMapsEveryPageOfItsCodeAndTables)
{
    const struct
    {
        const char* name;
        const void* address;
    } cases[] = {
        {"this library", reinterpret_cast<const void*>(&ResidentCode::readOnce)},
        {"maths library", reinterpret_cast<const void*>(exponential)},
    };
    if (mappedAndTotal(readOnlySegmentsOf(cases[0].address)).second == 0)
        GTEST_SKIP() << "no page map to read";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto spans = readOnlySegmentsOf(c.address);
        ASSERT_FALSE(spans.empty());
        dropMappings(spans);
        const auto [before, total] = mappedAndTotal(spans);
        // What this test runs meanwhile comes back; most of a module does not by itself.
        ASSERT_LT(before, total / 2) << "the pages were not let go: nothing to show";

        EXPECT_EQ(ResidentCode::readModuleOf(c.address), total);
        const auto [after, totalAfter] = mappedAndTotal(spans);
        EXPECT_EQ(after, totalAfter);
    }
}

TEST(ResidentCode, AnAddressOutsideEveryModuleReadsNothing)
{
    int onTheStack = 0;
    EXPECT_EQ(ResidentCode::readModuleOf(&onTheStack), 0u);
}
#endif
