/*
 * Keeps the undo steps in a vector, with `position` counting the steps in force: undo takes slot
 * `position - 1`, redo slot `position`. A performed event merges into the current step or opens a
 * new one, and either way the steps that could be redone are dropped. Undo and redo lift a step
 * out under the mutex, run its events unlocked, and put it back only if the history hasn't moved.
 * The listener is also called without the mutex, so it may query the history.
 */
#include "dsp/framework/HistoryManager.h"

namespace Korvel::DSP
{
void HistoryManager::perform(UndoableEvent* raw)
{
    if (raw == nullptr)
        return;
    // Owned from here on, so an event that fails to perform is destroyed and leaves no trace in
    // the history.
    std::unique_ptr<UndoableEvent> event(raw);
    // Outside the lock: performing sets parameter values, which reach the processor and its listeners.
    if (!event->perform())
        return;

    std::lock_guard<std::mutex> lock(mutex);
    // Besides the mark, an empty history or a slot emptied by a running undo forces a new step.
    const bool mergeIntoCurrent = position >= 1 && static_cast<int>(steps.size()) >= position &&
                                  steps[static_cast<size_t>(position - 1)] != nullptr && !openNewStep;
    if (mergeIntoCurrent)
    {
        auto& events = steps[static_cast<size_t>(position - 1)]->events;
        // Searches newest first. A merged event replaces both the old and the incoming one and
        // moves to the end of the step; it must be a new object, because reset() destroys the
        // incoming event.
        for (size_t i = events.size(); i-- > 0;)
        {
            if (UndoableEvent* merged = events[i]->createCoalescedEvent(event.get()))
            {
                event.reset(merged);
                events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        events.push_back(std::move(event));
    }
    else
    {
        auto step = std::make_unique<UndoableEventSet>();
        step->events.push_back(std::move(event));
        steps.insert(steps.begin() + position, std::move(step));
        ++position;
    }
    openNewStep = false;

    // Drops the redo tail. With five steps and position 3, a new step goes into slot 3, position
    // becomes 4, and the two steps behind it leave the history.
    if (static_cast<int>(steps.size()) > position)
    {
        // Holds only the latest dropped tail; the previous one is destroyed here.
        discardedSteps.clear();
        for (auto it = steps.begin() + position; it != steps.end(); ++it)
            discardedSteps.push_back(std::move(*it));
        steps.erase(steps.begin() + position, steps.end());
    }
    // Removing the oldest step shifts the others down, so `position` follows to keep naming the
    // same step: with a limit of 50, a 51st step brings it from 51 back to 50.
    while (position > 0 && static_cast<int>(steps.size()) > maxSteps)
    {
        steps.erase(steps.begin());
        --position;
    }
}

void HistoryManager::beginNewStep()
{
    std::lock_guard<std::mutex> lock(mutex);
    openNewStep = true;
}

void HistoryManager::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    clearLocked();
}

void HistoryManager::clearLocked()
{
    // `discardedSteps` and the new-step mark stay as they are. The caller must hold the mutex,
    // which isn't recursive.
    steps.clear();
    position = 0;
}

void HistoryManager::undo()
{
    // The step is taken out of the history under the lock and a new step is marked, so a change arriving
    // from another thread meanwhile can neither merge into it nor destroy it; its slot stays empty.
    std::unique_ptr<UndoableEventSet> step;
    size_t slot = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (position <= 0 || static_cast<int>(steps.size()) < position)
            return;
        slot = static_cast<size_t>(position - 1);
        if (steps[slot] == nullptr)
            return;
        openNewStep = true;
        step = std::move(steps[slot]);
    }
    // Events run outside the lock; only this (message) thread moves through the history.
    bool ok = true;
    // Last event first, so each one finds the state it left behind when it was performed.
    for (size_t i = step->events.size(); i-- > 0;)
    {
        UndoableEvent& e = *step->events[i];
        if (e.changesNothing())
            continue;
        if (!e.undo())
        {
            ok = false;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A change recorded meanwhile moved the history on: what was undone no longer lines up with it.
        const bool inPlace = position >= 1 && static_cast<size_t>(position - 1) == slot && slot < steps.size() &&
                             steps[slot] == nullptr;
        // A failed event leaves the step half undone, and no recorded step describes that state,
        // so the whole history goes. The same happens if another change moved `position`: from 3
        // to 4, say, while slot 2 was out.
        if (ok && inPlace)
        {
            steps[slot] = std::move(step);
            --position;
        }
        else
            clearLocked();
    }
    // Marked again because a change recorded during the undo has used up the first mark. Without
    // it the next change could merge into an earlier step.
    beginNewStep();
    if (listener != nullptr)
        listener->onStateLoaded(false, false);
}

void HistoryManager::redo()
{
    std::unique_ptr<UndoableEventSet> step;
    size_t slot = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (position < 0 || static_cast<int>(steps.size()) <= position)
            return;
        slot = static_cast<size_t>(position);
        if (steps[slot] == nullptr)
            return;
        // A change arriving during the redo then opens its own step instead of merging into the
        // one before the slot.
        openNewStep = true;
        step = std::move(steps[slot]);
    }
    bool ok = true;
    // Forward, in the order the events were recorded; undo() runs them backwards.
    for (auto& e : step->events)
    {
        if (e->changesNothing())
            continue;
        if (!e->perform())
        {
            ok = false;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        const bool inPlace = position >= 0 && static_cast<size_t>(position) == slot && slot < steps.size() &&
                             steps[slot] == nullptr;
        // Only a step redone completely goes back and counts as in force; otherwise the history is
        // emptied, as in undo().
        if (ok && inPlace)
        {
            steps[slot] = std::move(step);
            ++position;
        }
        else
            clearLocked();
    }
    beginNewStep();
    if (listener != nullptr)
        listener->onStateLoaded(false, false);
}

int HistoryManager::getPosition() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return position;
}

int HistoryManager::getStepCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(steps.size());
}

bool HistoryManager::canUndo() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return position > 0 && static_cast<int>(steps.size()) >= position;
}

bool HistoryManager::canRedo() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return position >= 0 && static_cast<int>(steps.size()) > position;
}
} // namespace Korvel::DSP
