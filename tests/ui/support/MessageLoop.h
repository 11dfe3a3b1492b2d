#pragma once

#include <functional>

namespace Korvel::Test
{
// Runs the message loop on the calling thread (the message thread) until the condition holds or the time
// limit passes; true when the condition held. The limit is a hang check, never a measure of speed.
bool runMessageLoopUntil(const std::function<bool()>& condition, int limitMilliseconds = 20000);

// Runs the message loop for a while (lets repaints, timers and render-thread lock requests through).
void runMessageLoopFor(int milliseconds);
} // namespace Korvel::Test
