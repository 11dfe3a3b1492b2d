/*
 * Describes one text change by its full before and after strings, so either direction is a plain
 * store and two changes merge by keeping the outer pair.
 */
#pragma once

#include "dsp/framework/UndoableEvent.h"

#include <string>

namespace Korvel::DSP
{
class StringParameter;

class StringParameterUndoableEvent : public UndoableEvent
{
public:
    StringParameterUndoableEvent(StringParameter* parameter, std::string newText, std::string oldText)
        : parameter(parameter), newText(std::move(newText)), oldText(std::move(oldText))
    {
    }

    bool perform() override;
    bool undo() override;
    UndoableEvent* createCoalescedEvent(UndoableEvent* later) override;
    bool changesNothing() const override { return oldText == newText; }

    // Not owned: perform, undo and merging dereference it, so it must outlive the event.
    StringParameter* parameter;
    std::string newText;
    std::string oldText;
};
} // namespace Korvel::DSP
