#include "ui/support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own loop step on Linux, which its plug-in wrappers declare the same way: the modal
// `runDispatchLoopUntil` needs JUCE_MODAL_LOOPS_PERMITTED, which the plug-in does not want.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Korvel::Test
{
bool runMessageLoopUntil(const std::function<bool()>& condition, int limitMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMilliseconds;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }

    return true;
}

void runMessageLoopFor(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    runMessageLoopUntil([end] { return juce::Time::getMillisecondCounterHiRes() >= end; }, milliseconds + 1000);
}
} // namespace Korvel::Test
