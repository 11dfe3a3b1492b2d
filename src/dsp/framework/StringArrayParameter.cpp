/*
 * Sends a change of the list either straight to setValuesInternal or, as an event, through the
 * undo history. Both setValues overloads choose by the same test, and the event ends in
 * setValuesInternal as well.
 */
#include "dsp/framework/StringArrayParameter.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/StringArrayUndoableEvent.h"

namespace Korvel::DSP
{
StringArrayParameter::StringArrayParameter(Nullable<unsigned long> index, const std::string& name,
                                           std::vector<Value> all, std::vector<Value> defaults)
    : ArrayParameter(index, name, std::move(all), std::move(defaults))
{
    // No listener yet: nobody hears the initial content.
    setValuesInternal(defaultValues);
}

void StringArrayParameter::setValues(std::vector<Nullable<unsigned long>> positions)
{
    if (isUIOnly.load() || historyManager == nullptr)
    {
        setValuesInternal(positions);
        return;
    }
    // The current values are copied into the event before the change, for undo to put back. The
    // empty list is the one that the true flag leaves unread.
    historyManager->perform(new StringArrayUndoableEvent(this, std::move(positions), {}, values, true));
}

void StringArrayParameter::setValues(std::vector<Value> newValues)
{
    if (isUIOnly.load() || historyManager == nullptr)
    {
        setValuesInternal(newValues);
        return;
    }
    historyManager->perform(new StringArrayUndoableEvent(this, {}, std::move(newValues), values, false));
}
} // namespace Korvel::DSP
