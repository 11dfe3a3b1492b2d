/*
 * Holds both sides of one change to a string-array parameter, so that it can be applied, taken
 * back and applied again through setValuesInternal.
 */
#pragma once

#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/UndoableEvent.h"

#include <vector>

namespace Korvel::DSP
{
// A new content of a string-array parameter, by positions or by values. Never merged; always succeeds.
class StringArrayUndoableEvent : public UndoableEvent
{
public:
    using Value = StringArrayParameter::Value;

    StringArrayUndoableEvent(StringArrayParameter* parameter,
                             std::vector<Nullable<unsigned long>> newPositions, std::vector<Value> newValues,
                             std::vector<Value> oldValues, bool byPositions)
        : parameter(parameter), newPositions(std::move(newPositions)), newValues(std::move(newValues)),
          oldValues(std::move(oldValues)), byPositions(byPositions)
    {
    }

    bool perform() override
    {
        // The list is passed on without being moved from, so the event still has it for a perform
        // that follows an undo.
        if (byPositions)
            parameter->setValuesInternal(newPositions);
        else
            parameter->setValuesInternal(newValues);
        return true;
    }
    bool undo() override
    {
        // Goes back by values even when the change was made by positions.
        parameter->setValuesInternal(oldValues);
        return true;
    }

    // Not owned: the parameter has to outlive the event.
    StringArrayParameter* parameter;
    std::vector<Nullable<unsigned long>> newPositions;
    std::vector<Value> newValues;
    std::vector<Value> oldValues;
    bool byPositions;
};
} // namespace Korvel::DSP
