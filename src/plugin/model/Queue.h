#pragma once

#include "plugin/model/Action.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Korvel
{
// One worker thread, started by the first action, that runs queued actions one at a time, oldest first.
// Destroying the queue cancels the running action, waits for it and joins the thread; waiting actions are
// dropped unrun.
class Queue
{
public:
    Queue();
    virtual ~Queue();

    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Any thread. An empty pointer is ignored.
    void addAction(std::unique_ptr<Action> action);

private:
    void run();

    std::vector<std::unique_ptr<Action>> actions;
    std::thread thread;
    bool running = false;
    std::condition_variable workAvailable;
    Action* currentAction = nullptr;
    std::condition_variable actionEnded;
    std::mutex mutex;
};
} // namespace Korvel
