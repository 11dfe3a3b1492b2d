#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace Korvel::Test
{
// JUCE's message thread moved onto a thread of its own for the scope, as a plug-in has it on Linux (the
// wrappers run one), so that the thread which made this plays the host's: it creates and deletes
// instances while timers and messages run elsewhere. The creating thread is the message thread again
// afterwards. Needs a JUCE runtime (ScopedJuceInitialiser_GUI) around it.
class SeparateMessageThread
{
public:
    SeparateMessageThread();
    ~SeparateMessageThread();
    SeparateMessageThread(const SeparateMessageThread&) = delete;
    SeparateMessageThread& operator=(const SeparateMessageThread&) = delete;

    // Runs `call` on the message thread and returns once it has started there.
    void startBusy(std::function<void()> call);

private:
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::thread thread;
};
} // namespace Korvel::Test
