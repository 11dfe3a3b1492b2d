/*
 * Drives undo and redo against a small map of values. Each change is a heap-allocated event handed
 * to the manager's perform(), which runs it and files it under the current step; beginNewStep()
 * makes the next change open another step, and changes of one key within a step merge into one
 * event. Undo and redo then move a position through the steps, and a counting listener records how
 * often they report. The last test covers a separate matter: passing the manager pointer down a
 * tree of users.
 */
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/HistoryUser.h"

#include <gtest/gtest.h>

#include <map>

using namespace Korvel::DSP;

namespace
{
// A change of one slot of a small model, merging like a parameter change.
struct Model
{
    // A key not written yet reads as 0.0f, because operator[] inserts a zero; tests rely on 0 as
    // the start value.
    std::map<int, float> values;
};

class SetEvent : public UndoableEvent
{
public:
    SetEvent(Model& m, int k, float newV, float oldV) : model(m), key(k), newValue(newV), oldValue(oldV) {}
    // The old value is read from the model here, so an event must be built before its slot is
    // written. The lookup also creates a missing slot.
    SetEvent(Model& m, int k, float newV) : SetEvent(m, k, newV, m.values[k]) {}
    bool perform() override
    {
        model.values[key] = newValue;
        // False here means "no difference", not an error. undo() answers the same way, and
        // changesNothing() tells such an event from one that really failed.
        return oldValue != newValue;
    }
    bool undo() override
    {
        model.values[key] = oldValue;
        return oldValue != newValue;
    }
    UndoableEvent* createCoalescedEvent(UndoableEvent* later) override
    {
        auto* l = dynamic_cast<SetEvent*>(later);
        // A null result refuses the merge, so both events stay separate: another event type or
        // another key.
        if (l == nullptr || l->key != key)
            return nullptr;
        // Spans both changes: 0 -> 1 followed by 1 -> 2 becomes 0 -> 2. The result is a new object
        // and neither source is altered.
        return new SetEvent(model, key, l->newValue, oldValue);
    }
    bool changesNothing() const override { return oldValue == newValue; }

    Model& model;
    int key;
    float newValue, oldValue;
};

class FailingEvent : public UndoableEvent
{
public:
    bool perform() override { return true; }
    bool undo() override { return false; }
};

struct CountingListener : StateListener
{
    void onStateLoaded(bool clearDsp, bool clearHistory) override
    {
        ++calls;
        EXPECT_FALSE(clearDsp);
        EXPECT_FALSE(clearHistory);
    }
    int calls = 0;
};

struct History : ::testing::Test
{
    void SetUp() override { history.setListener(&listener); }
    void change(int key, float value) { history.perform(new SetEvent(model, key, value)); }
    void gesture(int key, float value)
    {
        history.beginNewStep();
        change(key, value);
    }
    // Events keep a reference to the model, so it is declared before the history and outlives it.
    Model model;
    HistoryManager history;
    CountingListener listener;
};
} // namespace

TEST_F(History, KeepsTheNewestFiftySteps)
{
    // The steps run 0 -> 1 up to 50 -> 51. With the first one dropped, 50 undos end at 1 and the
    // remaining 10 have nothing to do.
    for (int i = 1; i <= 51; ++i)
        gesture(0, static_cast<float>(i));
    EXPECT_EQ(history.getStepCount(), 50);
    EXPECT_EQ(history.getPosition(), 50);
    for (int i = 0; i < 60; ++i)
        history.undo();
    EXPECT_EQ(model.values[0], 1.0f) << "the oldest step (0 -> 1) was dropped";
    EXPECT_EQ(history.getPosition(), 0);
}

