/*
 * Checks from the outside how a Queue runs its actions, and what destroying it does to the running
 * action and to those still waiting. The actions keep only a reference to a Log or State that the
 * test declares before the queue, so what they recorded can still be read after the queue has
 * destroyed them. RecordingAction writes down the order of its calls, BlockingAction holds the
 * worker until it is cancelled, and QuickAction is finished almost before the queue goes away.
 * Waits are bounded, so a queue that fails shows up as a failed check and not as a test that
 * hangs.
 */
#include "plugin/model/Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Korvel::Action;
using Korvel::Queue;
using namespace std::chrono_literals;

// Only a hang check: a call that should return at once, on a machine under heavy load.
constexpr auto kHangBound = 30s;

namespace
{
// What the actions of one test saw, shared with the test thread.
struct Log
{
    // Guards events, workerThread and ranOffTheWorker; the two counters are atomic and are changed
    // without it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    std::thread::id workerThread;
    bool ranOffTheWorker = false;

    void add(const std::string& event)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event);
        }
        changed.notify_all();
    }

    // Gives false if the count is not reached within kHangBound. Events added before the call
    // count too, as the condition is checked before the first wait.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kHangBound, [&] { return events.size() >= count; });
    }

    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    // The first caller fixes which thread is the worker: a default-made id stands for no thread. A
    // later call from another thread sets the flag, and nothing clears it again.
    void noteThread()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (workerThread == std::thread::id())
            workerThread = std::this_thread::get_id();
        if (std::this_thread::get_id() != workerThread)
            ranOffTheWorker = true;
    }
};

class RecordingAction : public Action
{
public:
    RecordingAction(Log& logToUse, std::string nameToUse) : log(logToUse), name(std::move(nameToUse)) {}
    ~RecordingAction() override
    {
        log.noteThread();
        log.add(name + " destroyed");
    }

    void execute() override
    {
        log.noteThread();
        // Raises mostActive to the largest number of actions seen inside execute together. If a
        // second action overlapped the first, now would be 2 and seen 1, so the exchange stores 2.
        // A failed exchange reloads seen, and the loop ends once another thread has stored as
        // much.
        const int now = ++log.active;
        int seen = log.mostActive.load();
        while (now > seen && !log.mostActive.compare_exchange_weak(seen, now))
        {
        }
        log.add(name + " execute");
        std::this_thread::sleep_for(5ms); // long enough for an overlap to show
        --log.active;
    }

    void onExecutionEnded() override
    {
        log.noteThread();
        log.add(name + " ended");
    }

private:
    Log& log;
    std::string name;
};

// Blocks in execute until cancelled (or a minute passes, so a broken queue cannot hang the test for ever).
class BlockingAction : public Action
{
public:
    // Lives in the test, so the flags can be read after the action itself is gone. The mutex
    // guards the two plain flags.
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool cancelled = false;
        std::atomic<int> cancelCount{0};
        std::atomic<bool> executeReturned{false};
        std::atomic<bool> endedCalled{false};
        std::atomic<bool> destroyed{false};
    };

    explicit BlockingAction(State& stateToUse) : state(stateToUse) {}
    ~BlockingAction() override { state.destroyed = true; }

    void cancel() override
    {
        ++state.cancelCount;
        {
            // The flag is set under the mutex so that the change cannot fall between execute's
            // check of it and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(state.mutex);
            state.cancelled = true;
        }
        state.changed.notify_all();
    }

    void execute() override
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.started = true;
        // The test thread waits for started on the same condition variable as this action waits
        // for cancelled, hence notify_all on both sides. The mutex is still held here; wait_for
        // gives it up.
        state.changed.notify_all();
        state.changed.wait_for(lock, 60s, [this] { return state.cancelled; });
        // Unlocked before the sleep, or a further cancel would block on the mutex.
        lock.unlock();
        std::this_thread::sleep_for(20ms); // the destructor must wait for this too
        state.executeReturned = true;
    }

    void onExecutionEnded() override
    {
        std::this_thread::sleep_for(20ms);
        // True only if execute had already returned, so this one flag proves both the call and its
        // order.
        state.endedCalled = state.executeReturned.load();
    }

private:
    State& state;
};

