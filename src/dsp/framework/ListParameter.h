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
        choices.append(kNoneText);
        // Reads the choices at the call: rebuilding a parser per added choice made a list of n choices
        // cost n^2 string copies (most of an instance's construction).
        valueFromStringFunction = [this](const std::string& text)
        { return ParameterFunctionUtils::choiceValueFromString(choices, text); };
    }
    ListParameter(const ListParameter&) = delete;
    ListParameter& operator=(const ListParameter&) = delete;

    // While the list is built: appends a choice and widens the range to it. With shared choices, every
    // holder sees the name; the others widen with widenToChoices.
    void addValue(const std::string& value)
    {
        choices.append(value);
        widenToChoices();
    }
    // Takes `names` as its choices, shared with every other holder of them, and its range over them.
    void shareChoices(const ChoiceList& names)
    {
        choices = names;
        widenToChoices();
    }
    // The range reaches the last choice (after a name was appended through another holder).
    void widenToChoices() { maxValue = static_cast<float>(choices.size()) - 1.0f; }
};
} // namespace Korvel::DSP
