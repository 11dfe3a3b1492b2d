#pragma once

namespace Korvel
{
// A unit of blocking work that a Queue runs on its worker thread.
class Action
{
public:
    virtual ~Action() = default;

    // Any thread, while execute() runs (or is about to): asks the work to end early.
    virtual void cancel() {}

    // Worker thread: the work itself.
    virtual void execute() = 0;

    // Worker thread, right after execute() returns.
    virtual void onExecutionEnded() {}
};
} // namespace Korvel