// Records a cancel that reaches it after it was destroyed (its memory is owned by the test).
class QuickAction : public Action
{
public:
    struct State
    {
        std::atomic<bool> destroyed{false};
        std::atomic<int> cancelAfterDestruction{0};
    };

    explicit QuickAction(State& stateToUse) : state(stateToUse) {}
    ~QuickAction() override { state.destroyed = true; }
    void cancel() override
    {
        if (state.destroyed)
            ++state.cancelAfterDestruction;
    }
    void execute() override {}

private:
    State& state;
};
} // namespace

TEST(Queue, RunsActionsInOrderOneAtATimeOnItsWorker)
{
    Log log;
    {
        Queue queue;
        queue.addAction(std::make_unique<RecordingAction>(log, "a"));
        queue.addAction(nullptr); // skipped, the others still run
        queue.addAction(std::make_unique<RecordingAction>(log, "b"));
        queue.addAction(std::make_unique<RecordingAction>(log, "c"));
        // Three actions with three events each. Without this wait the end of the scope could
        // destroy the queue while actions are still waiting, and those are dropped without being
        // run.
        ASSERT_TRUE(log.waitForCount(9));
    }
    EXPECT_EQ(log.snapshot(),
              (std::vector<std::string>{"a execute", "a ended", "a destroyed", "b execute", "b ended",
                                        "b destroyed", "c execute", "c ended", "c destroyed"}));
    EXPECT_EQ(log.mostActive.load(), 1);
    EXPECT_NE(log.workerThread, std::this_thread::get_id());
    EXPECT_FALSE(log.ranOffTheWorker);
}

TEST(Queue, DestroyingAnIdleQueueReturnsAtOnce)
{
    // Even rounds destroy the queue straight after making it, perhaps before its thread has got
    // going; odd rounds give the thread time to fall asleep first.
    for (int i = 0; i < 50; ++i)
    {
        auto queue = std::make_unique<Queue>();
        if (i % 2 == 1)
            std::this_thread::sleep_for(1ms); // let the worker reach its wait
        const auto start = std::chrono::steady_clock::now();
        queue.reset();
        ASSERT_LT(std::chrono::steady_clock::now() - start, kHangBound) << "round " << i;
    }
}

TEST(Queue, DestroyingDuringExecuteCancelsOnceWaitsAndDropsWaitingActions)
{
    BlockingAction::State running;
    Log log;
    auto queue = std::make_unique<Queue>();
    queue->addAction(std::make_unique<BlockingAction>(running));
    queue->addAction(std::make_unique<RecordingAction>(log, "b"));
    queue->addAction(std::make_unique<RecordingAction>(log, "c"));
    {
        // The action must be inside execute before the queue is destroyed. Otherwise it might be
        // dropped like the other two, and there would be nothing to cancel.
        std::unique_lock<std::mutex> lock(running.mutex);
        ASSERT_TRUE(running.changed.wait_for(lock, kHangBound, [&] { return running.started; }));
    }

    const auto start = std::chrono::steady_clock::now();
    queue.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound); // well under the action's own minute

    // Read with no further waiting: each of these must already hold when the destructor returns.
    EXPECT_EQ(running.cancelCount.load(), 1);
    EXPECT_TRUE(running.executeReturned);
    EXPECT_TRUE(running.endedCalled);
    EXPECT_TRUE(running.destroyed);
    // Destroyed last to first, never run.
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"c destroyed", "b destroyed"}));
}

TEST(Queue, DestroyingRightAfterAnActionNeverCancelsADestroyedAction)
{
    // The rounds vary the moment of destruction to hit different points of the action's short
    // life: at once, after a yield, or after 0 to 300 microseconds. Round 5, for example, has 5 %
    // 3 == 2 and sleeps 50 * 5 = 250.
    for (int i = 0; i < 300; ++i)
    {
        QuickAction::State state;
        {
            Queue queue;
            queue.addAction(std::make_unique<QuickAction>(state));
            if (i % 3 == 1)
                std::this_thread::yield();
            else if (i % 3 == 2)
                std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
        }
        ASSERT_EQ(state.cancelAfterDestruction.load(), 0) << "round " << i;
        // Holds whether the action was run or dropped while waiting.
        ASSERT_TRUE(state.destroyed) << "round " << i;
    }
}
