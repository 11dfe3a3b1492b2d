/*
 * Checks a pool of work buffers that is sized ahead of processing and lent out through scoped
 * WorkBuf and WorkArrayBuf objects. Users declare how many single and array buffers they need and
 * register as listeners; request() only records the new sizes, and preProcess() applies them and
 * notifies the users. Loans then come from a free stack and go back when the scoped object is
 * destroyed. The cases follow that cycle, including borrowing beyond the declared count and a user
 * that has no pool.
 */
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/BufferPoolUser.h"
#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/framework/WorkBuf.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvel::DSP;
using Korvel::Test::AllocationGuard;

namespace
{
// Points at the running test's own log, or is null when nothing is recorded. Tests that set it put
// it back to null as their last step, because User callbacks write through it and the log dies
// with the test.
std::vector<std::string>* eventLog = nullptr;

// A pool user with a freely chosen need, given as {singles, arrays}, that records its
// notifications under its name.
class User : public BufferPoolUser<float>
{
public:
    User(std::string n, WorkBufCount c) : name(std::move(n)), count(c) {}
    WorkBufCount requiredWorkBufCount() const override { return count; }
    void bufferPoolWillReset() override
    {
        if (eventLog)
            eventLog->push_back("will " + name);
    }
    void bufferPoolHasReset() override
    {
        if (eventLog)
            eventLog->push_back("has " + name);
    }
    std::string name;
    WorkBufCount count;
};

struct PoolFixture : ::testing::Test
{
    // A fixture member outlives the users local to a test body, so they can still leave the pool's
    // listener list when they are destroyed.
    std::shared_ptr<BufferPool<float>> pool = std::make_shared<BufferPool<float>>();
};
} // namespace

TEST_F(PoolFixture, TotalIsOwnNeedPlusLargestSubtreePerKind)
{
    User root("root", {0, 2}), a("a", {1, 1}), b("b", {3, 0}), grandchild("g", {2, 4});
    root.initSubBufferPoolUser(&a);
    root.initSubBufferPoolUser(&b);
    // The larger child need is taken per kind, so {1, 1} and {3, 0} give {3, 1}, and the root's
    // {0, 2} makes it {3, 3}. With the grandchild, a's subtree needs {3, 5}, which leads to {3,
    // 7}.
    EXPECT_EQ(root.getTotalWorkBufCountNeeded(), (WorkBufCount{3, 3}));
    a.initSubBufferPoolUser(&grandchild); // a's subtree: {1 + 2, 1 + 4}
    EXPECT_EQ(root.getTotalWorkBufCountNeeded(), (WorkBufCount{3, 7}));
}

TEST_F(PoolFixture, RequestIsAppliedAtPreProcessZeroFilledWithNotificationsInRegistrationOrder)
{
    std::vector<std::string> log;
    eventLog = &log;
    User parent("parent", {1, 1}), child("child", {1, 0});
    parent.initSubBufferPoolUser(&child);
    parent.setBufferPool(pool);
    // Sub-users register before their parent.
    ASSERT_EQ(pool->listeners.size(), 2u);

    // The arguments are singles, arrays and channels per array.
    pool->request(2, 3, 2);
    EXPECT_TRUE(pool->singles.all.empty()) << "nothing happens before preProcess";
    pool->preProcess();
    // Every user hears "will" before the first one hears "has", so the two phases do not
    // interleave between users.
    EXPECT_EQ(log, (std::vector<std::string>{"will child", "will parent", "has child", "has parent"}));
    ASSERT_EQ(pool->singles.all.size(), 2u);
    ASSERT_EQ(pool->arrays.all.size(), 3u);
    // top is the index of the last free entry: 1 for two free singles, 2 for three free arrays,
    // and -1 when none is left.
    EXPECT_EQ(pool->singles.top, 1);
    EXPECT_EQ(pool->arrays.top, 2);
    EXPECT_EQ(pool->builtChannels, 2u);
    for (auto& s : pool->singles.all)
    {
        ASSERT_EQ(s->size, kPoolBufferSize);
        for (unsigned long i = 0; i < kPoolBufferSize; ++i)
            ASSERT_EQ(s->data[i], 0.0f);
    }
    for (auto& a : pool->arrays.all)
    {
        ASSERT_EQ(a->count, 2u);
        for (unsigned long c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < kPoolBufferSize; ++i)
                ASSERT_EQ(a->channels[c][i], 0.0f);
    }
    EXPECT_FALSE(pool->isRebuildRequested());
    eventLog = nullptr;
}

TEST_F(PoolFixture, IdenticalRequestKeepsAddressesAndChannelChangeRebuildsOnlyArrays)
{
    std::vector<std::string> log;
    eventLog = &log;
    User user("u", {1, 1});
    user.setBufferPool(pool);
    pool->request(2, 2, 2);
    pool->preProcess();
    const float* single = pool->singles.all[0]->data;
    const auto* array = pool->arrays.all[0].get();
    // A marker that would vanish if the next preProcess cleared or replaced this buffer.
    pool->singles.all[0]->data[5] = 42.0f;

    log.clear();
    pool->request(2, 2, 2);
    pool->preProcess();
    EXPECT_EQ(log, (std::vector<std::string>{"will u", "has u"})) << "notified even when nothing changes";
    EXPECT_EQ(pool->singles.all[0]->data, single);
    EXPECT_EQ(pool->arrays.all[0].get(), array);
    EXPECT_EQ(pool->singles.all[0]->data[5], 42.0f) << "an unchanged pool is not cleared";

    pool->request(2, 2, 4);
    pool->preProcess();
    EXPECT_EQ(pool->singles.all[0]->data, single) << "singles untouched by a channel change";
    // The count shows the rebuild; an address would not, since a new array may be placed where the
    // old one was freed.
    EXPECT_EQ(pool->arrays.all[0]->count, 4u);
    EXPECT_EQ(pool->builtChannels, 4u);
    eventLog = nullptr;
}

