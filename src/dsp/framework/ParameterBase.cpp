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
    // Before the first character stands, as it were, a capital: a leading capital gets no blank, a
    // leading digit does.
    auto forEachCharacter = [&](auto&& take)
    {
        bool previousCapital = true;
        bool previousDigit = false;
        for (char c : id)
        {
            take(c, (isCapital(c) && !previousCapital) || (isDigit(c) && !previousDigit));
            previousCapital = isCapital(c);
            previousDigit = isDigit(c);
        }
    };
    // The blanks counted first, then the name written into its final length: one allocation, no growth.
    std::size_t blanks = 0;
    forEachCharacter([&](char, bool blankBefore) { blanks += blankBefore ? 1 : 0; });
    std::string result(id.size() + blanks, ' ');
    std::size_t at = 0;
    forEachCharacter(
        [&](char c, bool blankBefore)
        {
            if (blankBefore) ++at;
            result[at++] = c;
        });
    return result;
}
} // namespace Korvel::DSP
