#pragma once

#include "dsp/framework/UndoableEvent.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// One undo step: the changes of one gesture, oldest first.
class UndoableEventSet
{
public:
    virtual ~UndoableEventSet() = default;
    std::vector<std::unique_ptr<UndoableEvent>> events;
};
} // namespace Korvel::DSP
