/*
 * Passes a macro parameter through as a modulation signal: resolveParameters() looks up its
 * source, then processBlock() binds it to a fresh record and has the Macro block write it out.
 */
#include "dsp/modulation/MacroModulator.h"

#include "dsp/modulation/ParameterBinding.h"

namespace Korvel::DSP
{
MacroModulator::MacroModulator(std::string modulatorName, Nullable<unsigned long> parameter)
    : Modulator(std::move(modulatorName)), macro(std::make_shared<Macro>()), macroParameter(parameter)
{
    addProcessBlock(macro);
    addModulableParameters(macroParameter);
}

void MacroModulator::resolveParameters()
{
    macroValue = ParameterBinding::resolveSource(*parameterList, macroParameter);
}

void MacroModulator::processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels)
{
    MacroData m;
    m.output = data.output;
    ParameterBinding::bind(m.value, macroValue, voiceIndex, parameterBufferOffset);
    macro->processBlock(m, n, outputRange(data, channels));
    // Only known after bind(): a settled knob fills the block with one value, a ramp does not.
    outputHoldsOneValue = m.value.isConstant();
}
} // namespace Korvel::DSP
