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
        // Reads the choices at the call: rebuilding a parser per added choice made a list of n choices
        // cost n^2 string copies (most of an instance's construction).
        valueFromStringFunction = [this](const std::string& text)
        { return ParameterFunctionUtils::choiceValueFromString(choices, text); };
    }
    ListParameter(const ListParameter&) = delete;
    ListParameter& operator=(const ListParameter&) = delete;

    // While the list is built: appends a choice and widens the range to it.
    void addValue(const std::string& value)
    {
        choices.push_back(value);
        maxValue = static_cast<float>(choices.size()) - 1.0f;
    }
};
} // namespace Korvel::DSP
