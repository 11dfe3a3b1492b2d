#pragma once

#include "dsp/framework/ParameterAttributes.h"

#include <string>
#include <vector>

namespace Korvel::DSP
{
// A choice among texts: the value is the index. The unit argument has no effect.
class ChoiceParameterAttributes : public ParameterAttributes<ChoiceParameterAttributes>
{
public:
    explicit ChoiceParameterAttributes(std::vector<std::string> choiceTexts,
                                       ParameterUnit = ParameterUnit::None)
        : ParameterAttributes(ParameterUnit::None), choices(std::move(choiceTexts))
    {
        maxValue = static_cast<float>(choices.size()) - 1.0f;
        valueFromStringFunction = ParameterFunctionUtils::getChoiceValueFromStringFunction(choices);
    }

    std::vector<std::string> choices;
};
} // namespace Korvel::DSP
