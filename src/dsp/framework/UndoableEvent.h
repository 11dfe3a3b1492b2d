#pragma once

namespace Korvel::DSP
{
// One reversible change recorded by the HistoryManager.
class UndoableEvent
{
public:
    virtual ~UndoableEvent() = default;
    // Applies the change; true when it changed something.
    virtual bool perform() = 0;
    // Reverts the change; false makes the whole undo fail (the history is then cleared).
    virtual bool undo() = 0;
    // The merge of this event with a later one of the same gesture, or null when they don't merge.
    virtual UndoableEvent* createCoalescedEvent(UndoableEvent* later) { return nullptr; }
    // True for an event whose before and after are equal (a drag that came back to where it started):
    // undoing or redoing it is a no-op, never a failure.
    virtual bool changesNothing() const { return false; }
};
} // namespace Korvel::DSP
