#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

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
