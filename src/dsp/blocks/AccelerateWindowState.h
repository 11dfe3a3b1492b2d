#pragma once

#include "dsp/blocks/WindowState.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
// A line of history values followed by one block's new values, as the vector layer's FIR and
// sliding-maximum routines read them.
class AccelerateWindowState : public WindowState
{
public:
    static constexpr unsigned long kSize = 6144;

    void clear() override { Vec::clear(values, kSize); }

    float values[kSize] = {};
};
} // namespace Korvel::DSP
