/*
 * Turns parameter ids into pointers while the tree is built, so that later reads need no lookup or
 * type test.
 */
#include "dsp/modulation/ParameterBinding.h"

#include "dsp/framework/ParameterList.h"

#include <stdexcept>
#include <string>

namespace Korvel::DSP::ParameterBinding
{
Parameter* resolve(const ParameterList& list, const Nullable<unsigned long>& id)
{
    if (!id.has_value()) throw std::out_of_range("a modulation parameter id is not set");
    // at() throws for an id beyond the list, and the cast gives null for an entry of another type,
    // so each failure ends in std::out_of_range.
    auto* parameter = dynamic_cast<Parameter*>(list.ownedParameters.at(*id).get());
    if (parameter == nullptr || parameter->parameterValue == nullptr)
        throw std::out_of_range("parameter " + std::to_string(*id) + " has no value to read");
    return parameter;
}

Source resolveSource(const ParameterList& list, const Nullable<unsigned long>& id)
{
    Parameter* parameter = resolve(list, id);
    return {parameter, dynamic_cast<ContinuousParameterValue*>(parameter->parameterValue.get())};
}
} // namespace Korvel::DSP::ParameterBinding
