#pragma once

#include "dsp/framework/ChoiceParameter.h"

namespace Korvel::DSP
{
// A chooser whose choices grow after construction; the first is always "- None -".
class ListParameter : public ChoiceParameter
{
public:
    static constexpr const char* kNoneText = "- None -";

    ListParameter(Nullable<unsigned long> index, const std::string& name) : ChoiceParameter(index, name)
    {
        choices.push_back(kNoneText);
    }

    // While the list is built: appends a choice and widens the range to it.
    void addValue(const std::string& value)
    {
        choices.push_back(value);
        maxValue = static_cast<float>(choices.size()) - 1.0f;
        valueFromStringFunction = ParameterFunctionUtils::getChoiceValueFromStringFunction(choices);
    }
};
} // namespace Korvel::DSP
