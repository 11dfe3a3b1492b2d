#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

namespace Korvel::DSP
{
// A timer that calls a function on the message thread. A member of its owner rather than a base: the
// timer thread calls through the timer's own vtable, which an owner's derived constructors do not rewrite
// while the timer already runs.
class CallbackTimer final : private juce::Timer
{
public:
    explicit CallbackTimer(std::function<void()> callback) : call(std::move(callback)) {}
    // Any thread.
    ~CallbackTimer() override { stopTimer(); }

    // Any thread.
    void start(int intervalMs) { startTimer(intervalMs); }
    void stop() { stopTimer(); }

private:
    // Message thread.
    void timerCallback() override { call(); }

    std::function<void()> call;
};
} // namespace Korvel::DSP
