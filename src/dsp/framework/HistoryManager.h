#pragma once

#include "dsp/framework/StateListener.h"
#include "dsp/framework/UndoableEvent.h"
#include "dsp/framework/UndoableEventSet.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Korvel::DSP
{
// The undo history of one instance: steps of merged parameter changes, at most `maxSteps`.
// A step is everything between two beginNewStep() marks; the editor marks one at the start of every
// gesture, so one drag is one step. Never touched by the audio thread.
class HistoryManager
{
public:
    static constexpr int kDefaultMaxSteps = 50;

    explicit HistoryManager(int maxSteps = kDefaultMaxSteps) : maxSteps(maxSteps) {}
    virtual ~HistoryManager() = default;
    HistoryManager(const HistoryManager&) = delete;
    HistoryManager& operator=(const HistoryManager&) = delete;

    // A thread that may allocate and wait (the message thread). Takes ownership; performs the event and
    // records it. Host automation on the audio thread sets values without it.
    void perform(UndoableEvent* event);
    // Message thread: the next change opens a new step.
    void beginNewStep();
    // Empties the history (not the new-step mark).
    void clear();
    // Message thread. Both mark a new step and tell the listener afterwards.
    void undo();
    void redo();

    void setListener(StateListener* l) { listener = l; }
    StateListener* getListener() const { return listener; }

    // Read access for tests and the editor's button states.
    int getPosition() const;
    int getStepCount() const;
    bool canUndo() const;
    bool canRedo() const;

private:
    void clearLocked();

    StateListener* listener = nullptr;
    std::vector<std::unique_ptr<UndoableEventSet>> steps;
    std::vector<std::unique_ptr<UndoableEventSet>> discardedSteps;
    int maxSteps;
    int position = 0;
    bool openNewStep = true;
    mutable std::mutex mutex;
};
} // namespace Korvel::DSP
