/*
 * Checks the functions that parameters use to show, parse, snap and convert their values.
 * Factories return callables, some of which carry a list of fractions or choices; text functions
 * take a value, parsers take a string, and conversions rewrite a buffer within a given range.
 * Fractions are addressed by list index, and several tests run a list in both directions to show
 * that nothing depends on ascending order. Conversions are run on one value and on longer buffers,
 * since both ways must agree exactly. String helper tests cover the number reading and the
 * case-insensitive search.
 */
#include "dsp/framework/ParameterFunctionUtils.h"
#include "dsp/framework/StringHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using PFU = ParameterFunctionUtils;

namespace
{
// Positions matter to the tests below: 0/1 is index 0, 3/16 is 3, 1/4 is 4, 1/1 is 6 and 4/1 is
// the last, 8.
std::vector<Fraction> ascendingFractions()
{
    return {{0, 1, 0.0f}, {1, 16, 0.0625f}, {1, 8, 0.125f}, {3, 16, 0.1875f}, {1, 4, 0.25f},
            {1, 2, 0.5f}, {1, 1, 1.0f},     {2, 1, 2.0f},   {4, 1, 4.0f}};
}

// Takes its list by value, so the caller's order stays as it was.
std::vector<Fraction> reversed(std::vector<Fraction> list)
{
    return {list.rbegin(), list.rend()};
}

float convertOne(const BufferConversionFunction& f, float min, float max, float x)
{
    // The local parameter serves as a buffer of length one, which the function overwrites.
    f(min, max, &x, 1);
    return x;
}
} // namespace

TEST(ParameterFunctionUtils, StringWithDecimalsRoundsTheExactFloat)
{
    struct Case
    {
        float value;
        int decimals;
        bool removeLeadingZero;
        const char* expected;
    };
    // Ties go to the even digit, so 2.5 gives 2 but 3.5 gives 4. Dropping the leading zero keeps
    // the sign: -0.25 becomes -.25.
    const Case cases[] = {
        {1.25f, 1, false, "1.2"},                            // exactly halfway: to the even digit
        {2.5f, 0, false, "2"},                               // same, no decimal point
        {3.5f, 0, false, "4"},     {0.15f, 1, false, "0.2"}, // 0.15f lies just above the tie
        {-1.5f, 0, false, "-2"},   {1234.5678f, 2, false, "1234.57"},
        {0.5f, 2, true, ".50"},    {-0.25f, 2, true, "-.25"},
        {7.0f, 3, false, "7.000"}, {-3.0f, -1, false, "-3"}, // negative decimals count as none
    };
    for (const auto& c : cases)
        EXPECT_EQ(PFU::stringWithDecimals(c.value, c.decimals, c.removeLeadingZero), c.expected)
            << c.value << " with " << c.decimals;
}

TEST(ParameterFunctionUtils, UnitTexts)
{
    struct Case
    {
        StringFromValueFunction f;
        float value;
        const char* expected;
    };
    // A decimals argument of -1 picks the unit's own default, so 3 seconds print as 3.0s with -1
    // and as 3s with 0. Milliseconds ignore the argument: 12 with three decimals is still 12ms. A
    // rate is shown as its period, 1000 / 3 = 333ms or 1000 / 0.5 = 2.0s, and a rate of 0 gives
    // 0ms instead of a division by zero. Booleans go by magnitude, so -0.5 is On as well.
    const Case cases[] = {
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::None, -1), 0.25f, "0.2"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Percent, -1), 49.5f, "50%"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Seconds, -1), 3.0f, "3.0s"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Seconds, 0), 3.0f, "3s"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Semitones, -1), -12.0f, "-12st"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Decibels, -1), -6.2f, "-6dB"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Decibels, 2), -6.25f, "-6.25dB"},
        {PFU::millisecondsStringFromValueFuntion, 999.6f, "1000ms"}, // threshold on the unrounded value
        {PFU::millisecondsStringFromValueFuntion, 1000.0f, "1.0s"},
        {PFU::millisecondsStringFromValueFuntion, 1250.0f, "1.2s"}, // 1.25 ties to even
        {PFU::millisecondsStringFromValueFuntion, -5.0f, "-5ms"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Milliseconds, 3), 12.0f, "12ms"},
        {PFU::hertzStringFromValueFuntion, -1500.0f, "-1.5kHz"},
        {PFU::hertzStringFromValueFuntion, 999.4f, "999Hz"},
        {PFU::hertzStringFromValueFuntion, 1000.0f, "1.0kHz"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Hertz, -1), 440.0f, "440Hz"},
        {PFU::rateStringFromValueFuntion, 0.0f, "0ms"},
        {PFU::rateStringFromValueFuntion, 3.0f, "333ms"},
        {PFU::rateStringFromValueFuntion, 4.0f, "250ms"},
        {PFU::getDefaultStringFromValueFunction(ParameterUnit::Rate, -1), 0.5f, "2.0s"},
        {PFU::booleanStringFromValueFuntion, 0.49f, "Off"},
        {PFU::booleanStringFromValueFuntion, -0.49f, "Off"},
        {PFU::booleanStringFromValueFuntion, 0.5f, "On"},
        {PFU::booleanStringFromValueFuntion, -0.5f, "On"},
        {PFU::booleanStringFromValueFuntion, 1.0f, "On"},
        {PFU::getStringFromValueFunction(2, "x", true), 0.5f, ".50x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.f(c.value, 0), c.expected) << c.value;
}

