/*
 * Builds the standard parameter records and the functions that convert between a 0..1 ratio, a
 * value and its text. Curves work in place on a buffer, with a scalar path for a single value and
 * vector calls otherwise; both clip their input first, so anything outside the range lands on its
 * ends. Frequencies go through a semitone scale, the other curves through a power. The constructor
 * puts these functions into the records, and the closures carry what they need instead of
 * referring back to the object.
 */
#include "effect/engine/ParameterAttributesTemplates.h"

#include "dsp/framework/ParameterFunctionUtils.h"
#include "dsp/framework/StringHelper.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Korvel::DSP
{
namespace
{
namespace Vec = Korvel::DSP::Vec;

// Single-precision constants of the note scale: 12 / ln 2, 1 / 8.175799 Hz (MIDI note 0), ln 2 / 12.
constexpr float kSemitonesPerLog = 17.312339782714844f;
constexpr float kInverseNoteZeroHertz = 0.12231220304965973f;
constexpr float kNoteZeroHertz = 8.175799369812012f;
constexpr float kLogPerSemitone = 0.0577622652053833f;
// Stands for 0 Hz and below, which have no logarithm.
constexpr float kLowestNote = -1500.0f;
// The last whole semitone whose frequency fits a float: note 1500 would be about 3.48e38, above
// the limit of about 3.40e38.
constexpr float kHighestNote = 1499.0f;
constexpr float kHighestNoteHertz = 3.282408017512985e38f;

// The same clip as the vector layer's, NaN to the low end, so scalar and vector forms agree.
float clipped(float x, float low, float high)
{
    const float raised = x > low ? x : low;
    return raised < high ? raised : high;
}

// Semitones above MIDI note 0.
float note(float frequency)
{
    // 440 Hz gives ln(440 * 0.1223) * 17.312 = 69. Zero, negatives and NaN fail the comparison and
    // do not reach the logarithm.
    return frequency > 0.0f ? kSemitonesPerLog * std::log(frequency * kInverseNoteZeroHertz) : kLowestNote;
}

// Equal steps of ratio are equal musical intervals. With 20 to 20000 Hz, lo is about 15.49 and
// span 119.59, so ratio 0.5 is note 75.28, about 632 Hz: the geometric mean of the ends.
void ratioToFrequencyCurve(float min, float max, float* buffer, unsigned long count)
{
    const float lo = note(min);
    const float span = note(max) - lo;
    if (count == 1)
    {
        const float n = clipped(buffer[0], 0.0f, 1.0f) * span + lo;
        // A range from 0 Hz starts at note -1500, so ratio 0 gives exactly 0 here rather than the
        // tiny number the exponential would.
        if (n <= kLowestNote)
            buffer[0] = 0.0f;
        else if (n > kHighestNote)
            buffer[0] = kHighestNoteHertz;
        else
            buffer[0] = std::exp(n * kLogPerSemitone) * kNoteZeroHertz;
        return;
    }
    Vec::clip(buffer, 0.0f, 1.0f, buffer, count);
    Vec::scaleOffset(buffer, span, lo, buffer, count);
    Vec::scale(buffer, kLogPerSemitone, buffer, count);
    Vec::exp(buffer, buffer, count);
    Vec::scale(buffer, kNoteZeroHertz, buffer, count);
}

void frequencyToRatioCurve(float min, float max, float* buffer, unsigned long count)
{
    const float lo = note(min);
    const float span = note(max) - lo;
    if (count == 1)
    {
        // 632 Hz in 20 to 20000 Hz is (75.28 - 15.49) / 119.59 = 0.5. min and max must differ,
        // since span is the divisor.
        buffer[0] = (note(clipped(buffer[0], min, max)) + -lo) / span;
        return;
    }
    // Clipped before the logarithm: a min above 0 keeps its argument positive.
    Vec::clip(buffer, min, max, buffer, count);
    Vec::scale(buffer, kInverseNoteZeroHertz, buffer, count);
    Vec::log(buffer, buffer, count);
    Vec::scale(buffer, kSemitonesPerLog, buffer, count);
    Vec::offset(buffer, -lo, buffer, count);
    Vec::divideByScalar(buffer, span, buffer, count);
}

std::string normalizedPercentText(float value, int)
{
    return ParameterFunctionUtils::stringWithDecimals(value * 100.0f, 0, false) + "%";
}

// Bad text reads as 0 (the library's number reading never throws).
float normalizedPercentFromText(const std::string& text)
{
    return StringHelper::stringToFloat(text) * 0.01f;
}

// The value counts turns: 0.25 shows as 90 and -0.5 as -180.
std::string normalizedDegreesText(float value, int)
{
    return ParameterFunctionUtils::stringWithDecimals(value * 360.0f, 0, false) + "\xC2\xB0"; // degree sign
}

float normalizedDegreesFromText(const std::string& text)
{
    return StringHelper::stringToFloat(text) / 360.0f;
}

BoolParameterAttributes continuousSwitch()
{
    BoolParameterAttributes record;
    record.valueType = ParameterValueType::Continuous;
    return record;
}
} // namespace

// Members are initialised in the order the class declares them, so the function objects must stay
// declared ahead of the records that copy them. The normalized percent and degree records store
// fractions and scale only in their texts: 0.5 shows as 50% or 180 degrees. The cube in
// lfoRateAttributes gives slow rates more of the ratio: 0.5 is 0.125 * 39.984 + 0.0156, about
// 5.01.
ParameterAttributesTemplates::ParameterAttributesTemplates()
    : scratch(std::make_shared<BufferArray<float>>(kScratchSize)), ratioToFrequency(&ratioToFrequencyCurve),
      frequencyToRatio(&frequencyToRatioCurve), normalizedPercentToString(&normalizedPercentText),
      normalizedPercentFromString(&normalizedPercentFromText),
      normalizedDegreesToString(&normalizedDegreesText),
      normalizedDegreesFromString(&normalizedDegreesFromText),
      normalizedAttributes(0.0f, 1.0f, ParameterUnit::None),
      percentAttributes(0.0f, 100.0f, ParameterUnit::Percent),
      bipolarPercentAttributes(-100.0f, 100.0f, ParameterUnit::Percent),
      normalizedPercentAttributes(withTexts({0.0f, 1.0f, ParameterUnit::Percent}, normalizedPercentToString,
                                            normalizedPercentFromString)),
      bipolarNormalizedPercentAttributes(withTexts({-1.0f, 1.0f, ParameterUnit::Percent},
                                                   normalizedPercentToString, normalizedPercentFromString)),
      normalizedDegreesAttributes(withTexts({0.0f, 1.0f, ParameterUnit::Percent}, normalizedDegreesToString,
                                            normalizedDegreesFromString)),
      bipolarNormalizedDegreesAttributes(withTexts({-0.5f, 0.5f, ParameterUnit::Percent},
                                                   normalizedDegreesToString, normalizedDegreesFromString)),
      frequencyAttributes(
          withCurve({20.0f, 20000.0f, ParameterUnit::Hertz}, ratioToFrequency, frequencyToRatio)),
      smoothedBoolAttributes(continuousSwitch()),
      lfoRateAttributes(withCurve({0.015625f, 40.0f, ParameterUnit::Rate}, getPowFunction(3.0f, false),
                                  getInvertPowFunction(3.0f, false))),
      curveAttributes(withTexts({-0.99f, 0.99f, ParameterUnit::None},
                                ParameterFunctionUtils::getStringFromValueFunction(2, "", true), {}))
{
}

ParameterAttributesTemplates::~ParameterAttributesTemplates() = default;

// The record comes in by value, so the caller's stays as it was. Only the texts are replaced, so
// calls nest with withCurve in either order. An empty function may be passed, as curveAttributes
// does for fromText.
FloatParameterAttributes ParameterAttributesTemplates::withTexts(FloatParameterAttributes record,
                                                                 StringFromValueFunction toText,
                                                                 ValueFromStringFunction fromText)
{
    record.stringFromValueFunction = std::move(toText);
    record.valueFromStringFunction = std::move(fromText);
    return record;
}

// The two functions must undo each other, or a value turned into a ratio and back would move.
FloatParameterAttributes ParameterAttributesTemplates::withCurve(FloatParameterAttributes record,
                                                                 BufferConversionFunction ratioToValue,
                                                                 BufferConversionFunction valueToRatio)
{
    record.ratioToValueFunction = std::move(ratioToValue);
    record.valueToRatioFunction = std::move(valueToRatio);
    return record;
}

namespace
{
// The curves' powers 3 and 1.5 as products (and a square root) in double, rounded once: exact but in rare
// ties, and a fraction of the work of a power through a logarithm and an exponential.
void raise(float* buffer, float exponent, unsigned long count)
{
    // An exact comparison is enough, as the exponent arrives unchanged from getPowFunction's
    // caller; 2 and 5, for example, take the general power.
    if (exponent == 3.0f)
        Vec::cube(buffer, buffer, count);
    else if (exponent == 1.5f)
        Vec::powThreeHalves(buffer, buffer, count);
    else
        Vec::powScalarExponent(buffer, exponent, buffer, count);
}
} // namespace

BufferConversionFunction ParameterAttributesTemplates::getPowFunction(float exponent, bool bipolar)
{
    // Bipolar curves ignore min, and ratio 0.5 is 0. With max 1000 and exponent 3, ratio 0.75
    // gives x = 0.5 and 0.125 * 1000 = 125. A fractional exponent has no real result for ratios
    // below 0.5, where x is negative.
    if (bipolar)
        return [exponent](float, float max, float* buffer, unsigned long count)
        {
            if (count == 1)
            {
                const float x = clipped(buffer[0], 0.0f, 1.0f) * 2.0f + -1.0f;
                buffer[0] = std::pow(x, exponent) * max;
                return;
            }
            Vec::clip(buffer, 0.0f, 1.0f, buffer, count);
            Vec::scaleOffset(buffer, 2.0f, -1.0f, buffer, count);
            raise(buffer, exponent, count);
            Vec::scale(buffer, max, buffer, count);
        };
    return [exponent](float min, float max, float* buffer, unsigned long count)
    {
        if (count == 1)
        {
            // With -50 to 0 and exponent 2, ratio 0.5 gives 0.25 * 50 - 50 = -37.5.
            buffer[0] = std::pow(clipped(buffer[0], 0.0f, 1.0f), exponent) * (max - min) + min;
            return;
        }
        Vec::clip(buffer, 0.0f, 1.0f, buffer, count);
        raise(buffer, exponent, count);
        Vec::scaleOffset(buffer, max - min, min, buffer, count);
    };
}

BufferConversionFunction ParameterAttributesTemplates::getInvertPowFunction(float exponent, bool bipolar)
{
    const float q = 1.0f / exponent;
    if (!bipolar)
        return [q](float min, float max, float* buffer, unsigned long count)
        {
            const float span = max - min;
            if (count == 1)
            {
                // The way back from -37.5 in -50 to 0 with q = 0.5: 12.5 / 50 = 0.25, whose root
                // is 0.5.
                buffer[0] = std::pow((clipped(buffer[0], min, max) + -min) / span, q);
                return;
            }
            Vec::clip(buffer, min, max, buffer, count);
            Vec::offset(buffer, -min, buffer, count);
            Vec::divideByScalar(buffer, span, buffer, count);
            Vec::powScalarExponent(buffer, q, buffer, count);
        };

    // The sign channel is made when the curve is built rather than during a conversion. Later
    // bipolar inverses share it, so two of them must not convert at the same time.
    if (scratch->count == 0) scratch->resize(1);
    return [q, signs = scratch](float min, float max, float* buffer, unsigned long count)
    {
        // The range is taken as symmetric, so max alone scales it to -1..1.
        const float inverseMax = 1.0f / max;
        if (count == 1)
        {
            const float x = clipped(buffer[0], min, max) * inverseMax;
            // A negative number has no real fractional power, so the sign is set aside and the
            // magnitude raised. For -125 with max 1000 and q = 1/3, 0.125 becomes 0.5, and -0.5 *
            // 0.5 + 0.5 = 0.25. Zero gets sign 0 and lands on 0.5.
            const float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
            buffer[0] = sign * std::pow(std::abs(x), q) * 0.5f + 0.5f;
            return;
        }
        // The sign channel holds kScratchSize values: longer buffers go in passes of that size.
        float* sign = signs->channels[0];
        for (unsigned long done = 0; done < count; done += kScratchSize)
        {
            float* part = buffer + done;
            // 5000 values run as 4096 and then 904.
            const unsigned long n = std::min(kScratchSize, count - done);
            Vec::clip(part, min, max, part, n);
            Vec::scale(part, inverseMax, part, n);
            // Taken before abs overwrites the samples in place.
            Vec::thresholdSign(part, 0.0f, 1.0f, sign, n);
            Vec::abs(part, part, n);
            Vec::powScalarExponent(part, q, part, n);
            Vec::multiply(part, sign, part, n);
            Vec::scaleOffset(part, 0.5f, 0.5f, part, n);
        }
    };
}
} // namespace Korvel::DSP
