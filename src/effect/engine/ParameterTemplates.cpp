/*
 * Fills the product's parameter records by passing ranges through small helpers, each of which
 * takes a record by value, changes a few fields and returns it. The base class is constructed
 * first, so its text functions and curve makers are ready when the initialisers here call them.
 * Curves come as a power and its inverse with the same exponent and polarity, which keeps ratio
 * and value in step.
 */
#include "effect/engine/ParameterTemplates.h"

#include "dsp/framework/ParameterFunctionUtils.h"
#include "dsp/framework/StringHelper.h"

#include <string>
#include <utility>

using Korvel::DSP::BoolParameterAttributes;
using Korvel::DSP::FloatParameterAttributes;
using Korvel::DSP::IntParameterAttributes;
using Korvel::DSP::ParameterFunctionUtils;
using Korvel::DSP::ParameterUnit;
using Korvel::DSP::ParameterValueType;

namespace
{
// -1 shows as -100%, 1 as 100%.
std::string panText(float value, int)
{
    return ParameterFunctionUtils::stringWithDecimals(value * 100.0f, 0, false) + "%";
}

// The spread is stored 0..1 and shown -100%..100%.
std::string pingPongSpreadText(float value, int)
{
    // 0.75 becomes (1.5 - 1) * 100 = 50%, and the middle, 0.5, shows as 0%.
    return ParameterFunctionUtils::stringWithDecimals((2.0f * value - 1.0f) * 100.0f, 0, false) + "%";
}

// Bad text reads as 0, which is a spread of 0.5 (the library's number reading never throws).
float spreadFromText(const std::string& text)
{
    // Undoes pingPongSpreadText: 50 gives 0.5 * 0.5 + 0.5 = 0.75, and -100 gives 0.
    return Korvel::StringHelper::stringToFloat(text) * 0.01f * 0.5f + 0.5f;
}

// Range, texts and curve stay as they came; only the ramp time is set to 0.
FloatParameterAttributes withoutRamp(FloatParameterAttributes record)
{
    record.rampTime = 0.0f;
    return record;
}

// The cascade shift is set from the cascade display only: no modulation, no randomisation.
FloatParameterAttributes fixedByUser(FloatParameterAttributes record)
{
    record.isModulatable = false;
    record.isRandomizable = false;
    return record;
}

BoolParameterAttributes switchRecord(bool continuous, bool modulatable, bool randomizable)
{
    BoolParameterAttributes record;
    // When continuous is false, the record keeps its default value type.
    if (continuous) record.valueType = ParameterValueType::Continuous;
    record.isModulatable = modulatable;
    record.isRandomizable = randomizable;
    return record;
}

IntParameterAttributes downsampleRecord()
{
    IntParameterAttributes record(1, 64, ParameterUnit::None);
    record.stringFromValueFunction = ParameterFunctionUtils::getStringFromValueFunction(0, "x", false);
    return record;
}
} // namespace

// The bipolar curves need symmetric ranges and an odd exponent: at ratio 0.75 the shifter
// frequency is 0.5^3 * 1000 = 125 Hz and the cascade shift 250 Hz. The unipolar ones give low
// values more of the ratio: ring frequency at 0.5 is 0.5^5 * 9999 + 1, about 313 Hz. panText has
// no reader of its own, since normalizedPercentFromString already undoes it. The modulation curve
// is given no reader at all.
ParameterTemplates::ParameterTemplates()
    : pingPongSpreadToString(&pingPongSpreadText), panToString(&panText), spreadFromString(&spreadFromText),
      timeOffsetAttributes(withoutRamp(withTexts({-1.0f / 3.0f, 1.0f / 3.0f, ParameterUnit::Percent},
                                                 normalizedPercentToString, normalizedPercentFromString))),
      pingPongSpreadAttributes(
          withTexts({0.0f, 1.0f, ParameterUnit::Percent}, pingPongSpreadToString, spreadFromString)),
      panAttributes(
          withTexts({-1.0f, 1.0f, ParameterUnit::Percent}, panToString, normalizedPercentFromString)),
      freeRateAttributes(withCurve({0.015625f, 40.0f, ParameterUnit::Rate}, getPowFunction(3.0f, false),
                                   getInvertPowFunction(3.0f, false))),
      modulationCurveAttributes(withTexts({-0.99f, 0.99f, ParameterUnit::None},
                                          ParameterFunctionUtils::getStringFromValueFunction(2, "", true),
                                          {})),
      shifterFrequencyAttributes(withCurve({-1000.0f, 1000.0f, ParameterUnit::Hertz},
                                           getPowFunction(3.0f, true), getInvertPowFunction(3.0f, true))),
      cascadeShiftAttributes(
          fixedByUser(withCurve({-2000.0f, 2000.0f, ParameterUnit::Hertz}, getPowFunction(3.0f, true),
                                getInvertPowFunction(3.0f, true)))),
      cascadeSwitchAttributes(switchRecord(true, false, false)),
      dustDensityAttributes(withCurve(withTexts({0.0f, 1.0f, ParameterUnit::None}, normalizedPercentToString,
                                                normalizedPercentFromString),
                                      getPowFunction(3.0f, false), getInvertPowFunction(3.0f, false))),
      dustGainAttributes(withCurve({-50.0f, 0.0f, ParameterUnit::Decibels}, getPowFunction(2.0f, false),
                                   getInvertPowFunction(2.0f, false))),
      downsampleAttributes(downsampleRecord()),
      ringFrequencyAttributes(withCurve({1.0f, 10000.0f, ParameterUnit::Hertz}, getPowFunction(5.0f, false),
                                        getInvertPowFunction(5.0f, false))),
      distortionAmountAttributes(withCurve(withTexts({0.0f, 1.0f, ParameterUnit::Percent},
                                                     normalizedPercentToString, normalizedPercentFromString),
                                           getPowFunction(1.5f, false), getInvertPowFunction(1.5f, false))),
      smoothedSwitchAttributes(switchRecord(true, true, false)),
      filterSwitchAttributes(switchRecord(false, true, false)),
      feedbackAttributes(withTexts({0.0f, 1.25f, ParameterUnit::Percent}, normalizedPercentToString,
                                   normalizedPercentFromString)),
      delayFeedbackAttributes(withTexts({0.0f, 0.75f, ParameterUnit::Percent}, normalizedPercentToString,
                                        normalizedPercentFromString))
{
}

ParameterTemplates::~ParameterTemplates() = default;
