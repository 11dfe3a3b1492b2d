#pragma once

#include "dsp/framework/Visualizable.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace Korvel::DSP
{
// A visualizable whose display is switched on and off from any thread (the parameter path, the
// editor opening or closing) while the list hears the start and end reports only from the audio
// thread, in postProcess. So the reports of one visualizable keep their order whichever thread asked.
class DeferredVisualizable : public Visualizable
{
public:
    // Any thread.
    void showDisplay()
    {
        value.state.exchange(VisualizableValue::kShown);
        startPending.exchange(true);
        raiseReportFlag();
    }
    void endDisplay()
    {
        value.state.exchange(VisualizableValue::kEnded);
        raiseReportFlag();
    }

    // While no other thread holds it yet: the flag a show or end raises, after its state is stored, so
    // that an owner reporting many visualizables calls them only in blocks after something was asked.
    void setReportFlag(std::atomic<bool>* flag) { reportFlag = flag; }

    // Audio thread, once per block after the core sent its shown values.
    void reportDisplayChanges()
    {
        // Read first: the feedback gate reports every block, and an exchange is a locked write nobody needs.
        if (startPending.load(std::memory_order_relaxed) && startPending.exchange(false) &&
            value.state.load() == VisualizableValue::kShown)
        {
            // Nothing is worked out for a display while none is shown: every value differs from these, so the
            // next block publishes all of them, moved or not.
            std::fill(value.lastValues.begin(), value.lastValues.end(), std::numeric_limits<float>::quiet_NaN());
            if (listener != nullptr) listener->onVisualizationStarted(this);
        }
        if (value.state.load() == VisualizableValue::kEnded)
        {
            if (listener != nullptr) listener->onVisualizationEnded(this);
            // A show that came in meanwhile stays: its start is reported at the next block.
            std::int32_t ended = VisualizableValue::kEnded;
            value.state.compare_exchange_strong(ended, VisualizableValue::kNotShown);
        }
    }

private:
    void raiseReportFlag()
    {
        if (reportFlag != nullptr) reportFlag->store(true, std::memory_order_release);
    }

    std::atomic<bool> startPending{false};
    std::atomic<bool>* reportFlag = nullptr;
};
} // namespace Korvel::DSP
