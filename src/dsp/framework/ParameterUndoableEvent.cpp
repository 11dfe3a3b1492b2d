/*
 * Writes the new or old value to the parameter's value holder and reports whether the two differ.
 */
#include "dsp/framework/ParameterUndoableEvent.h"

#include "dsp/framework/Parameter.h"

namespace Korvel::DSP
{
bool ParameterUndoableEvent::perform()
{
    parameter->parameterValue->setValue(newValue);
    return oldValue != newValue;
}

bool ParameterUndoableEvent::undo()
{
    parameter->parameterValue->setValue(oldValue);
    return oldValue != newValue;
}

UndoableEvent* ParameterUndoableEvent::createCoalescedEvent(UndoableEvent* later)
{
    auto* other = dynamic_cast<ParameterUndoableEvent*>(later);
    if (other == nullptr || other->parameter->index != parameter->index) return nullptr;
    // Changes 0.2 to 0.5 and 0.5 to 0.9 become one newly allocated event, 0.2 to 0.9.
    return new ParameterUndoableEvent(parameter, other->newValue, oldValue);
}
} // namespace Korvel::DSP
