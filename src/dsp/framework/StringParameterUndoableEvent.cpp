/*
 * Applies, reverts and merges text changes, writing the parameter through setValueInternal so that
 * no new history event is made.
 */
#include "dsp/framework/StringParameterUndoableEvent.h"

#include "dsp/framework/StringParameter.h"

namespace Korvel::DSP
{
bool StringParameterUndoableEvent::perform()
{
    parameter->setValueInternal(newText);
    return newText != oldText;
}

bool StringParameterUndoableEvent::undo()
{
    parameter->setValueInternal(oldText);
    return newText != oldText;
}

UndoableEvent* StringParameterUndoableEvent::createCoalescedEvent(UndoableEvent* later)
{
    auto* other = dynamic_cast<StringParameterUndoableEvent*>(later);
    // The cast also gives null for another event type. Merging "a" to "b" with "b" to "c" gives
    // "a" to "c".
    if (other == nullptr || other->parameter->index != parameter->index) return nullptr;
    return new StringParameterUndoableEvent(parameter, other->newText, oldText);
}
} // namespace Korvel::DSP
