#include "dsp/framework/PagedBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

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
