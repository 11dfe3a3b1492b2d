#pragma once

#include "dsp/framework/Fraction.h"
#include "dsp/framework/ParameterAttributes.h"

#include <algorithm>
#include <vector>

namespace Korvel::DSP
{
// A choice among musical fractions: the host and the editor see the index into `fractions`, the
// audio side the fraction's value. The list must not be empty. The unit argument has no effect.
class FractionParameterAttributes : public ParameterAttributes<FractionParameterAttributes>
{
public:
    FractionParameterAttributes(std::vector<Fraction> list, bool reversed,
                                ParameterUnit = ParameterUnit::None)
        : ParameterAttributes(ParameterUnit::None)
    {
        std::sort(list.begin(), list.end(), Fraction::compare);
        minValue = 0.0f;
        maxValue = static_cast<float>(list.size()) - 1.0f;
        if (reversed) std::reverse(list.begin(), list.end());
        fractions = std::move(list);
        valueType = ParameterValueType::Continuous;
        ratioToValueFunction = ParameterFunctionUtils::getFractionIndexToValueFunction(fractions);
        valueToRatioFunction = ParameterFunctionUtils::getFractionValueToIndexFunction(fractions);
        stringFromValueFunction =
            ParameterFunctionUtils::getFractionStringFromValueFunction(fractions, "bar");
        valueFromStringFunction = ParameterFunctionUtils::getFractionValueFromStringFunction(fractions);
    }

    // Index -> fraction value and back.
    BufferConversionFunction ratioToValueFunction;
    BufferConversionFunction valueToRatioFunction;
    std::vector<Fraction> fractions;
};
} // namespace Korvel::DSP