TEST_F(History, ChangesWithinAGestureMergeAndUndoTogether)
{
    gesture(0, 1.0f);
    change(0, 2.0f);
    change(0, 3.0f);
    // Another key cannot merge, so the step now holds two events, 0 -> 3 and 0 -> 5, which undo
    // together.
    change(1, 5.0f);
    EXPECT_EQ(history.getStepCount(), 1);
    gesture(0, 7.0f);
    EXPECT_EQ(history.getStepCount(), 2);

    history.undo();
    EXPECT_EQ(model.values[0], 3.0f);
    history.undo();
    EXPECT_EQ(model.values[0], 0.0f) << "merged back to the value before the first change";
    EXPECT_EQ(model.values[1], 0.0f);
    history.redo();
    EXPECT_EQ(model.values[0], 3.0f);
    EXPECT_EQ(model.values[1], 5.0f);
    // Two undos and one redo; performing changes does not notify.
    EXPECT_EQ(listener.calls, 3);
}

TEST_F(History, UndoAtTheStartAndRedoAtTheEndDoNothingAndNotifyNobody)
{
    history.undo();
    history.redo();
    gesture(0, 1.0f);
    history.redo();
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(history.getPosition(), 1);
}

TEST_F(History, ANewChangeAfterUndoCutsTheRedoPath)
{
    gesture(0, 1.0f);
    gesture(0, 2.0f);
    gesture(0, 3.0f);
    history.undo();
    history.undo();
    change(0, 9.0f); // undo marked a new step, so this opens step 2
    // Two undos left position 1 of 3. The new change discards steps 2 and 3 and is stored as 1 ->
    // 9.
    EXPECT_EQ(history.getStepCount(), 2);
    EXPECT_FALSE(history.canRedo());
    history.redo();
    EXPECT_EQ(model.values[0], 9.0f);
    history.undo();
    EXPECT_EQ(model.values[0], 1.0f);
}

TEST_F(History, AChangeThatChangesNothingIsNotRecorded)
{
    gesture(0, 0.0f);
    EXPECT_EQ(history.getStepCount(), 0);
}

TEST_F(History, ADragBackToItsStartUndoesWithoutLosingTheHistory)
{
    gesture(1, 4.0f);
    gesture(0, 1.0f);
    change(0, 0.0f); // merged: 0 -> 0
    history.undo();  // a no-op step, not a failure
    EXPECT_EQ(history.getPosition(), 1);
    history.undo();
    EXPECT_EQ(model.values[1], 0.0f);
    history.redo();
    history.redo();
    EXPECT_EQ(history.getPosition(), 2);
    EXPECT_EQ(model.values[1], 4.0f);
}

TEST_F(History, AFailingUndoClearsTheHistoryButStillNotifies)
{
    gesture(0, 1.0f);
    history.beginNewStep();
    history.perform(new FailingEvent);
    // The failure also discards the earlier good step, so nothing is left to undo.
    history.undo();
    EXPECT_EQ(history.getStepCount(), 0);
    EXPECT_EQ(history.getPosition(), 0);
    EXPECT_EQ(listener.calls, 1);
    change(0, 2.0f);
    EXPECT_EQ(history.getPosition(), 1) << "the next change opens a new step";
}

TEST_F(History, ClearKeepsTheNewStepMark)
{
    gesture(0, 1.0f);
    history.clear();
    EXPECT_EQ(history.getStepCount(), 0);
    // Opens a step without beginNewStep(); the next change merges into it as 1 -> 3, since clear()
    // left the model at 1.
    change(0, 2.0f);
    change(0, 3.0f);
    EXPECT_EQ(history.getStepCount(), 1);
    history.undo();
    EXPECT_EQ(model.values[0], 1.0f);
}

TEST(HistoryUser, HandsTheManagerDownTheTree)
{
    HistoryManager manager;
    HistoryUser root, child, grandchild;
    child.addHistoryUser(&grandchild);
    root.addHistoryUser(&child);
    EXPECT_EQ(grandchild.getHistoryManager(), nullptr);
    // Reaches users linked earlier, two levels down; a user added later receives the manager on
    // being added.
    root.setHistoryManager(&manager);
    EXPECT_EQ(grandchild.getHistoryManager(), &manager);
    HistoryUser late;
    root.addHistoryUser(&late);
    EXPECT_EQ(late.getHistoryManager(), &manager);
}