TEST(ParameterFunctionUtils, UnitParsers)
{
    struct Case
    {
        ValueFromStringFunction f;
        const char* text;
        float expected;
    };
    // A unit in the text is converted to the parser's own unit, and a bare number is taken as
    // already being in it. For milliseconds, 1.5s is 1500 and 3 hz is the period 1000 / 3; for a
    // rate, 250 ms is 1000 / 250 = 4 and 2 secs is 1 / 2. A zero that would have to be inverted
    // gives 0, not infinity.
    const Case cases[] = {
        {PFU::hertzValueFromStringFuntion, "2.5 KHZ", 2500.0f},
        {PFU::hertzValueFromStringFuntion, "440 Hz", 440.0f},
        {PFU::millisecondsValueFromStringFuntion, "1.5s", 1500.0f},
        {PFU::millisecondsValueFromStringFuntion, "250 ms", 250.0f},
        {PFU::millisecondsValueFromStringFuntion, "3 hz", 1000.0f / 3.0f},
        {PFU::millisecondsValueFromStringFuntion, "0 Hz", 0.0f},
        {PFU::millisecondsValueFromStringFuntion, "12", 12.0f},
        {PFU::rateValueFromStringFuntion, "250 ms", 4.0f},
        {PFU::rateValueFromStringFuntion, "2 secs", 0.5f},
        {PFU::rateValueFromStringFuntion, "0 ms", 0.0f},
        {PFU::rateValueFromStringFuntion, "0s", 0.0f},
        {PFU::rateValueFromStringFuntion, "5", 5.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.f(c.text), c.expected) << c.text;

    // Units without a parser return an empty function, which callers must test before calling.
    EXPECT_FALSE(PFU::getDefaultValueFromStringFunction(ParameterUnit::Percent));
    EXPECT_FALSE(PFU::getDefaultValueFromStringFunction(ParameterUnit::None));
    EXPECT_TRUE(PFU::getDefaultValueFromStringFunction(ParameterUnit::Rate));
}

TEST(StringHelper, StringToFloatNeverThrowsAndPrintsWhyItGaveZero)
{
    struct Case
    {
        const char* text;
        float expected;
        const char* printed; // prefix of the console line, "" for none
    };
    // Leading blanks are skipped and text after the number is ignored. A number too large for a
    // float gives 0, not infinity, while the word inf is accepted as infinity.
    const Case cases[] = {
        {"  12.5 ms", 12.5f, ""},
        {"+5", 5.0f, ""},
        {"-.5", -0.5f, ""},
        {".25", 0.25f, ""},
        {"1e3", 1000.0f, ""},
        {"inf", std::numeric_limits<float>::infinity(), ""},
        {"abc", 0.0f, "Invalid argument: "},
        {"", 0.0f, "Invalid argument: "},
        {"1e99", 0.0f, "Out of range error: "},
    };
    for (const auto& c : cases)
    {
        // Capturing has to start before the call and end in the same round, as GoogleTest allows
        // one stdout capture at a time.
        testing::internal::CaptureStdout();
        const float v = StringHelper::stringToFloat(c.text);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(v, c.expected) << c.text;
        // Success must stay silent, so a printed line always goes with a zero that was not read
        // from the text.
        if (*c.printed == '\0')
            EXPECT_TRUE(out.empty()) << c.text << ": " << out;
        else
        {
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // prefix check; the rest of the line is left open.
            EXPECT_EQ(out.rfind(c.printed, 0), 0u) << c.text << ": " << out;
            EXPECT_EQ(out.back(), '\n');
        }
    }
    // Kept out of the table because NaN compares unequal to itself.
    EXPECT_TRUE(std::isnan(StringHelper::stringToFloat("nan")));
}

TEST(StringHelper, ContainsIgnoresAsciiCase)
{
    EXPECT_TRUE(StringHelper::contains("2.5 KHZ", "kHz"));
    // An empty search text is found in any string, even an empty one.
    EXPECT_TRUE(StringHelper::contains("abc", ""));
    EXPECT_TRUE(StringHelper::contains("", ""));
    EXPECT_FALSE(StringHelper::contains("ab", "abc"));
    EXPECT_FALSE(StringHelper::contains("250 ms", "Hz"));
}

TEST(ParameterFunctionUtils, SnapRoundsHalvesAwayFromZeroOnBothPaths)
{
    // Halves move away from zero here, unlike the number texts above, which round ties to even:
    // 2.5 snaps to 3 but prints as 2 without decimals.
    const std::vector<float> in = {2.5f, -2.5f, 0.49f, -0.5f, 1.5f, 3.0f, -7.2f};
    const std::vector<float> expected = {3.0f, -3.0f, 0.0f, -1.0f, 2.0f, 3.0f, -7.0f};
    // Both snap functions only round. The bool one also leaves 3 as 3 instead of limiting it to
    // the range 0..1.
    for (const auto& snap : {PFU::getIntSnapFunction(), PFU::getBoolSnapFunction()})
    {
        std::vector<float> buffer = in;
        snap(0.0f, 1.0f, buffer.data(), buffer.size());
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            // Each input goes through alone and as part of the seven-value buffer, and both
            // results must match.
            EXPECT_EQ(convertOne(snap, 0.0f, 1.0f, in[i]), expected[i]) << in[i];
            EXPECT_EQ(buffer[i], expected[i]) << in[i];
        }
    }
}

