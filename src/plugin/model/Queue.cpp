#include "plugin/model/Queue.h"

#include <cassert>
#include <utility>

namespace Korvel
{
Queue::Queue() = default;

Queue::~Queue()
{
    // Joining our own thread would throw; the owner must destroy the queue elsewhere.
    assert(std::this_thread::get_id() != thread.get_id());

    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    workAvailable.notify_one();

    {
        std::unique_lock<std::mutex> lock(mutex);
        // Under the lock the worker cannot finish and destroy the action while we cancel it.
        if (currentAction != nullptr)
            currentAction->cancel();
        actionEnded.wait(lock, [this] { return currentAction == nullptr; });
    }

    if (thread.joinable())
        thread.join();

    while (!actions.empty())
        actions.pop_back();
}

void Queue::addAction(std::unique_ptr<Action> action)
{
    if (action == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        actions.push_back(std::move(action));
        // The worker starts with the first action: a queue that is never given one costs no thread.
        if (!thread.joinable())
        {
            running = true;
            thread = std::thread([this] { run(); });
        }
    }
    workAvailable.notify_one();
}

void Queue::run()
{
    for (;;)
    {
        std::unique_ptr<Action> action;
        {
            std::unique_lock<std::mutex> lock(mutex);
            workAvailable.wait(lock, [this] { return !actions.empty() || !running; });
            if (!running)
                return;
            action = std::move(actions.front());
            actions.erase(actions.begin());
            currentAction = action.get();
        }

        action->execute();
        action->onExecutionEnded();

        {
            std::lock_guard<std::mutex> lock(mutex);
            currentAction = nullptr;
        }
        actionEnded.notify_one();
        action.reset();
    }
}
} // namespace Korvel
