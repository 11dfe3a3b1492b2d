/*
 * Tests the hand-over of dot frames from a publishing thread to a reading one. Every dot of a test
 * frame carries the same stamp in x, so two different stamps within one read mean a torn frame.
 * The first test fixes the order of publishes and reads on one thread; the second races a render
 * thread against 20000 publishes.
 */
#include "effect/ui/CascadeDotExchange.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Rows = std::vector<std::vector<CascadeDotExchange::Point>>;

Rows frameStamped(float stamp)
{
    Rows rows(CascadeDotExchange::kRows,
              std::vector<CascadeDotExchange::Point>(CascadeDotExchange::kColumns));
    for (auto& row : rows)
        for (auto& dot : row)
            dot.x = stamp;
    return rows;
}

void restamp(Rows& rows, float stamp)
{
    for (auto& row : rows)
        for (auto& dot : row)
            dot.x = stamp;
}
} // namespace

TEST(CascadeDotExchange, TheReaderSeesTheLatestFrameAndTheWriterNeverWritesTheFrameBeingRead)
{
    CascadeDotExchange exchange;
    // A read before the first publish must already give a usable frame, with x at 0.
    EXPECT_EQ(exchange.beginRead()[0].x, 0.0f);
    exchange.endRead();

    ASSERT_TRUE(exchange.publish(frameStamped(1.0f)));
    const auto* held = exchange.beginRead();
    EXPECT_EQ(held[0].x, 1.0f);

    // While frame 1 is read: frame 2 goes into the other one; frame 3 would overwrite frame 1 and waits.
    EXPECT_TRUE(exchange.publish(frameStamped(2.0f)));
    EXPECT_FALSE(exchange.publish(frameStamped(3.0f)));
    // The last dot is checked because a refused publish that had begun overwriting could leave
    // either end of the held frame changed.
    EXPECT_EQ(held[CascadeDotExchange::kRows * CascadeDotExchange::kColumns - 1].x, 1.0f);
    exchange.endRead();

    EXPECT_EQ(exchange.beginRead()[0].x, 2.0f);
    exchange.endRead();
    // The refused frame was not queued: the reader got 2, so 3 has to be published again.
    EXPECT_TRUE(exchange.publish(frameStamped(3.0f)));
    EXPECT_EQ(exchange.beginRead()[0].x, 3.0f);
    exchange.endRead();
}

TEST(CascadeDotExchange, ARenderThreadReadingWhileFramesArePublishedNeverSeesAHalfWrittenFrame)
{
    CascadeDotExchange exchange;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, backwards{0}, reads{0};

    std::thread render(
        [&]
        {
            float last = 0.0f;
            while (!done.load())
            {
                const auto* frame = exchange.beginRead();
                const float stamp = frame[0].x;
                for (unsigned long i = 0; i < CascadeDotExchange::kRows * CascadeDotExchange::kColumns; ++i)
                    if (frame[i].x != stamp)
                    {
                        ++torn;
                        break;
                    }
                exchange.endRead();
                // Equal stamps are fine, since the reader may return before a new frame is out;
                // stamps may also skip, as refused frames are dropped.
                if (stamp < last) ++backwards;
                last = stamp;
                ++reads;
            }
        });

    auto rows = frameStamped(0.0f);
    int published = 0;
    for (int i = 1; i <= 20000; ++i)
    {
        restamp(rows, static_cast<float>(i));
        // Starts after the restamp and reuses rows built outside the loop, so the count covers
        // publish alone.
        Korvel::Test::AllocationGuard guard;
        published += exchange.publish(rows) ? 1 : 0;
        ASSERT_EQ(guard.count(), 0u);
    }
    // Let the reader see the end at least once.
    while (reads.load() < 10)
        std::this_thread::yield();
    done = true;
    render.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_GT(published, 0);
}
