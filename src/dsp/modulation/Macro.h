#pragma once

#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/modulation/MacroData.h"

namespace Korvel::DSP
{
// Copies a value, ramp included, to every channel of its output.
class Macro : public ProcessBlockTemplate<MacroData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(MacroData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
