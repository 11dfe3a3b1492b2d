#include "ui/controls/TypedValueText.h"

namespace Korvel::UI
{
namespace
{
bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// A sign at most, then a digit or a point before a digit: "-3dB", ".5", "+12".
bool startsWithNumber(const juce::String& text)
{
    auto at = text.getCharPointer();
    if (*at == '-' || *at == '+') ++at;
    if (*at == '.') ++at;
    return isDigit(*at);
}
} // namespace

std::optional<juce::String> typedValueText(const juce::String& typed, const juce::StringArray& valueTexts)
{
    const auto trimmed = typed.trim();
    for (const auto& valueText : valueTexts)
        if (valueText.isNotEmpty() && valueText.equalsIgnoreCase(trimmed)) return valueText;

    const auto compact = typed.removeCharacters(" ");
    if (startsWithNumber(compact)) return compact;
    return std::nullopt;
}
} // namespace Korvel::UI
