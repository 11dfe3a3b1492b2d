#pragma once

#include "dsp/modulation/Macro.h"
#include "dsp/modulation/Modulator.h"
#include "dsp/modulation/ParameterBinding.h"

#include <memory>

namespace Korvel::DSP
{
class Parameter;

// A macro knob as a modulation source: its output is the macro parameter's smoothed value.
class MacroModulator : public Modulator
{
public:
    MacroModulator(std::string name, Nullable<unsigned long> macroParameter);

    void resolveParameters() override;
    // Audio thread.
    void processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels) override;

private:
    std::shared_ptr<Macro> macro;
    Nullable<unsigned long> macroParameter;
    ParameterBinding::Source macroValue;
};
} // namespace Korvel::DSP
