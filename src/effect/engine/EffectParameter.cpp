/*
 * Binds a parameter index to its value object when the list is first seen or changes, and fetches
 * values that are not of the ramped kind.
 */
#include "effect/engine/EffectParameter.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"

#include <stdexcept>
#include <string>

using Korvel::DSP::ContinuousParameterValue;
using Korvel::DSP::Parameter;
using Korvel::DSP::ParameterList;
using Korvel::DSP::ValueContainer;

ValueContainer EffectParameter::takeOther(unsigned long voice, bool asBuffer)
{
    return asBuffer ? value->getValueAsBuffer(voice) : value->getValue(voice);
}

void EffectParameter::resolve(const ParameterList* list)
{
    if (list == nullptr) throw std::logic_error("an effect reads its parameters before it has the list");
    // Both callers have checked that the index is set.
    auto* parameter = dynamic_cast<Parameter*>(list->ownedParameters.at(*index).get());
    if (parameter == nullptr || parameter->parameterValue == nullptr)
        throw std::logic_error("parameter " + std::to_string(*index) + " has no value to read");
    // Stored only after the checks, so a throw leaves the previous binding whole.
    value = parameter->parameterValue.get();
    // Null for any other kind, which sends take() to takeOther.
    ramped = dynamic_cast<ContinuousParameterValue*>(value);
    resolvedFor = list;
}
