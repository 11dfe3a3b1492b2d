#pragma once

#include "dsp/framework/UndoableEvent.h"

namespace Korvel::DSP
{
class Parameter;

// A change of a numeric parameter's value. Sets the value holder directly: no clamping, no conversion.
class ParameterUndoableEvent : public UndoableEvent
{
public:
    ParameterUndoableEvent(Parameter* parameter, float newValue, float oldValue)
        : parameter(parameter), newValue(newValue), oldValue(oldValue)
    {
    }

    bool perform() override;
    bool undo() override;
    // Merges with a later change of the same parameter: this one's old value, the later one's new value.
    UndoableEvent* createCoalescedEvent(UndoableEvent* later) override;
    bool changesNothing() const override { return oldValue == newValue; }

    Parameter* parameter;
    float newValue;
    float oldValue;
};
} // namespace Korvel::DSP
