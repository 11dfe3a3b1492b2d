/*
 * Stores a text directly, or wraps it in an undoable event whose perform and undo both come back
 * to setValueInternal.
 */
#include "dsp/framework/StringParameter.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/StringParameterUndoableEvent.h"

namespace Korvel::DSP
{
void StringParameter::setValue(const std::string& text)
{
    if (isUIOnly.load() || historyManager == nullptr)
    {
        setValueInternal(text);
        return;
    }
    // The current value is copied in as the old text, which undo later restores.
    historyManager->perform(new StringParameterUndoableEvent(this, text, value));
}

void StringParameter::setValueInternal(const std::string& text)
{
    value = text;
    if (!isUIOnly.load() && listener != nullptr) listener->updateStringParameter(index, text);
}
} // namespace Korvel::DSP
