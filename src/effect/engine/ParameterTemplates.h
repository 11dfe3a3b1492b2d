/*
 * Declares the product's parameter records, together with the three text functions that some of
 * them carry.
 */
#pragma once

#include "dsp/framework/BoolParameterAttributes.h"
#include "dsp/framework/FloatParameterAttributes.h"
#include "dsp/framework/IntParameterAttributes.h"
#include "effect/engine/ParameterAttributesTemplates.h"

// The product's own attribute records on top of the library's standard ones. Built by the parameter
// list before it declares any parameter; read-only afterwards. Message thread.
class ParameterTemplates : public Korvel::DSP::ParameterAttributesTemplates
{
public:
    ParameterTemplates();
    ~ParameterTemplates() override;

    // These functions stay above the records: members are built in declaration order, and a record
    // built earlier would copy a function that does not exist yet.
    Korvel::DSP::StringFromValueFunction pingPongSpreadToString;
    Korvel::DSP::StringFromValueFunction panToString;
    Korvel::DSP::ValueFromStringFunction spreadFromString;

    // A third either way, shown as about -33% to 33%.
    Korvel::DSP::FloatParameterAttributes timeOffsetAttributes;
    Korvel::DSP::FloatParameterAttributes pingPongSpreadAttributes;
    Korvel::DSP::FloatParameterAttributes panAttributes;
    Korvel::DSP::FloatParameterAttributes freeRateAttributes;
    Korvel::DSP::FloatParameterAttributes modulationCurveAttributes;
    Korvel::DSP::FloatParameterAttributes shifterFrequencyAttributes;
    Korvel::DSP::FloatParameterAttributes cascadeShiftAttributes;
    // Continuous like smoothedSwitchAttributes, but closed to modulation; filterSwitchAttributes
    // is open to modulation but not made continuous. None of the three is randomizable.
    Korvel::DSP::BoolParameterAttributes cascadeSwitchAttributes;
    Korvel::DSP::FloatParameterAttributes dustDensityAttributes;
    Korvel::DSP::FloatParameterAttributes dustGainAttributes;
    Korvel::DSP::IntParameterAttributes downsampleAttributes;
    Korvel::DSP::FloatParameterAttributes ringFrequencyAttributes;
    Korvel::DSP::FloatParameterAttributes distortionAmountAttributes;
    Korvel::DSP::BoolParameterAttributes smoothedSwitchAttributes;
    Korvel::DSP::BoolParameterAttributes filterSwitchAttributes;
    // Reaches 1.25, shown as 125%, while delayFeedbackAttributes stops at 0.75.
    Korvel::DSP::FloatParameterAttributes feedbackAttributes;
    Korvel::DSP::FloatParameterAttributes delayFeedbackAttributes;
};
