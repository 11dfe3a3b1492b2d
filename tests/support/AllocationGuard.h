#pragma once

#include <cstddef>

namespace Korvel::Test
{
// Counts calls of operator new (and malloc-family calls made through it) on the current thread
// while the guard lives. Use it to prove that a path does not allocate:
//     AllocationGuard guard;  run();  EXPECT_EQ(guard.count(), 0u);
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    std::size_t count() const;

private:
    std::size_t startCount;
    bool wasActive;
};
} // namespace Korvel::Test
