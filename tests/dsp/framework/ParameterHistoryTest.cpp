/*
 * Drives the undo history through float parameters: every setValue on a parameter that has a
 * history manager goes into the open step, and undo and redo move a position across those steps.
 * The two fixture tests pin down what one step holds and what stepping back or forward restores.
 * The last test lets one thread set parameters while another undoes and redoes, then checks only
 * bounds that hold for any interleaving.
 */
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
struct Params : ::testing::Test
{
    void SetUp() override
    {
        a.setHistoryManager(&history);
        b.setHistoryManager(&history);
    }
    // Declared before the parameters that point to it, so it is built first and destroyed last.
    HistoryManager history;
    FloatParameter a{Nullable<unsigned long>(0), "A", 0.0f,
                     FloatParameterAttributes(0, 10, ParameterUnit::None)};
    FloatParameter b{Nullable<unsigned long>(1), "B", 0.0f,
                     FloatParameterAttributes(0, 10, ParameterUnit::None)};
};
} // namespace

TEST_F(Params, ADragAwayAndBackKeepsEarlierStepsUndoable)
{
    history.beginNewStep();
    b.setValue(4.0f);
    history.beginNewStep();
    a.setValue(3.0f);
    a.setValue(6.0f);
    a.setValue(0.0f); // back where the gesture started
    // The second step ends where it began, yet it still counts. The first undo therefore only goes
    // back over a's drag, and b keeps its 4 until the second undo.
    EXPECT_EQ(history.getStepCount(), 2);
    history.undo();
    EXPECT_EQ(history.getPosition(), 1);
    history.undo();
    EXPECT_EQ(b.getRawValue(), 0.0f);
    history.redo();
    history.redo();
    EXPECT_EQ(history.getPosition(), 2);
    EXPECT_EQ(b.getRawValue(), 4.0f);
    EXPECT_EQ(a.getRawValue(), 0.0f);
}

TEST_F(Params, OneGestureIsOneStepOverSeveralParameters)
{
    history.beginNewStep();
    a.setValue(1.0f);
    b.setValue(2.0f);
    // a is set again after b, so its two changes share a step with b's in between: undo has to
    // reach 0, not 1, and redo has to land on 3.
    a.setValue(3.0f);
    EXPECT_EQ(history.getStepCount(), 1);
    history.undo();
    EXPECT_EQ(a.getRawValue(), 0.0f);
    EXPECT_EQ(b.getRawValue(), 0.0f);
    history.redo();
    EXPECT_EQ(a.getRawValue(), 3.0f);
    EXPECT_EQ(b.getRawValue(), 2.0f);
}

// Host automation keeps setting a parameter while the message thread undoes and redoes steps of many
// events (a long step keeps the window open). Meant to run clean under AddressSanitizer and
// ThreadSanitizer too.
TEST(ParameterHistory, UndoWhileAnotherThreadSetsTheSameParameter)
{
    HistoryManager history;
    std::vector<std::unique_ptr<FloatParameter>> params;
    for (unsigned long i = 0; i < 64; ++i)
    {
        params.push_back(
            std::make_unique<FloatParameter>(Nullable<unsigned long>(i), "P" + std::to_string(i), 0.0f,
                                             FloatParameterAttributes(0, 100, ParameterUnit::None)));
        params.back()->setHistoryManager(&history);
    }
    for (int step = 1; step <= 10; ++step)
    {
        history.beginNewStep();
        for (auto& p : params)
            p->setValue(static_cast<float>(step));
    }
    FloatParameter& a = *params[0];
    std::atomic<bool> stop{false};
    std::thread automation(
        [&]
        {
            int i = 0;
            while (!stop.load())
            {
                // Two visits to the same parameter are 64 iterations apart, and 64 is no multiple
                // of 97, so each visit brings a new value (0, then 64, then 31) and is a real
                // change.
                params[static_cast<std::size_t>(i % 64)]->setValue(static_cast<float>(i % 97));
                if (++i % 500 == 0) history.beginNewStep();
            }
        });
    for (int round = 0; round < 3000; ++round)
    {
        // Two undos for each redo drift towards the oldest step; the fresh step every 40 rounds
        // gives undo something to work on again.
        if (round % 3 == 2)
            history.redo();
        else
            history.undo();
        if (round % 40 == 0)
        {
            history.beginNewStep();
            for (auto& p : params)
                p->setValue(static_cast<float>(round % 10));
        }
    }
    stop.store(true);
    // The thread uses params and stop by reference, so it must have ended before the checks below
    // and before those locals go.
    automation.join();

    const int position = history.getPosition();
    EXPECT_GE(position, 0);
    EXPECT_LE(position, history.getStepCount());
    // However many steps both threads opened, the history keeps at most 50.
    EXPECT_LE(history.getStepCount(), 50);
    // The history still works afterwards.
    history.beginNewStep();
    // Every earlier value is a whole number, so 99.5 can only come from this call and must be gone
    // after the undo.
    a.setValue(99.5f);
    history.undo();
    EXPECT_NE(a.getRawValue(), 99.5f);
}
