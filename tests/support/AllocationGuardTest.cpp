#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using Korvel::Test::AllocationGuard;

TEST(AllocationGuard, CountsAllocationsOnThisThreadOnly)
{
    AllocationGuard guard;
    EXPECT_EQ(guard.count(), 0u);
    auto p = std::make_unique<int>(3);
    std::vector<float> v(100);
    EXPECT_EQ(guard.count(), 2u);

    std::thread other([] {
        for (int i = 0; i < 1000; ++i)
            std::vector<int> w(10);
    });
    other.join();
    // Starting the thread allocates a little here; the other thread's thousand vectors are not ours.
    EXPECT_LT(guard.count(), 10u);
}

// A block that calls the C allocator directly allocates just as much as one that calls new.
TEST(AllocationGuard, CountsTheMallocFamilyToo)
{
    if (!AllocationGuard::countsTheMallocFamily()) GTEST_SKIP() << "a sanitizer owns malloc here";
    // Kept where the compiler must assume they are used, or it may leave out a pair of malloc and free.
    static void* volatile kept[3];
    AllocationGuard guard;
    kept[0] = std::malloc(16);
    kept[1] = std::calloc(4, 8);
    kept[0] = std::realloc(kept[0], 64);
    void* aligned = nullptr;
    EXPECT_EQ(posix_memalign(&aligned, 64, 128), 0);
    kept[2] = aligned;
    EXPECT_EQ(guard.count(), 4u);
    for (void* p : kept)
        std::free(p);
}

TEST(AllocationGuard, NestedGuardsCountIndependently)
{
    AllocationGuard outer;
    auto a = std::make_unique<int>(1);
    {
        AllocationGuard inner;
        auto b = std::make_unique<int>(2);
        EXPECT_EQ(inner.count(), 1u);
    }
    EXPECT_EQ(outer.count(), 2u);
}
