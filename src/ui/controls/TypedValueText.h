#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Korvel::UI
{
// What a value typed into the control editor hands the parameter's text parser: one of the parameter's own
// value texts when the typing names it (any case, "low pass"), else the typing without its blanks
// ("1 000" -> "1000") when that starts with a number. Anything else reads as no value at all: the parsers
// answer 0 for junk, and a typo must not jump the parameter there.
std::optional<juce::String> typedValueText(const juce::String& typed, const juce::StringArray& valueTexts);
} // namespace Korvel::UI
