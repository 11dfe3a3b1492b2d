#pragma once

#include "dsp/framework/BoolParameterAttributes.h"
#include "dsp/framework/BufferArray.h"
#include "dsp/framework/FloatParameterAttributes.h"
#include "dsp/framework/ParameterFunctions.h"

#include <memory>

namespace Korvel::DSP
{
// The library's standard attribute records and the curve and text functions they carry. A parameter
// set copies a record, adjusts the copy and hands it to a parameter; the records never change after
// construction. Message thread.
class ParameterAttributesTemplates
{
public:
    // Scratch length: the longest block a bipolar inverse curve converts in one pass.
    static constexpr unsigned long kScratchSize = 4096;

    ParameterAttributesTemplates();
    virtual ~ParameterAttributesTemplates();
    ParameterAttributesTemplates(const ParameterAttributesTemplates&) = delete;
    ParameterAttributesTemplates& operator=(const ParameterAttributesTemplates&) = delete;

    // Normalised ratio -> value: min + (max - min) * ratio^p (unipolar), or max * (2 ratio - 1)^p
    // (bipolar: a symmetric range and an odd exponent, so the sign survives).
    BufferConversionFunction getPowFunction(float exponent, bool bipolar);
    // The inverse of getPowFunction. The bipolar vector form borrows the shared scratch channel.
    BufferConversionFunction getInvertPowFunction(float exponent, bool bipolar);

protected:
    // A copy of the record with other texts, or with a curve.
    static FloatParameterAttributes withTexts(FloatParameterAttributes record, StringFromValueFunction toText,
                                              ValueFromStringFunction fromText);
    static FloatParameterAttributes withCurve(FloatParameterAttributes record,
                                              BufferConversionFunction ratioToValue,
                                              BufferConversionFunction valueToRatio);

private:
    // Shared with every bipolar inverse curve, which keeps it alive: records and parameters hold
    // copies of those curves long after the templates are gone.
    std::shared_ptr<BufferArray<float>> scratch;

public:
    BufferConversionFunction ratioToFrequency;
    BufferConversionFunction frequencyToRatio;
    StringFromValueFunction normalizedPercentToString;
    ValueFromStringFunction normalizedPercentFromString;
    StringFromValueFunction normalizedDegreesToString;
    ValueFromStringFunction normalizedDegreesFromString;

    FloatParameterAttributes normalizedAttributes;
    FloatParameterAttributes percentAttributes;
    FloatParameterAttributes bipolarPercentAttributes;
    FloatParameterAttributes normalizedPercentAttributes;
    FloatParameterAttributes bipolarNormalizedPercentAttributes;
    FloatParameterAttributes normalizedDegreesAttributes;
    FloatParameterAttributes bipolarNormalizedDegreesAttributes;
    FloatParameterAttributes frequencyAttributes;
    BoolParameterAttributes smoothedBoolAttributes;
    FloatParameterAttributes lfoRateAttributes;
    FloatParameterAttributes curveAttributes;
};
} // namespace Korvel::DSP
