#pragma once

#include "dsp/framework/Fraction.h"
#include "dsp/framework/ParameterFunctions.h"
#include "dsp/framework/ParameterUnit.h"

#include <string>
#include <vector>

namespace Korvel::DSP
{
// Builds the value/text functions and buffer conversions parameters carry. Every factory copies what
// it captures, so the returned function outlives the caller's lists. Buffer conversions run on the
// audio thread inside modulation: they neither allocate nor lock.
class ParameterFunctionUtils
{
    // Declared first: the global function objects below call them.
    static std::string booleanText(float value);
    static std::string millisecondsText(float value);
    static std::string hertzText(float value);
    static float millisecondsFromText(const std::string& text);
    static float hertzFromText(const std::string& text);
    static float rateFromText(const std::string& text);

public:
    // Fixed-point text of the float's exact value, correctly rounded (ties to even). With
    // `removeLeadingZero` the 0 before the point goes: 0.50 -> .50, -0.25 -> -.25.
    static std::string stringWithDecimals(float value, int decimals, bool removeLeadingZero);
    static StringFromValueFunction getStringFromValueFunction(int decimals, std::string suffix,
                                                              bool removeLeadingZero);
    // The unit's value text; decimals < 0 asks for the unit's default number of decimals.
    static StringFromValueFunction getDefaultStringFromValueFunction(ParameterUnit unit, int decimals);
    // The unit's text parser, or an empty function for units that have none.
    static ValueFromStringFunction getDefaultValueFromStringFunction(ParameterUnit unit);

    // Round to the nearest integer, halves away from zero; min and max are ignored.
    static BufferConversionFunction getBoolSnapFunction();
    static BufferConversionFunction getIntSnapFunction();

    // Index buffer -> fraction values, and values -> nearest index (ties keep the lower index).
    static BufferConversionFunction getFractionIndexToValueFunction(std::vector<Fraction> fractions);
    static BufferConversionFunction getFractionValueToIndexFunction(std::vector<Fraction> fractions);
    // Index -> "Off", "1bar", "4bars" or "3/16".
    static StringFromValueFunction getFractionStringFromValueFunction(std::vector<Fraction> fractions,
                                                                      std::string suffix);
    // "1/4", "0.25" and ".25" all give the index of the fraction nearest to 0.25.
    static ValueFromStringFunction getFractionValueFromStringFunction(std::vector<Fraction> fractions);
    // Whole-text, case-insensitive match against the choices, else the number in the text.
    static ValueFromStringFunction getChoiceValueFromStringFunction(std::vector<std::string> choices);
    // What that function gives, for choices that may still grow: compared as they are at the call.
    static float choiceValueFromString(const std::vector<std::string>& choices, const std::string& text);

    // Inline so that they are built before any table of parameters in a file that includes this header.
    static inline const StringFromValueFunction booleanStringFromValueFuntion = [](float v, int)
    { return booleanText(v); };
    static inline const StringFromValueFunction millisecondsStringFromValueFuntion = [](float v, int)
    { return millisecondsText(v); };
    static inline const ValueFromStringFunction millisecondsValueFromStringFuntion = [](const std::string& t)
    { return millisecondsFromText(t); };
    static inline const StringFromValueFunction hertzStringFromValueFuntion = [](float v, int)
    { return hertzText(v); };
    static inline const ValueFromStringFunction hertzValueFromStringFuntion = [](const std::string& t)
    { return hertzFromText(t); };
    // A rate in hertz is shown as its period.
    static inline const StringFromValueFunction rateStringFromValueFuntion = [](float v, int)
    { return millisecondsText(v != 0.0f ? 1000.0f / v : 0.0f); };
    static inline const ValueFromStringFunction rateValueFromStringFuntion = [](const std::string& t)
    { return rateFromText(t); };
};
} // namespace Korvel::DSP