TEST(ParameterFunctionUtils, FractionTexts)
{
    const auto list = ascendingFractions();
    // The text function takes an index, not a fraction's value: 6 selects 1/1, shown as 1bar. A
    // zero fraction reads Off, and a whole number above one gets a plural s.
    const auto text = PFU::getFractionStringFromValueFunction(list, "bar");
    EXPECT_EQ(text(0.0f, 0), "Off");
    EXPECT_EQ(text(-3.0f, 0), "Off");   // below the list: the first entry
    EXPECT_EQ(text(99.0f, 0), "4bars"); // beyond the list: the last entry
    EXPECT_EQ(text(3.0f, 0), "3/16");
    EXPECT_EQ(text(2.5f, 0), "3/16"); // halves away from zero
    EXPECT_EQ(text(6.0f, 0), "1bar");
    EXPECT_EQ(text(7.0f, 0), "2bars");
    // With no suffix there is no plural s either.
    EXPECT_EQ(PFU::getFractionStringFromValueFunction(list, "")(7.0f, 0), "2");
}

TEST(ParameterFunctionUtils, FractionTextsParseToTheNearestIndex)
{
    for (const auto& list : {ascendingFractions(), reversed(ascendingFractions())})
    {
        const auto parse = PFU::getFractionValueFromStringFunction(list);
        float quarter = -1.0f;
        // In this list of nine, 1/4 sits in the middle, so it has index 4 in both orders. The
        // start value of -1 would make the checks fail if the entry were missing.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].numerator == 1 && list[i].denominator == 4) quarter = static_cast<float>(i);
        EXPECT_EQ(parse("1/4"), quarter);
        EXPECT_EQ(parse("0.25"), quarter);
        EXPECT_EQ(parse(".25"), quarter);
        // Matching goes by value, not by spelling: 2/8 is 0.25 and so finds 1/4.
        EXPECT_EQ(parse("2/8"), quarter);
        const float lastIndex = static_cast<float>(list.size() - 1);
        // The captured output is thrown away; just the returned index counts here.
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse("1/0"), lastIndex); // a zero denominator picks the last entry, as an index
        EXPECT_EQ(parse("1/x"), lastIndex);
        testing::internal::GetCapturedStdout();
    }
}

