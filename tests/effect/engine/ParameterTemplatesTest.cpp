/*
 * Checks the parameter records of ParameterTemplates: how they map a 0-to-1 ratio to a value and
 * back, how they print and parse text, and which range, unit and flags they carry. Each test
 * builds its own ParameterTemplates, and the case tables mostly hold references into it, so that
 * object has to stay alive while a table is used. Curves are run through convert and
 * expectScalarAndVectorAgree, which rely on a conversion function taking min, max, a buffer and a
 * count and overwriting the buffer in place. The last test compares whole records with a table of
 * expected fields, using one checker for float records and another for the rest.
 */
#include "effect/engine/ParameterTemplates.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Korvel::DSP::BufferConversionFunction;
using Korvel::DSP::FloatParameterAttributes;
using Korvel::DSP::ParameterUnit;
using Korvel::DSP::ParameterValueType;

namespace
{
// The value parameter is a private copy, so the function can overwrite it in place as a buffer of
// length 1 and the caller's number stays as it was.
float convert(const BufferConversionFunction& f, float min, float max, float value)
{
    f(min, max, &value, 1);
    return value;
}

// Converts the values one at a time (scalar form) and all at once (vector form); they must agree.
void expectScalarAndVectorAgree(const BufferConversionFunction& f, float min, float max,
                                const std::vector<float>& values, const std::string& what)
{
    // Converting in place destroys the inputs, so the vector form works on a copy and the
    // originals remain for the scalar calls below.
    std::vector<float> vector = values;
    f(min, max, vector.data(), vector.size());
    // EXPECT_FLOAT_EQ allows a difference of four units in the last place, so the two forms may
    // round differently. It rejects NaN even when both sides are NaN, so a curve that lets an
    // out-of-range input reach a logarithm or root fails here too.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_FLOAT_EQ(vector[i], convert(f, min, max, values[i])) << what << " at " << values[i];
}
} // namespace

// Equal steps in ratio must multiply the frequency by equal factors: value = 20 * 1000^ratio.
// Halfway, that gives 20 * sqrt(1000) = 632.456 Hz, the geometric mean of the two ends.
TEST(ParameterTemplates, FrequencyCurveIsLogarithmicBothWays)
{
    ParameterTemplates t;
    const auto& r = t.frequencyAttributes;
    struct Point
    {
        float ratio, hertz;
    };
    for (const Point p : {Point{0.0f, 20.0f}, Point{1.0f, 20000.0f}, Point{0.5f, 632.456f}})
    {
        // The tolerance scales with the frequency, 0.002 Hz at 20 Hz and 2 Hz at 20000 Hz, because
        // the error of an exponential curve is relative. The ratio on the next line always lies in
        // 0 to 1, so a fixed tolerance does there.
        EXPECT_NEAR(convert(r.ratioToValueFunction, 20, 20000, p.ratio), p.hertz, p.hertz * 1e-4) << p.ratio;
        EXPECT_NEAR(convert(r.valueToRatioFunction, 20, 20000, p.hertz), p.ratio, 1e-4) << p.hertz;
    }
    // Out-of-range input is clipped, in both directions.
    EXPECT_NEAR(convert(r.ratioToValueFunction, 20, 20000, 1.5f), 20000.0f, 2.0f);
    // Unclipped, 5 Hz would give log(5/20) / log(1000), about -0.2, and the ratio 1.5 above would
    // give about 632000 Hz.
    EXPECT_NEAR(convert(r.valueToRatioFunction, 20, 20000, 5.0f), 0.0f, 1e-6);
}