TEST_F(PoolFixture, LoansAreLifoAndReturnToTheirSlot)
{
    User user("u", {2, 1});
    user.setBufferPool(pool);
    pool->request(2, 1, 2);
    pool->preProcess();
    // A copy of the whole stack, so the later comparison covers the order of the free buffers and
    // not just their number.
    const std::vector<SharedBuffer<float>*> before = pool->singles.freeStack;

    SharedBuffer<float>* first = nullptr;
    {
        WorkBuf<float> a(&user);
        first = a.buffer;
        WorkBuf<float> b(&user);
        EXPECT_NE(a.buffer, b.buffer);
        EXPECT_EQ(pool->singles.top, -1);
        WorkArrayBuf<float> arr(&user);
        EXPECT_EQ(arr.buffer->count, 2u);
    }
    EXPECT_EQ(pool->singles.freeStack, before);
    EXPECT_EQ(pool->singles.top, 1);
    EXPECT_EQ(pool->arrays.top, 0);
    // Scoped objects are destroyed in reverse order, so a went back last and its buffer lies on
    // top for the next loan.
    WorkBuf<float> again(&user);
    EXPECT_EQ(again.buffer, first);
}

TEST_F(PoolFixture, OverBorrowingNeverThrowsAndKeepsTheFreeStackIntact)
{
#ifndef NDEBUG
    GTEST_SKIP() << "over-borrowing asserts in debug builds";
#endif
    User user("u", {1, 0});
    user.setBufferPool(pool);
    pool->request(1, 0, 2);
    pool->preProcess();
    {
        WorkBuf<float> a(&user);
        // The stack is empty here, so this loan gets an extra buffer from outside the pool's own
        // set.
        WorkBuf<float> b(&user); // one more than declared
        WorkArrayBuf<float> c(&user); // none declared
        ASSERT_NE(b.buffer, nullptr);
        ASSERT_NE(c.buffer, nullptr);
        EXPECT_NE(a.buffer, b.buffer);
        b.data()[0] = 1.0f; // usable
        // Writing the last sample of the second channel needs an extra array with the pool's full
        // length and channel count.
        c.channel(1)[kPoolBufferSize - 1] = 1.0f;
        EXPECT_EQ(pool->singles.top, -1);
        EXPECT_EQ(pool->arrays.top, -1);
    }
    // Only the pool's own single went back on the stack. The extra buffers are not added to it,
    // while overBorrows keeps counting them after their return.
    EXPECT_EQ(pool->singles.top, 0);
    EXPECT_EQ(pool->arrays.top, -1);
    EXPECT_EQ(pool->singles.overBorrows, 1u);
    EXPECT_EQ(pool->arrays.overBorrows, 1u);
    WorkBuf<float> d(&user);
    EXPECT_EQ(d.buffer, pool->singles.all[0].get());
}

TEST_F(PoolFixture, UserWithoutPoolMakesAPrivateTwoChannelPool)
{
    User user("u", {1, 2});
    {
        // The first loan creates the private pool, sized from the user's declared {1, 2}; the
        // fixture's pool plays no part.
        WorkArrayBuf<float> a(&user);
        EXPECT_EQ(a.buffer->count, 2u);
    }
    ASSERT_NE(user.getBufferPool(), nullptr);
    EXPECT_EQ(user.getBufferPool()->singles.all.size(), 1u);
    EXPECT_EQ(user.getBufferPool()->arrays.all.size(), 2u);
    // Holding the pointer keeps this pool alive, so a replacement could not reuse its address and
    // pass the comparison below.
    auto kept = user.getBufferPool();
    WorkBuf<float> b(&user);
    EXPECT_EQ(user.getBufferPool(), kept) << "the private pool is kept";
}

TEST_F(PoolFixture, RegistrationIsOnceAndEndsWithTheUser)
{
    // Held by pointer so that the user can be destroyed in mid-test while the pool it leaves is
    // still there to inspect.
    auto user = std::make_unique<User>("u", WorkBufCount{0, 0});
    user->setBufferPool(pool);
    user->setBufferPool(pool);
    EXPECT_EQ(pool->listeners.size(), 1u) << "the same pool twice registers once";

    auto other = std::make_shared<BufferPool<float>>();
    user->setBufferPool(other);
    EXPECT_TRUE(pool->listeners.empty()) << "moving to another pool leaves the old one";
    EXPECT_EQ(other->listeners.size(), 1u);
    user.reset();
    EXPECT_TRUE(other->listeners.empty());
}

TEST_F(PoolFixture, BorrowReturnAndIdlePreProcessDoNotAllocate)
{
    User user("u", {2, 2});
    user.setBufferPool(pool);
    pool->request(2, 2, 2);
    pool->preProcess();
    // Created after the first preProcess, so the allocations that build the pool are not counted.
    AllocationGuard guard;
    for (int i = 0; i < 100; ++i)
    {
        // No request is pending, so this has nothing to rebuild. The previous round's loans ended
        // with the loop body, and each round takes all four declared buffers at once.
        pool->preProcess();
        WorkBuf<float> a(&user);
        WorkBuf<float> b(&user);
        WorkArrayBuf<float> c(&user);
        WorkArrayBuf<float> d(&user);
        a.data()[0] = c.channel(1)[0];
    }
    EXPECT_EQ(guard.count(), 0u);
}
