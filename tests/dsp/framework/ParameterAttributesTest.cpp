/*
 * Builds the attribute record of each parameter kind and checks what its constructor derives from
 * the arguments: range, value type, unit and a set of function members. Those functions turn
 * values into text and back, convert between ratio and value, or snap; an empty one means the
 * record has no such step. Conversion and snap functions take a range and a buffer and overwrite
 * the buffer in place. For choices and fractions the parameter value is an index into a list, so
 * the range comes from the list's length.
 */
#include "dsp/framework/BoolParameterAttributes.h"
#include "dsp/framework/ChoiceParameterAttributes.h"
#include "dsp/framework/FloatParameterAttributes.h"
#include "dsp/framework/FractionParameterAttributes.h"
#include "dsp/framework/IntParameterAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// Keeps just numerator and denominator, so one comparison checks the order of a whole list; the
// value member is not compared.
std::vector<std::pair<int, int>> numbersOf(const std::vector<Fraction>& list)
{
    std::vector<std::pair<int, int>> result;
    for (const auto& f : list)
        result.emplace_back(f.numerator, f.denominator);
    return result;
}
} // namespace

TEST(ParameterAttributes, FreshFloatRecord)
{
    const FloatParameterAttributes a(20.0f, 20000.0f, ParameterUnit::Hertz);
    EXPECT_EQ(a.minValue, 20.0f);
    EXPECT_EQ(a.maxValue, 20000.0f);
    EXPECT_EQ(a.valueType, ParameterValueType::Continuous);
    EXPECT_EQ(a.unit, ParameterUnit::Hertz);
    EXPECT_FLOAT_EQ(a.rampTime, 0.02f);
    EXPECT_EQ(a.stringFromValueFunction(2500.0f, 0), "2.5kHz");
    ASSERT_TRUE(a.valueFromStringFunction);
    EXPECT_EQ(a.valueFromStringFunction("2.5 kHz"), 2500.0f);
    EXPECT_TRUE(a.isHostParameter);
    EXPECT_TRUE(a.isSavedInPreset);
    EXPECT_TRUE(a.isModulatable);
    EXPECT_FALSE(a.isMetaParameter);
    EXPECT_TRUE(a.isRandomizable);
    // Without these three functions a float record has no curve and no snapping of its own; a
    // curve is assigned afterwards, as the wrapper test below does.
    EXPECT_FALSE(a.ratioToValueFunction);
    EXPECT_FALSE(a.valueToRatioFunction);
    EXPECT_FALSE(a.snapFunction);
}

TEST(ParameterAttributes, UnitsChooseTextAndParser)
{
    struct Case
    {
        ParameterUnit unit;
        float value;
        const char* text;
        bool hasParser;
    };
    // The rate of 4 prints as its period, 1000 / 4 = 250 ms. Just the units whose text can switch
    // scale or meaning, milliseconds, rate and hertz, bring a parser.
    const Case cases[] = {
        {ParameterUnit::None, 0.5f, "0.5", false},      {ParameterUnit::Percent, 50.0f, "50%", false},
        {ParameterUnit::Seconds, 3.0f, "3.0s", false},  {ParameterUnit::Milliseconds, 250.0f, "250ms", true},
        {ParameterUnit::Rate, 4.0f, "250ms", true},     {ParameterUnit::Hertz, 440.0f, "440Hz", true},
        {ParameterUnit::Semitones, 7.0f, "7st", false}, {ParameterUnit::Decibels, -3.0f, "-3dB", false},
    };
    for (const auto& c : cases)
    {
        // The range 0..1 does not limit the text: 440 lies far outside it and still prints as
        // 440Hz.
        const FloatParameterAttributes a(0.0f, 1.0f, c.unit);
        EXPECT_EQ(a.stringFromValueFunction(c.value, 0), c.text);
        EXPECT_EQ(static_cast<bool>(a.valueFromStringFunction), c.hasParser) << c.text;
    }
    // Whole numbers show no decimals.
    EXPECT_EQ(IntParameterAttributes(0, 10, ParameterUnit::Seconds).stringFromValueFunction(3.0f, 0), "3s");
    EXPECT_EQ(FloatParameterAttributes(0, 10, ParameterUnit::Seconds).stringFromValueFunction(3.0f, 0),
              "3.0s");
}

TEST(ParameterAttributes, KindSpecificRecords)
{
    const IntParameterAttributes i(-2, 5, ParameterUnit::Semitones);
    EXPECT_EQ(i.minValue, -2.0f);
    EXPECT_EQ(i.maxValue, 5.0f);
    // Whole numbers are still marked continuous; it is the snap function that keeps them whole.
    EXPECT_EQ(i.valueType, ParameterValueType::Continuous);
    ASSERT_TRUE(i.snapFunction);
    float x = 2.5f;
    // The range passed is 0..0, yet 2.5 becomes 3: snapping rounds and does not clamp.
    i.snapFunction(0, 0, &x, 1);
    EXPECT_EQ(x, 3.0f);
    EXPECT_FALSE(i.ratioToValueFunction);
    EXPECT_FALSE(i.valueToRatioFunction);

    // The unit passed in is dropped: each one ends as None with On/Off texts.
    for (auto unit : {ParameterUnit::None, ParameterUnit::Hertz, ParameterUnit::Decibels})
    {
        const BoolParameterAttributes b(unit);
        EXPECT_EQ(b.unit, ParameterUnit::None);
        EXPECT_EQ(b.valueType, ParameterValueType::Discrete);
        EXPECT_EQ(b.stringFromValueFunction(1.0f, 0), "On");
        EXPECT_EQ(b.stringFromValueFunction(0.0f, 0), "Off");
        EXPECT_FALSE(b.valueFromStringFunction);
        EXPECT_TRUE(b.snapFunction);
    }

    const ChoiceParameterAttributes c({"Sine", "Triangle", "Square"}, ParameterUnit::Hertz);
    EXPECT_EQ(c.unit, ParameterUnit::None);
    EXPECT_EQ(c.minValue, 0.0f);
    // Three choices have the indices 0 to 2, so the maximum is the count less one.
    EXPECT_EQ(c.maxValue, 2.0f);
    EXPECT_EQ(c.valueType, ParameterValueType::Discrete);
    EXPECT_EQ(c.stringFromValueFunction(1.0f, 0), "1.0"); // the host layer shows the choice texts
    EXPECT_EQ(c.valueFromStringFunction("square"), 2.0f);
}