// Pins the exponent of each power curve with points that can be worked out by hand, so a changed
// exponent shows up even if the forward and inverse functions still match each other.
TEST(ParameterTemplates, PowerCurvePoints)
{
    ParameterTemplates t;
    const auto& cascade = t.cascadeShiftAttributes;
    EXPECT_FLOAT_EQ(convert(cascade.ratioToValueFunction, -2000, 2000, 0.5f), 0.0f);
    // The bipolar curve is a cube around the centre: ratio 0.75 becomes 2 * 0.75 - 1 = 0.5, cubed
    // 0.125, times 2000 gives 250. Ratio 0.25 mirrors it to -250, so the sign has to survive the
    // power.
    EXPECT_FLOAT_EQ(convert(cascade.ratioToValueFunction, -2000, 2000, 0.75f), 250.0f);
    EXPECT_FLOAT_EQ(convert(cascade.ratioToValueFunction, -2000, 2000, 0.25f), -250.0f);
    // Where the expected result is 0, a few units in the last place is next to no tolerance at
    // all, so an absolute one is used.
    EXPECT_NEAR(convert(cascade.valueToRatioFunction, -2000, 2000, -2000.0f), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(convert(cascade.valueToRatioFunction, -2000, 2000, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(convert(cascade.valueToRatioFunction, -2000, 2000, 2000.0f), 1.0f);
    // The way back: 250 / 2000 = 0.125, cube root 0.5, and (0.5 + 1) / 2 = 0.75.
    EXPECT_NEAR(convert(cascade.valueToRatioFunction, -2000, 2000, 250.0f), 0.75f, 1e-6);

    // A square curve measured from the minimum: 0.5 squared is 0.25, a quarter of the 50 dB span
    // is 12.5, and -50 + 12.5 = -37.5.
    EXPECT_FLOAT_EQ(convert(t.dustGainAttributes.ratioToValueFunction, -50, 0, 0.5f), -37.5f);
    EXPECT_FLOAT_EQ(convert(t.dustGainAttributes.valueToRatioFunction, -50, 0, -37.5f), 0.5f);
    EXPECT_FLOAT_EQ(convert(t.freeRateAttributes.ratioToValueFunction, 0.015625f, 40, 1.0f), 40.0f);
    // A fifth power: 0.5^5 = 1/32 of the 9999 Hz span, plus the minimum of 1, about 313.47 Hz.
    EXPECT_NEAR(convert(t.ringFrequencyAttributes.ratioToValueFunction, 1, 10000, 0.5f), 1 + 9999 / 32.0f,
                1e-3);
    // The exponent here is 1.5: 0.25^1.5 = 0.125, so the inverse must return 0.25 for 0.125.
    EXPECT_NEAR(convert(t.distortionAmountAttributes.valueToRatioFunction, 0, 1, 0.125f), 0.25f, 1e-6);
}

TEST(ParameterTemplates, ScalarAndVectorFormsAgree)
{
    ParameterTemplates t;
    // The last two ratios lie outside 0 to 1, so both forms must also treat out-of-range input
    // alike.
    const std::vector<float> ratios = {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, -0.5f, 1.5f};
    struct Curve
    {
        std::string name;
        // Refers to a record inside t, so the table must not be used once t is destroyed.
        const FloatParameterAttributes& record;
    };
    const std::vector<Curve> curves = {
        {"frequency", t.frequencyAttributes},        {"lfoRate", t.lfoRateAttributes},
        {"freeRate", t.freeRateAttributes},          {"shifter", t.shifterFrequencyAttributes},
        {"cascade", t.cascadeShiftAttributes},       {"dustDensity", t.dustDensityAttributes},
        {"dustGain", t.dustGainAttributes},          {"ring", t.ringFrequencyAttributes},
        {"distortion", t.distortionAmountAttributes}};
    for (const auto& c : curves)
    {
        const float min = c.record.minValue, max = c.record.maxValue;
        expectScalarAndVectorAgree(c.record.ratioToValueFunction, min, max, ratios, c.name + " ratio->value");
        // Values across the range, 0 included where the range holds it, and beyond both ends.
        std::vector<float> values = {min, max, min - 1.0f, max + 1.0f};
        for (const float ratio : {0.1f, 0.3f, 0.5f, 0.7f, 0.95f})
            values.push_back(min + ratio * (max - min));
        // Of the ranges listed, only the shifter's and the cascade's have 0 strictly inside. That
        // is the centre of their curves, where the sign flips.
        if (min < 0.0f && max > 0.0f) values.push_back(0.0f);
        expectScalarAndVectorAgree(c.record.valueToRatioFunction, min, max, values, c.name + " value->ratio");
    }
}

TEST(ParameterTemplates, BipolarInverseConvertsLongBuffersWithoutOverflowOrAllocation)
{
    ParameterTemplates t;
    const BufferConversionFunction inverse = t.shifterFrequencyAttributes.valueToRatioFunction;
    // Longer than the 4096-value scratch, with a part pass at the end.
    const std::size_t n = 2 * Korvel::DSP::ParameterAttributesTemplates::kScratchSize + 100;
    std::vector<float> values(n);
    // An even ramp from -1000 to exactly 1000, so neighbouring samples differ and a pass that
    // reads or writes at the wrong offset shows up as a wrong ratio.
    for (std::size_t i = 0; i < n; ++i)
        values[i] = -1000.0f + 2000.0f * static_cast<float>(i) / static_cast<float>(n - 1);
    std::vector<float> converted = values;
    {
        // The guard lives only around the conversion. Both vectors are allocated before it starts,
        // so whatever it counts comes from the conversion itself.
        Korvel::Test::AllocationGuard guard;
        inverse(-1000, 1000, converted.data(), n);
        EXPECT_EQ(guard.count(), 0u);
    }
    // A stride of 97 does not divide the scratch size, so the samples fall at different offsets in
    // each pass. With a scratch of 4096 the last one is index 8245, inside the final part pass of
    // 100, and the check of back() covers the very end.
    for (std::size_t i = 0; i < n; i += 97)
        EXPECT_FLOAT_EQ(converted[i], convert(inverse, -1000, 1000, values[i])) << i;
    EXPECT_FLOAT_EQ(converted.back(), 1.0f);
}

TEST(ParameterTemplates, CurvesOutliveTheTemplates)
{
    // Parameters and host ranges keep copies of the curves after the list's templates are gone.
    BufferConversionFunction inverse;
    {
        // The inner scope destroys t before the copied curve is called, so a curve that kept a
        // pointer or reference to the templates would read freed storage here.
        ParameterTemplates t;
        inverse = t.cascadeShiftAttributes.valueToRatioFunction;
    }
    std::vector<float> values = {-2000.0f, 0.0f, 2000.0f, -250.0f};
    inverse(-2000, 2000, values.data(), values.size());
    EXPECT_NEAR(values[0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(values[1], 0.5f);
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    // -250 / 2000 = -0.125, whose cube root is -0.5, and (-0.5 + 1) / 2 = 0.25.
    EXPECT_NEAR(values[3], 0.25f, 1e-6);
}

TEST(ParameterTemplates, Texts)
{
    ParameterTemplates t;
    struct Case
    {
        std::string what;
        const Korvel::DSP::StringFromValueFunction& text;
        float value;
        std::string expected;
    };
    // The stored value often differs from the number shown. Degrees are turns times 360 (0.25
    // gives 90), spread is 2 * value - 1 as a percentage (0 gives -100%), and a rate is shown as
    // its period (4 gives 1/4 s, 250ms). Dust gain rounds -37.5 away from zero to -38. The bytes
    // C2 B0 are the degree sign in UTF-8.
    const std::vector<Case> cases = {
        {"dry/wet", t.normalizedPercentAttributes.stringFromValueFunction, 0.5f, "50%"},
        {"slot amount", t.bipolarNormalizedPercentAttributes.stringFromValueFunction, -0.25f, "-25%"},
        {"feedback", t.feedbackAttributes.stringFromValueFunction, 1.25f, "125%"},
        {"time offset", t.timeOffsetAttributes.stringFromValueFunction, 1.0f / 3.0f, "33%"},
        {"dust density", t.dustDensityAttributes.stringFromValueFunction, 0.5f, "50%"},
        {"modulation curve", t.modulationCurveAttributes.stringFromValueFunction, 0.5f, ".50"},
        {"modulation curve", t.modulationCurveAttributes.stringFromValueFunction, -0.99f, "-.99"},
        {"curve", t.curveAttributes.stringFromValueFunction, -0.25f, "-.25"},
        {"downsample", t.downsampleAttributes.stringFromValueFunction, 4.0f, "4x"},
        {"LFO phase", t.bipolarNormalizedDegreesAttributes.stringFromValueFunction, 0.25f, "90\xC2\xB0"},
        {"LFO phase", t.bipolarNormalizedDegreesAttributes.stringFromValueFunction, -0.5f, "-180\xC2\xB0"},
        {"spread", t.pingPongSpreadAttributes.stringFromValueFunction, 0.0f, "-100%"},
        {"spread", t.pingPongSpreadAttributes.stringFromValueFunction, 0.5f, "0%"},
        {"spread", t.pingPongSpreadAttributes.stringFromValueFunction, 1.0f, "100%"},
        {"pan", t.panAttributes.stringFromValueFunction, -1.0f, "-100%"},
        {"pan", t.panAttributes.stringFromValueFunction, 0.0f, "0%"},
        {"frequency", t.frequencyAttributes.stringFromValueFunction, 2500.0f, "2.5kHz"},
        {"dust gain", t.dustGainAttributes.stringFromValueFunction, -37.5f, "-38dB"},
        {"LFO rate", t.freeRateAttributes.stringFromValueFunction, 4.0f, "250ms"},
        {"percent", t.percentAttributes.stringFromValueFunction, 50.0f, "50%"},
        {"normalized", t.normalizedAttributes.stringFromValueFunction, 0.5f, "0.5"},
        {"switch", t.smoothedSwitchAttributes.stringFromValueFunction, 1.0f, "On"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text(c.value, 0), c.expected) << c.what << " " << c.value;
}

// Unreadable text counts as 0 in the unit shown, not as a stored 0. For spread, "abc" therefore
// reads as 0%, which is stored as (0 + 1) / 2 = 0.5.
TEST(ParameterTemplates, ParsersReadBadTextAsZeroWithoutThrowing)
{
    ParameterTemplates t;
    struct Case
    {
        std::string what;
        const Korvel::DSP::ValueFromStringFunction& parse;
        std::string text;
        float expected;
    };
    // "1e99" is well-formed but too large for a float (about 3.4e38 at most), and it must come out
    // as 0 rather than as infinity or the top of the range. Units are optional: "100" and "50%"
    // both parse.
    const std::vector<Case> cases = {
        {"dry/wet", t.normalizedPercentAttributes.valueFromStringFunction, "50%", 0.5f},
        {"dry/wet", t.normalizedPercentAttributes.valueFromStringFunction, "abc", 0.0f},
        {"dry/wet", t.normalizedPercentAttributes.valueFromStringFunction, "1e99", 0.0f},
        {"LFO phase", t.bipolarNormalizedDegreesAttributes.valueFromStringFunction, "90", 0.25f},
        {"LFO phase", t.bipolarNormalizedDegreesAttributes.valueFromStringFunction, "abc", 0.0f},
        {"spread", t.pingPongSpreadAttributes.valueFromStringFunction, "100", 1.0f},
        {"spread", t.pingPongSpreadAttributes.valueFromStringFunction, "-100", 0.0f},
        {"spread", t.pingPongSpreadAttributes.valueFromStringFunction, "0", 0.5f},
        {"spread", t.pingPongSpreadAttributes.valueFromStringFunction, "abc", 0.5f},
        {"pan", t.panAttributes.valueFromStringFunction, "-100", -1.0f},
        {"pan", t.panAttributes.valueFromStringFunction, "50", 0.5f},
        {"pan", t.panAttributes.valueFromStringFunction, "1e99", 0.0f},
        {"time offset", t.timeOffsetAttributes.valueFromStringFunction, "-20%", -0.2f},
        {"frequency", t.frequencyAttributes.valueFromStringFunction, "2.5 kHz", 2500.0f},
        {"LFO rate", t.freeRateAttributes.valueFromStringFunction, "250 ms", 4.0f},
    };
    for (const auto& c : cases)
    {
        // If parse throws, value keeps this -1 and the comparison below fails as well. Only pan's
        // "-100" expects -1 itself, and there EXPECT_NO_THROW alone reports the throw.
        float value = -1.0f;
        EXPECT_NO_THROW(value = c.parse(c.text)) << c.what << " " << c.text;
        EXPECT_FLOAT_EQ(value, c.expected) << c.what << " " << c.text;
    }
    // These two records print text but carry no parser, so code that reads text for them has to
    // test the function before calling it.
    EXPECT_FALSE(t.modulationCurveAttributes.valueFromStringFunction);
    EXPECT_FALSE(t.downsampleAttributes.valueFromStringFunction);
}

TEST(ParameterTemplates, Records)
{
    ParameterTemplates t;
    // Curved means the record has both conversion functions, Linear that it has neither.
    enum Curve
    {
        Linear,
        Curved
    };
    struct Expected
    {
        std::string name;
        float min, max;
        ParameterUnit unit;
        ParameterValueType type;
        float rampTime;
        bool modulatable, randomizable;
        Curve curve;
    };
    constexpr auto C = ParameterValueType::Continuous;
    constexpr auto D = ParameterValueType::Discrete;
    // The records have different types, so each row hides its own behind a std::function that
    // takes the expected fields. A record without a row here goes unchecked.
    struct Row
    {
        Expected expected;
        // The record under test, viewed through the fields every record has.
        std::function<void(const Expected&)> check;
    };
    // The returned checker captures the record itself by reference, not a copy, so t must outlive
    // the rows. It does, being declared first in the same test.
    auto floatRecord = [](const FloatParameterAttributes& r)
    {
        return [&r](const Expected& e)
        {
            EXPECT_FLOAT_EQ(r.minValue, e.min) << e.name;
            EXPECT_FLOAT_EQ(r.maxValue, e.max) << e.name;
            EXPECT_EQ(r.unit, e.unit) << e.name;
            EXPECT_EQ(r.valueType, e.type) << e.name;
            EXPECT_FLOAT_EQ(r.rampTime, e.rampTime) << e.name;
            EXPECT_TRUE(r.isHostParameter && r.isSavedInPreset && !r.isMetaParameter) << e.name;
            EXPECT_EQ(r.isModulatable, e.modulatable) << e.name;
            EXPECT_EQ(r.isRandomizable, e.randomizable) << e.name;
            // Both directions are checked against the same flag, so a record with only one of its
            // two conversion functions fails whichever way the row is marked.
            EXPECT_EQ(static_cast<bool>(r.ratioToValueFunction), e.curve == Curved) << e.name;
            EXPECT_EQ(static_cast<bool>(r.valueToRatioFunction), e.curve == Curved) << e.name;
            EXPECT_FALSE(r.snapFunction) << e.name;
        };
    };
    // Generic because the records passed to it are not FloatParameterAttributes. It does not look
    // at the curve field, so the Linear in those rows is checked by nothing here.
    auto otherRecord = [](const auto& r)
    {
        return [&r](const Expected& e)
        {
            EXPECT_FLOAT_EQ(r.minValue, e.min) << e.name;
            EXPECT_FLOAT_EQ(r.maxValue, e.max) << e.name;
            EXPECT_EQ(r.unit, e.unit) << e.name;
            EXPECT_EQ(r.valueType, e.type) << e.name;
            EXPECT_FLOAT_EQ(r.rampTime, e.rampTime) << e.name;
            EXPECT_TRUE(r.isHostParameter && r.isSavedInPreset && !r.isMetaParameter) << e.name;
            EXPECT_EQ(r.isModulatable, e.modulatable) << e.name;
            EXPECT_EQ(r.isRandomizable, e.randomizable) << e.name;
            // The opposite of the float records: these must bring a snap function.
            EXPECT_TRUE(r.snapFunction) << e.name;
        };
    };
    using U = ParameterUnit;
    const float third = 1.0f / 3.0f;
    // The rows that stand out: timeOffset alone has a ramp time of 0, filterSwitch alone is
    // Discrete, the two cascade records can be neither modulated nor randomised, and
    // smoothedSwitch and filterSwitch can be modulated but not randomised.
    const std::vector<Row> rows = {
        {{"normalized", 0, 1, U::None, C, 0.02f, true, true, Linear}, floatRecord(t.normalizedAttributes)},
        {{"percent", 0, 100, U::Percent, C, 0.02f, true, true, Linear}, floatRecord(t.percentAttributes)},
        {{"bipolarPercent", -100, 100, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.bipolarPercentAttributes)},
        {{"normalizedPercent", 0, 1, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.normalizedPercentAttributes)},
        {{"bipolarNormalizedPercent", -1, 1, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.bipolarNormalizedPercentAttributes)},
        {{"normalizedDegrees", 0, 1, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.normalizedDegreesAttributes)},
        {{"bipolarNormalizedDegrees", -0.5f, 0.5f, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.bipolarNormalizedDegreesAttributes)},
        {{"frequency", 20, 20000, U::Hertz, C, 0.02f, true, true, Curved},
         floatRecord(t.frequencyAttributes)},
        {{"smoothedBool", 0, 1, U::None, C, 0.02f, true, true, Linear},
         otherRecord(t.smoothedBoolAttributes)},
        {{"lfoRate", 0.015625f, 40, U::Rate, C, 0.02f, true, true, Curved}, floatRecord(t.lfoRateAttributes)},
        {{"curve", -0.99f, 0.99f, U::None, C, 0.02f, true, true, Linear}, floatRecord(t.curveAttributes)},
        {{"timeOffset", -third, third, U::Percent, C, 0.0f, true, true, Linear},
         floatRecord(t.timeOffsetAttributes)},
        {{"pingPongSpread", 0, 1, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.pingPongSpreadAttributes)},
        {{"pan", -1, 1, U::Percent, C, 0.02f, true, true, Linear}, floatRecord(t.panAttributes)},
        {{"freeRate", 0.015625f, 40, U::Rate, C, 0.02f, true, true, Curved},
         floatRecord(t.freeRateAttributes)},
        {{"modulationCurve", -0.99f, 0.99f, U::None, C, 0.02f, true, true, Linear},
         floatRecord(t.modulationCurveAttributes)},
        {{"shifterFrequency", -1000, 1000, U::Hertz, C, 0.02f, true, true, Curved},
         floatRecord(t.shifterFrequencyAttributes)},
        {{"cascadeShift", -2000, 2000, U::Hertz, C, 0.02f, false, false, Curved},
         floatRecord(t.cascadeShiftAttributes)},
        {{"cascadeSwitch", 0, 1, U::None, C, 0.02f, false, false, Linear},
         otherRecord(t.cascadeSwitchAttributes)},
        {{"dustDensity", 0, 1, U::None, C, 0.02f, true, true, Curved}, floatRecord(t.dustDensityAttributes)},
        {{"dustGain", -50, 0, U::Decibels, C, 0.02f, true, true, Curved}, floatRecord(t.dustGainAttributes)},
        {{"downsample", 1, 64, U::None, C, 0.02f, true, true, Linear}, otherRecord(t.downsampleAttributes)},
        {{"ringFrequency", 1, 10000, U::Hertz, C, 0.02f, true, true, Curved},
         floatRecord(t.ringFrequencyAttributes)},
        {{"distortionAmount", 0, 1, U::Percent, C, 0.02f, true, true, Curved},
         floatRecord(t.distortionAmountAttributes)},
        {{"smoothedSwitch", 0, 1, U::None, C, 0.02f, true, false, Linear},
         otherRecord(t.smoothedSwitchAttributes)},
        {{"filterSwitch", 0, 1, U::None, D, 0.02f, true, false, Linear},
         otherRecord(t.filterSwitchAttributes)},
        {{"feedback", 0, 1.25f, U::Percent, C, 0.02f, true, true, Linear}, floatRecord(t.feedbackAttributes)},
        {{"delayFeedback", 0, 0.75f, U::Percent, C, 0.02f, true, true, Linear},
         floatRecord(t.delayFeedbackAttributes)},
    };
    for (const auto& row : rows)
        row.check(row.expected);

    // The integer record has no curve and snaps to whole numbers.
    float snapped = 3.6f;
    // Snapping works in place on a buffer, like the curves. The input 3.6 tells rounding (4) from
    // truncation (3).
    t.downsampleAttributes.snapFunction(1, 64, &snapped, 1);
    EXPECT_FLOAT_EQ(snapped, 4.0f);
    EXPECT_FALSE(t.downsampleAttributes.ratioToValueFunction);
}
