#include "dsp/framework/ParameterBase.h"

namespace Korvel::DSP
{
ParameterBase::ParameterBase(Nullable<unsigned long> parameterIndex, const std::string& name,
                             bool randomizable)
    : index(parameterIndex), ID(idFromName(name)), displayName(displayNameFromId(ID)),
      isRandomizable(randomizable)
{
}

std::string ParameterBase::idFromName(const std::string& name)
{
    const auto at = name.find("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

std::string ParameterBase::displayNameFromId(const std::string& id)
{
    auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::string result;
    // At most a blank before every character: one allocation instead of the string growing by doubling.
    result.reserve(2 * id.size());
    // Before the first character stands, as it were, a capital: a leading capital gets no blank, a
    // leading digit does.
    bool previousCapital = true;
    bool previousDigit = false;
    for (char c : id)
    {
        if ((isCapital(c) && !previousCapital) || (isDigit(c) && !previousDigit)) result += ' ';
        result += c;
        previousCapital = isCapital(c);
        previousDigit = isDigit(c);
    }
    return result;
}
} // namespace Korvel::DSP
