/*
 * Builds the functions that turn parameter values into display text, parse typed text back, and
 * snap or convert whole buffers of values. The get... functions return callables that own copies
 * of their lists and suffixes, so they outlive the arguments they were made from. For fraction
 * parameters the value is an index into the list: one conversion maps indices to fraction values,
 * the other finds the nearest index, and the text functions also work in indices. Buffer
 * conversions overwrite their input and have a separate path for a single value, which follows the
 * same rounding and clipping rules.
 */
#include "dsp/framework/ParameterFunctionUtils.h"

#include "dsp/framework/StringHelper.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Korvel::DSP
{
namespace
{
// Clamps like Vec::clip, so the one-value paths agree with the buffer paths (NaN -> low).
float clampLikeClip(float x, float low, float high)
{
    // Written as a negated comparison so that NaN, which fails each comparison, leaves here with
    // the low bound.
    if (!(x >= low)) return low;
    return x > high ? high : x;
}

// Index of the first value nearest to x; a later value must be strictly closer to win. 0 for an empty
// list and for NaN.
float nearestIndex(const std::vector<float>& values, float x)
{
    std::size_t best = 0;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const float distance = std::fabs(values[i] - x);
        // The strict comparison keeps the earlier entry on a tie: for 0.25 and 0.5, an x of 0.375
        // is 0.125 from both and gives index 0. It is also false for NaN, so the index stays 0.
        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<float>(best);
}

std::vector<float> valuesOf(const std::vector<Fraction>& fractions)
{
    std::vector<float> values;
    values.reserve(fractions.size());
    for (const auto& f : fractions)
        values.push_back(f.value);
    return values;
}

// One value: round halves away from zero. Buffers: the vector routine with the same rule.
void roundInPlace(float* buffer, unsigned long count)
{
    if (count == 1)
        buffer[0] = std::round(buffer[0]);
    else
        Vec::roundToNearest(buffer, buffer, count);
}

std::string lowerAscii(std::string s)
{
    // Only A to Z change; other bytes, such as those of UTF-8 sequences, pass through untouched.
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

std::string ParameterFunctionUtils::stringWithDecimals(float value, int decimals, bool removeLeadingZero)
{
    // printf treats a negative precision as if none were given and would print six decimals.
    decimals = std::max(decimals, 0);
    // printf formats the exact binary value and rounds ties to even.
    const double exact = static_cast<double>(value);
    // The first call only measures the text. The second writes it, with one more byte allowed for
    // the terminator, which lands on the string's own closing null.
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, exact)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, exact);
    if (removeLeadingZero)
    {
        // Skips the minus sign: 0.5 with two decimals becomes ".50" and -0.5 becomes "-.50". The
        // digit is erased without a look at it, so the flag is for values that print with a
        // leading 0.
        const std::size_t at = value < 0.0f ? 1 : 0;
        if (at < text.size()) text.erase(at, 1);
    }
    return text;
}

StringFromValueFunction ParameterFunctionUtils::getStringFromValueFunction(int decimals, std::string suffix,
                                                                           bool removeLeadingZero)
{
    return [decimals, suffix = std::move(suffix), removeLeadingZero](float value, int)
    { return stringWithDecimals(value, decimals, removeLeadingZero) + suffix; };
}

StringFromValueFunction ParameterFunctionUtils::getDefaultStringFromValueFunction(ParameterUnit unit,
                                                                                  int decimals)
{
    // A requested count of zero or more replaces the unit's default: 50 percent reads "50%" with
    // -1 and "50.00%" with 2.
    auto plain = [decimals](int defaultDecimals, const char* suffix)
    { return getStringFromValueFunction(decimals >= 0 ? decimals : defaultDecimals, suffix, false); };
    switch (unit)
    {
    // This unit and the next two return fixed functions, so `decimals` has no effect on them.
    case ParameterUnit::Milliseconds:
        return millisecondsStringFromValueFuntion;
    case ParameterUnit::Rate:
        return rateStringFromValueFuntion;
    case ParameterUnit::Hertz:
        return hertzStringFromValueFuntion;
    case ParameterUnit::Percent:
        return plain(0, "%");
    case ParameterUnit::Seconds:
        return plain(1, "s");
    case ParameterUnit::Semitones:
        return plain(0, "st");
    case ParameterUnit::Decibels:
        return plain(0, "dB");
    case ParameterUnit::None:
    default:
        return plain(1, "");
    }
}

ValueFromStringFunction ParameterFunctionUtils::getDefaultValueFromStringFunction(ParameterUnit unit)
{
    switch (unit)
    {
    case ParameterUnit::Milliseconds:
        return millisecondsValueFromStringFuntion;
    case ParameterUnit::Rate:
        return rateValueFromStringFuntion;
    case ParameterUnit::Hertz:
        return hertzValueFromStringFuntion;
    // The other units have no parser here; a caller must test for the empty function before
    // calling it.
    default:
        return {};
    }
}

std::string ParameterFunctionUtils::booleanText(float value)
{
    // Halves round away from zero, so 0.5 reads "On" and 0.49 reads "Off".
    return std::round(value) == 0.0f ? "Off" : "On";
}

std::string ParameterFunctionUtils::millisecondsText(float value)
{
    // The threshold looks at the unrounded value: 999.6 reads "1000ms", not "1.0s".
    if (value >= 1000.0f) return stringWithDecimals(value / 1000.0f, 1, false) + "s";
    return stringWithDecimals(value, 0, false) + "ms";
}

std::string ParameterFunctionUtils::hertzText(float value)
{
    // Both signs are tested so that large negative values switch unit too: -2500 reads "-2.5kHz".
    // As with milliseconds, the unrounded value decides, so 999.6 reads "1000Hz".
    if (value >= 1000.0f || value <= -1000.0f) return stringWithDecimals(value / 1000.0f, 1, false) + "kHz";
    return stringWithDecimals(value, 0, false) + "Hz";
}

float ParameterFunctionUtils::millisecondsFromText(const std::string& text)
{
    const float v = StringHelper::stringToFloat(text);
    // "ms" first: it contains "s".
    if (StringHelper::contains(text, "ms")) return v;
    if (StringHelper::contains(text, "s")) return v * 1000.0f;
    // A frequency is turned into its period: "4Hz" gives 250 ms. Zero has no period and gives 0.
    if (StringHelper::contains(text, "Hz")) return v != 0.0f ? 1000.0f / v : 0.0f;
    return v;
}

float ParameterFunctionUtils::hertzFromText(const std::string& text)
{
    const float v = StringHelper::stringToFloat(text);
    // Text without "kHz" is taken as plain hertz, so "2.5kHz" gives 2500 and "440" gives 440.
    return StringHelper::contains(text, "kHz") ? v * 1000.0f : v;
}

float ParameterFunctionUtils::rateFromText(const std::string& text)
{
    const float v = StringHelper::stringToFloat(text);
    // Times become rates in hertz: "250ms" gives 4 and "2s" gives 0.5. The "ms" test must precede
    // the "s" test, which would match it as well. A number without either unit is taken as the
    // rate itself.
    if (StringHelper::contains(text, "ms")) return v != 0.0f ? 1000.0f / v : 0.0f;
    if (StringHelper::contains(text, "s")) return v != 0.0f ? 1.0f / v : 0.0f;
    return v;
}

BufferConversionFunction ParameterFunctionUtils::getBoolSnapFunction()
{
    // The range arguments are ignored: values are rounded but not clipped, so keeping them in
    // range is left to the caller.
    return [](float, float, float* buffer, unsigned long count) { roundInPlace(buffer, count); };
}

BufferConversionFunction ParameterFunctionUtils::getIntSnapFunction()
{
    return [](float, float, float* buffer, unsigned long count) { roundInPlace(buffer, count); };
}

BufferConversionFunction
ParameterFunctionUtils::getFractionIndexToValueFunction(std::vector<Fraction> fractions)
{
    // Must be filled before the capture below moves `fractions` away and leaves nothing to copy
    // from.
    std::vector<float> values = valuesOf(fractions);
    return [fractions = std::move(fractions), values = std::move(values)](float min, float max, float* buffer,
                                                                          unsigned long count)
    {
        if (count == 0) return;
        // Going through a signed integer turns a negative index into a huge unsigned one, so at()
        // throws for it just as it does for an index past the end.
        auto valueAt = [&fractions](float index)
        { return fractions.at(static_cast<std::size_t>(static_cast<long long>(index))).value; };
        if (count == 1)
        {
            // Rounding comes before the clip: with a range of 0 to 3, 3.7 rounds to 4 and is then
            // held at 3.
            buffer[0] = valueAt(clampLikeClip(std::round(buffer[0]), min, max));
            return;
        }
        float lowest = 0.0f;
        float highest = 0.0f;
        Vec::roundClipExtent(buffer, min, max, buffer, count, lowest, highest);
        // Equal extremes mean that the whole block holds one index, so a single look-up fills it.
        if (lowest == highest)
        {
            Vec::fill(buffer, valueAt(lowest), count);
            return;
        }
        // The clip leaves no NaN unless its upper bound is one, when every index is NaN and the extremes
        // cross; otherwise they bound every index: inside the list, each is read without a check of its
        // own, four a round.
        if (lowest >= 0.0f && lowest <= highest && highest < static_cast<float>(values.size()))
        {
            const float* table = values.data();
            unsigned long i = 0;
            for (; i + 4 <= count; i += 4)
            {
                const int a = static_cast<int>(buffer[i]), b = static_cast<int>(buffer[i + 1]);
                const int c = static_cast<int>(buffer[i + 2]), d = static_cast<int>(buffer[i + 3]);
                buffer[i] = table[a];
                buffer[i + 1] = table[b];
                buffer[i + 2] = table[c];
                buffer[i + 3] = table[d];
            }
            // Takes the up to three values left over: of 10, the loop above handles 0 to 7 and
            // this one 8 and 9.
            for (; i < count; ++i)
                buffer[i] = table[static_cast<int>(buffer[i])];
            return;
        }
        // Reached when the extremes do not fit the list, for example a range up to 5 over four
        // fractions. Each index then goes through the checked look-up, which throws instead of
        // reading past the table.
        for (unsigned long i = 0; i < count; ++i)
            buffer[i] = valueAt(buffer[i]);
    };
}

BufferConversionFunction
ParameterFunctionUtils::getFractionValueToIndexFunction(std::vector<Fraction> fractions)
{
    return [values = valuesOf(fractions)](float min, float max, float* buffer, unsigned long count)
    {
        if (count == 0) return;
        if (count == 1)
        {
            // The search may pick an index outside the range, so the clip comes last. For values
            // 0.25, 0.5 and 1, an input of 0.6 is nearest to 0.5 and gives index 1, if the range
            // allows it.
            buffer[0] = clampLikeClip(nearestIndex(values, buffer[0]), min, max);
            return;
        }
        const float lowest = Vec::minValue(buffer, count);
        const float highest = Vec::maxValue(buffer, count);
        // A constant block needs one search, and a list of fewer than two values can only give
        // index 0. Just the remaining case searches per sample.
        if (lowest == highest)
            Vec::fill(buffer, nearestIndex(values, buffer[0]), count);
        else if (values.size() < 2)
            Vec::fill(buffer, 0.0f, count);
        else
            for (unsigned long i = 0; i < count; ++i)
                buffer[i] = nearestIndex(values, buffer[i]);
        // Applies to all three branches above, so a filled block obeys the range as well.
        Vec::clip(buffer, min, max, buffer, count);
    };
}

StringFromValueFunction
ParameterFunctionUtils::getFractionStringFromValueFunction(std::vector<Fraction> fractions,
                                                           std::string suffix)
{
    return [fractions = std::move(fractions), suffix = std::move(suffix)](float value, int) -> std::string
    {
        // For an empty list this is -1, and at() below throws whatever the value.
        const float last = static_cast<float>(fractions.size()) - 1.0f;
        const float index = clampLikeClip(std::round(value), 0.0f, last);
        const Fraction& f = fractions.at(static_cast<std::size_t>(static_cast<long long>(index)));
        if (f.numerator == 0) return "Off";
        // Whole numbers carry the suffix, with an "s" from 2 upwards: with the suffix " bar", 1/1
        // reads "1 bar" and 4/1 reads "4 bars". Other fractions read like "3/8", without the
        // suffix.
        if (f.denominator == 1)
        {
            std::string text = std::to_string(f.numerator) + suffix;
            if (f.numerator >= 2 && !suffix.empty()) text += "s";
            return text;
        }
        return std::to_string(f.numerator) + "/" + std::to_string(f.denominator);
    };
}

ValueFromStringFunction
ParameterFunctionUtils::getFractionValueFromStringFunction(std::vector<Fraction> fractions)
{
    return [values = valuesOf(fractions)](const std::string& text)
    {
        const auto slash = text.find('/');
        if (slash == std::string::npos) return nearestIndex(values, StringHelper::stringToFloat(text));
        const float numerator = StringHelper::stringToFloat(text.substr(0, slash));
        const float denominator = StringHelper::stringToFloat(text.substr(slash + 1));
        // "x/0" picks the last fraction, as an index like the other two paths.
        if (denominator == 0.0f) return values.empty() ? 0.0f : static_cast<float>(values.size() - 1);
        // The quotient is matched, not the digits, so "6/8" finds the same entry as "3/4". In a
        // list of 0.25, 0.5 and 0.75 both give index 2.
        return nearestIndex(values, numerator / denominator);
    };
}

float ParameterFunctionUtils::choiceValueFromString(const std::vector<std::string>& choices, const std::string& text)
{
    // Compared in place: a lower-case copy of every choice was an allocation per choice and look-up (a
    // state load looks up every modulation destination among over a hundred names).
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto sameIgnoringCase = [&](const std::string& choice)
    {
        // The sizes must be compared first: std::equal reads as many characters from `text` as the
        // choice has.
        return choice.size() == text.size() &&
               std::equal(choice.begin(), choice.end(), text.begin(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    };
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (sameIgnoringCase(choices[i])) return static_cast<float>(i);
    // Text that names no choice is read as a number and returned as the index, without being
    // limited to the list.
    return StringHelper::stringToFloat(text);
}

ValueFromStringFunction
ParameterFunctionUtils::getChoiceValueFromStringFunction(std::vector<std::string> choices)
{
    // The list is the function's own copy, lowered once here, so each later call has only the
    // typed text to convert.
    for (auto& choice : choices)
        choice = lowerAscii(choice);
    return [choices = std::move(choices)](const std::string& text)
    {
        const std::string typed = lowerAscii(text);
        // The first match wins, so of choices that differ only in case the later ones cannot be
        // reached by name.
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == typed) return static_cast<float>(i);
        return StringHelper::stringToFloat(text);
    };
}
} // namespace Korvel::DSP
