#pragma once

namespace Korvel::DSP
{
// Told when state was loaded (preset, saved state, undo, redo, randomisation).
class StateListener
{
public:
    virtual ~StateListener() = default;
    virtual void onStateLoaded(bool clearDsp, bool clearHistory) = 0;
};
} // namespace Korvel::DSP
