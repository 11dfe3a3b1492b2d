#pragma once

#include <cstddef>

namespace Korvel::Test
{
// Counts allocations on the current thread while the guard lives: operator new, and malloc, calloc,
// realloc and the aligned kinds called directly (except under a sanitizer, which owns those). Use it to
// prove that a path does not allocate:
//     AllocationGuard guard;  run();  EXPECT_EQ(guard.count(), 0u);
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    std::size_t count() const;
    // False under a sanitizer: then only operator new is counted.
    static bool countsTheMallocFamily();

private:
    std::size_t startCount;
    bool wasActive;
};
} // namespace Korvel::Test
