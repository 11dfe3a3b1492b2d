#include "dsp/framework/PagedBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace Korvel::DSP;

// Committing writes every page once from the calling thread: it must keep what is there, including what
// the audio thread stores while the commit runs.
TEST(PagedBuffer, CommitKeepsEverySampleEvenWhileAnotherThreadWrites)
{
    constexpr unsigned long kCount = 3 * 1024 * 1024 / 4 + 123; // pages and a ragged end
    PagedBuffer<float> store;
    EXPECT_FALSE(store.commit()) << "nothing to back";
    store.allocate(kCount);
    ASSERT_NE(store.data, nullptr);
    for (unsigned long i = 0; i < kCount; i += 997)
        EXPECT_EQ(store.data[i], 0.0f);

    constexpr unsigned long kSplit = kCount / 2 / 1024 * 1024; // the writer's half starts on a page
    for (unsigned long i = 0; i < kSplit; ++i)
        store.data[i] = static_cast<float>(i % 1000) + 0.5f;
    std::atomic<bool> started{false};
    std::thread writer(
        [&]
        {
            started = true;
            // Each page's first word, which the commit's touch shares with it.
            for (int pass = 0; pass < 4; ++pass)
                for (unsigned long i = kSplit; i < kCount; i += 1024)
                    __atomic_store_n(reinterpret_cast<std::uint32_t*>(store.data + i), 0x3f800000u + pass,
                                     __ATOMIC_RELAXED);
        });
    while (!started) std::this_thread::yield();
    EXPECT_TRUE(store.commit());
    writer.join();

    for (unsigned long i = 0; i < kSplit; ++i)
        ASSERT_EQ(store.data[i], static_cast<float>(i % 1000) + 0.5f) << i;
    for (unsigned long i = kSplit; i < kCount; ++i)
    {
        std::uint32_t bits;
        __builtin_memcpy(&bits, store.data + i, sizeof bits);
        ASSERT_EQ(bits, i % 1024 == 0 ? 0x3f800003u : 0u) << i;
    }
}

// Stores of every length, of two groups that share mappings and of none, must read zeros when handed out,
// also where a store freed before had written, and none may reach into another's samples.
TEST(PagedBuffer, StoresOfEveryLengthStartAsZerosAndKeepApart)
{
    const int left = 0;
    const int right = 1;
    struct Store
    {
        unsigned long count;
        const void* group;
    };
    // A sample, part of a page, a page and one more, five-second stores at 48 kHz (two fit into one huge
    // page), half a huge page, a whole one and one more sample, and more than one.
    const std::vector<Store> table = {{1, &left},       {1000, &right},   {1024, &left},    {1025, nullptr},
                                      {240012, &left},  {240012, &left},  {131072, &right}, {262144, &left},
                                      {262145, &left},  {786555, &right}, {17, &right},     {240012, nullptr},
                                      {240012, &right}, {100, nullptr}};
    auto pattern = [](std::size_t store, unsigned long i)
    { return static_cast<float>(store * 7919 + i % 4093) + 0.25f; };
    auto fill = [&](std::size_t s, PagedBuffer<float>& store)
    {
        for (unsigned long i = 0; i < store.size; ++i)
            store.data[i] = pattern(s, i);
    };
    auto expectZeros = [](const PagedBuffer<float>& store, const char* when)
    {
        ASSERT_NE(store.data, nullptr) << when;
        for (unsigned long i = 0; i < store.size; ++i)
            ASSERT_EQ(store.data[i], 0.0f) << when << ", sample " << i << " of " << store.size;
    };
    auto expectOwn = [&](std::size_t s, const PagedBuffer<float>& store)
    {
        for (unsigned long i = 0; i < store.size; ++i)
            ASSERT_EQ(store.data[i], pattern(s, i)) << "store " << s << ", sample " << i;
    };

    std::vector<PagedBuffer<float>> stores(table.size());
    for (std::size_t s = 0; s < table.size(); ++s)
    {
        stores[s].allocate(table[s].count, table[s].group);
        ASSERT_EQ(stores[s].size, table[s].count);
        expectZeros(stores[s], "fresh");
        fill(s, stores[s]);
    }
    for (std::size_t s = 0; s < table.size(); ++s)
        expectOwn(s, stores[s]);

    // Every other store let go and taken again at its length, the rest again at the same length (an init
    // that makes its stores anew); one committed first.
    ASSERT_TRUE(stores[4].commit());
    for (std::size_t s = 0; s < table.size(); s += 2)
        stores[s].allocate(0);
    for (std::size_t s = 0; s < table.size(); s += 2)
    {
        stores[s].allocate(table[s].count, table[s].group);
        expectZeros(stores[s], "taken again after a release");
    }
    for (std::size_t s = 1; s < table.size(); s += 2)
    {
        expectOwn(s, stores[s]);
        stores[s].allocate(table[s].count, table[s].group);
        expectZeros(stores[s], "made anew at its length");
    }

    // Written again everywhere, then another length and group for each: still apart, still zeros first.
    for (std::size_t s = 0; s < table.size(); ++s)
        fill(s, stores[s]);
    for (std::size_t s = 0; s < table.size(); ++s)
    {
        const Store& other = table[table.size() - 1 - s];
        stores[s].allocate(other.count, other.group);
        expectZeros(stores[s], "made anew at another length");
        fill(s, stores[s]);
    }
    for (std::size_t s = 0; s < table.size(); ++s)
        expectOwn(s, stores[s]);
}