TEST(ParameterFunctionUtils, NearestIndexTiesKeepTheLowerIndex)
{
    // 0.375 lies exactly between 0.25 and 0.5, and all three are exact in binary, so this is a
    // true tie. Index 0 wins in either order, which shows that the position decides and not the
    // smaller value.
    const std::vector<Fraction> pair = {{1, 4, 0.25f}, {1, 2, 0.5f}};
    const std::vector<Fraction> equal = {{2, 8, 0.25f}, {1, 4, 0.25f}};
    EXPECT_EQ(PFU::getFractionValueFromStringFunction(pair)("0.375"), 0.0f);
    EXPECT_EQ(PFU::getFractionValueFromStringFunction(reversed(pair))("0.375"), 0.0f);
    // With equal values the first entry wins, although the text spells out the second.
    EXPECT_EQ(PFU::getFractionValueFromStringFunction(equal)("1/4"), 0.0f);
    EXPECT_EQ(convertOne(PFU::getFractionValueToIndexFunction(equal), 0.0f, 1.0f, 0.25f), 0.0f);
}

TEST(ParameterFunctionUtils, FractionIndexAndValueRoundTripInBothOrders)
{
    for (const auto& list : {ascendingFractions(), reversed(ascendingFractions())})
    {
        const auto toValue = PFU::getFractionIndexToValueFunction(list);
        const auto toIndex = PFU::getFractionValueToIndexFunction(list);
        const float max = static_cast<float>(list.size() - 1);
        std::vector<float> buffer;
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const float index = static_cast<float>(i);
            // Index to value and back must return the same index, which works because no two
            // values in this list are equal.
            const float value = convertOne(toValue, 0.0f, max, index);
            EXPECT_EQ(value, list[i].value);
            EXPECT_EQ(convertOne(toIndex, 0.0f, max, value), index);
            buffer.push_back(index);
        }
        // The buffer paths: different values element by element, then all equal.
        toValue(0.0f, max, buffer.data(), buffer.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(buffer[i], list[i].value);
        // Works on the values the previous call left in the buffer, so the order of the two
        // conversions matters.
        toIndex(0.0f, max, buffer.data(), buffer.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(buffer[i], static_cast<float>(i));

        // 4.4 rounds to index 4, which is 1/4 in both orders. The buffer then holds 0.25 sixteen
        // times, and that must convert back to 4.
        std::vector<float> same(16, 4.4f);
        toValue(0.0f, max, same.data(), same.size());
        for (float v : same)
            EXPECT_EQ(v, list[4].value);
        toIndex(0.0f, max, same.data(), same.size());
        for (float v : same)
            EXPECT_EQ(v, 4.0f);
    }
}

TEST(ParameterFunctionUtils, FractionIndicesOutsideTheRangeAreClamped)
{
    const auto list = ascendingFractions();
    const auto toValue = PFU::getFractionIndexToValueFunction(list);
    const float max = static_cast<float>(list.size() - 1);
    EXPECT_EQ(convertOne(toValue, 0.0f, max, -3.0f), 0.0f);
    // Clamped to the last index, 8, whose value is 4.
    EXPECT_EQ(convertOne(toValue, 0.0f, max, 99.0f), 4.0f);
    // NaN cannot be rounded to an index; it gives the first entry.
    EXPECT_EQ(convertOne(toValue, 0.0f, max, std::nanf("")), 0.0f);
    std::vector<float> buffer = {-3.0f, 99.0f, 1.4f, 1.6f};
    toValue(0.0f, max, buffer.data(), buffer.size());
    // 1.4 rounds to index 1, which is 1/16, and 1.6 to index 2, which is 1/8.
    EXPECT_EQ(buffer, (std::vector<float>{0.0f, 4.0f, 0.0625f, 0.125f}));

    // Values far outside the list give the nearest index, clamped to the range given.
    const auto toIndex = PFU::getFractionValueToIndexFunction(list);
    // The nearest entry to 100 is index 8, but the range ends at 3.
    EXPECT_EQ(convertOne(toIndex, 0.0f, 3.0f, 100.0f), 3.0f);
    std::vector<float> values = {100.0f, -1.0f};
    toIndex(0.0f, 3.0f, values.data(), values.size());
    EXPECT_EQ(values, (std::vector<float>{3.0f, 0.0f}));
}

TEST(ParameterFunctionUtils, FractionBuffersTakeEachIndexAsOneValueDoes)
{
    // Indices of every kind in buffers of every length around the rounds of four, against the one-value
    // path, in ranges inside the list, with bounds between its indices and reaching below it.
    const auto list = ascendingFractions();
    const auto toValue = PFU::getFractionIndexToValueFunction(list);
    const float inf = std::numeric_limits<float>::infinity();
    // Mixes halves, NaN of both signs, infinities, a denormal and negative zero with ordinary
    // indices, so odd values stand next to normal ones in a buffer.
    const std::vector<float> kinds = {3.0f,  -0.5f, 0.5f,   1.5f,  2.49f, std::nanf(""), 7.5f,  100.0f, -100.0f,
                                      inf,   -inf,  1e-40f, -0.0f, 6.0f,  5.51f,         -std::nanf(""), 4.0f};
    const struct
    {
        float min, max;
    } ranges[] = {{0.0f, 8.0f}, {2.0f, 5.0f}, {0.5f, 7.5f}, {-0.5f, 8.4f}};
    for (const auto& range : ranges)
        for (unsigned long length : {2ul, 3ul, 4ul, 5ul, 7ul, 8ul, 64ul, 67ul})
        {
            SCOPED_TRACE(testing::Message() << range.min << ".." << range.max << ", " << length);
            std::vector<float> buffer(length);
            // Steps of 7 through 17 kinds reach each kind once before repeating, as the two share
            // no factor. The length shifts the starting point, so short buffers hold different
            // mixes, while those of 64 and 67 contain them all.
            for (unsigned long i = 0; i < length; ++i)
                buffer[i] = kinds[(i * 7 + length) % kinds.size()];
            std::vector<float> expected;
            // Has to run before the buffer call below, which overwrites the inputs.
            for (float x : buffer)
                expected.push_back(convertOne(toValue, range.min, range.max, x));
            toValue(range.min, range.max, buffer.data(), buffer.size());
            // Plain equality is enough although the inputs include NaN: results are values from
            // the list, and a NaN left in the buffer would fail the comparison.
            EXPECT_EQ(buffer, expected);
        }
}

TEST(ParameterFunctionUtils, ChoiceTextsMatchWholeAndCaseInsensitively)
{
    // Returns the index of the matching choice; text that matches none is read as a number, so "2"
    // gives 2.
    const auto parse = PFU::getChoiceValueFromStringFunction({"Sine", "Off", "Square"});
    EXPECT_EQ(parse("off"), 1.0f);
    EXPECT_EQ(parse("SQUARE"), 2.0f);
    EXPECT_EQ(parse("2"), 2.0f);
    testing::internal::CaptureStdout();
    // A mere prefix of "Off" is no match. It is no number either, so the result is 0 and the
    // reason is printed.
    EXPECT_EQ(parse("Of"), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Invalid argument: ", 0), 0u);
}

TEST(ParameterFunctionUtils, FactoriesOutliveTheCallersLists)
{
    // Declared outside the block so that both functions are called after the list and the suffix
    // are destroyed; they must hold copies of their own.
    StringFromValueFunction text;
    ValueFromStringFunction parse;
    {
        std::vector<Fraction> list = {{1, 8, 0.125f}, {1, 4, 0.25f}};
        std::string suffix = "bar";
        text = PFU::getFractionStringFromValueFunction(list, suffix);
        parse = PFU::getFractionValueFromStringFunction(list);
    }
    EXPECT_EQ(text(1.0f, 0), "1/4");
    EXPECT_EQ(parse("1/8"), 0.0f);
}
