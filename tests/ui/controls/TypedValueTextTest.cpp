/*
 * Pins what typedValueText makes of typed text: an entry of the value list in the list's own
 * spelling, a number with its blanks taken out, or nullopt for the rest.
 */
#include "ui/controls/TypedValueText.h"

#include <gtest/gtest.h>

namespace Korvel::UI
{
TEST(TypedValueText, NumbersLoseTheirBlanksValueTextsStayAndJunkIsNoValue)
{
    const juce::StringArray filterTypes{"Low Pass", "High Pass", "2 Pole"};
    struct Case
    {
        const char* typed;
        std::optional<juce::String> expected;
    };
    // "2 pole" starts like a number, so getting "2 Pole" and not "2pole" shows that the list match
    // wins over the number.
    for (const auto& c :
         {Case{"1 000", juce::String("1000")}, Case{" -3 dB", juce::String("-3dB")},
          Case{".5", juce::String(".5")}, Case{"+12", juce::String("+12")},
          Case{"-.25 s", juce::String("-.25s")}, Case{"Low Pass", juce::String("Low Pass")},
          Case{"  low pass ", juce::String("Low Pass")}, Case{"2 pole", juce::String("2 Pole")},
          Case{"abc", std::nullopt}, Case{"", std::nullopt}, Case{"   ", std::nullopt},
          Case{"-", std::nullopt}, Case{".x", std::nullopt}, Case{"LowPass", std::nullopt},
          Case{"Pass", std::nullopt}})
        EXPECT_EQ(typedValueText(c.typed, filterTypes), c.expected) << '"' << c.typed << '"';
}
} // namespace Korvel::UI