TEST(ParameterAttributes, FractionRecordSortsAndReverses)
{
    // Given out of order on purpose: the record sorts by value, ascending or, with the flag set,
    // descending.
    const std::vector<Fraction> given = {{1, 2, 0.5f}, {1, 8, 0.125f}, {1, 4, 0.25f}};
    const FractionParameterAttributes up(given, false, ParameterUnit::Seconds);
    EXPECT_EQ(numbersOf(up.fractions), (std::vector<std::pair<int, int>>{{1, 8}, {1, 4}, {1, 2}}));
    EXPECT_EQ(up.minValue, 0.0f);
    // The range counts list positions, not fraction values: 1/8 is 0 and 1/2 is 2.
    EXPECT_EQ(up.maxValue, 2.0f);
    EXPECT_EQ(up.valueType, ParameterValueType::Continuous);
    EXPECT_EQ(up.unit, ParameterUnit::None);
    EXPECT_EQ(up.stringFromValueFunction(0.0f, 0), "1/8");
    EXPECT_EQ(up.valueFromStringFunction("1/2"), 2.0f);

    const FractionParameterAttributes down(given, true, ParameterUnit::None);
    EXPECT_EQ(numbersOf(down.fractions), (std::vector<std::pair<int, int>>{{1, 2}, {1, 4}, {1, 8}}));
    float index = 0.0f;
    // The buffer goes in as an index and comes out as a fraction's value: index 0 of the
    // descending list is 1/2, hence 0.5. The call below goes the other way, from 0.125 to the last
    // index, 2.
    down.ratioToValueFunction(down.minValue, down.maxValue, &index, 1);
    EXPECT_EQ(index, 0.5f);
    float value = 0.125f;
    down.valueToRatioFunction(down.minValue, down.maxValue, &value, 1);
    EXPECT_EQ(value, 2.0f);
}

TEST(ParameterAttributes, CopiesKeepWorkingAfterTheOriginalIsGone)
{
    // The optional lets the original be destroyed while the copy lives on. A function in the copy
    // that still pointed into the original's list would then read freed memory.
    std::optional<FractionParameterAttributes> original(
        FractionParameterAttributes({{1, 4, 0.25f}, {1, 1, 1.0f}}, false, ParameterUnit::None));
    original->isMetaParameter = true;
    const FractionParameterAttributes copy = *original;
    original.reset();
    EXPECT_TRUE(copy.isMetaParameter);
    EXPECT_EQ(copy.stringFromValueFunction(1.0f, 0), "1bar");
    float x = 1.0f;
    copy.ratioToValueFunction(copy.minValue, copy.maxValue, &x, 1);
    EXPECT_EQ(x, 1.0f);
}

TEST(ParameterAttributes, SingleValueWrapperAgreesWithTheBufferCall)
{
    // A power curve as the templates build them: ratio^2 over the range.
    FloatParameterAttributes a(20.0f, 20000.0f, ParameterUnit::Hertz);
    // For example, ratio 0.5 gives 20 + 0.25 * 19980 = 5015.
    a.ratioToValueFunction = [](float min, float max, float* b, unsigned long n)
    {
        for (unsigned long i = 0; i < n; ++i)
            b[i] = min + b[i] * b[i] * (max - min);
    };
    const FractionParameterAttributes f({{1, 8, 0.125f}, {1, 4, 0.25f}, {1, 2, 0.5f}}, false,
                                        ParameterUnit::None);

    struct Case
    {
        // A reference, so the records a and f must outlive the table.
        const BufferConversionFunction& conversion;
        float min, max;
    };
    const Case cases[] = {{a.ratioToValueFunction, 20.0f, 20000.0f},
                          {f.ratioToValueFunction, 0.0f, 2.0f},
                          {f.valueToRatioFunction, 0.0f, 2.0f}};
    // Also takes inputs past a ratio of 1 and between two indices, such as 1.6, which the fraction
    // list rounds to index 2.
    const std::vector<float> inputs = {0.0f, 0.25f, 0.5f, 1.0f, 1.6f, 2.0f};
    for (const auto& c : cases)
    {
        const auto single =
            FloatParameterAttributes::getValueConversionFunctionFromBufferConversion(c.conversion);
        ASSERT_TRUE(single);
        // A copy, because the conversion overwrites its buffer and the single-value calls below
        // need the untouched inputs.
        std::vector<float> buffer = inputs;
        c.conversion(c.min, c.max, buffer.data(), buffer.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            EXPECT_FLOAT_EQ(single(c.min, c.max, inputs[i]), buffer[i]) << inputs[i];
    }
    // A float record's snap function is empty, and wrapping an empty function must give an empty
    // one, so callers can still test for it.
    EXPECT_FALSE(FloatParameterAttributes::getValueConversionFunctionFromBufferConversion(a.snapFunction));
}
