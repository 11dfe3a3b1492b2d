#include "SeparateMessageThread.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>

namespace juce
{
// JUCE's own step of its Linux message loop: what the plug-in wrappers' message thread runs.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Korvel::Test
{
SeparateMessageThread::SeparateMessageThread()
{
    thread = std::thread(
        [this]
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            started = true;
            // Not the manager's own loop: stopping that one leaves it refusing every later message.
            while (!stopping.load())
                if (!juce::dispatchNextMessageOnSystemQueue(true))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    while (!started.load())
        std::this_thread::yield();
}

SeparateMessageThread::~SeparateMessageThread()
{
    stopping = true;
    thread.join();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void SeparateMessageThread::startBusy(std::function<void()> call)
{
    auto running = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync(
        [running, call = std::move(call)]
        {
            running->store(true);
            call();
        });
    while (!running->load())
        std::this_thread::yield();
}
} // namespace Korvel::Test
