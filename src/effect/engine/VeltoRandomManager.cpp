/*
 * Decides whether a parameter takes part in a randomisation and gives some parameters values from
 * narrower ranges. checkProbability rolls the chance; customRandomize either sets a value and
 * returns true, or returns false to say it left the parameter alone. Both draw from uniform(), so
 * adding or removing a draw shifts the values that follow. Filter frequencies are drawn as
 * positions and pass through setNormalized, while the other drawn values go straight to setValue
 * in the parameter's own units.
 */
#include "effect/engine/VeltoRandomManager.h"

#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "effect/engine/VeltoParamEnum.h"

#include <algorithm>
#include <cctype>

using namespace Korvel::DSP;

namespace
{
bool isOneOf(unsigned long index, std::initializer_list<VeltoParamEnum> indices)
{
    return std::find(indices.begin(), indices.end(), static_cast<VeltoParamEnum>(index)) != indices.end();
}
} // namespace

VeltoRandomManager::VeltoRandomManager(std::shared_ptr<ParameterList> list, StateListener* listener)
    : RandomManager(std::move(list))
{
    // The member belongs to the base class, so the initialiser list cannot set it.
    stateListener = listener;
}

void VeltoRandomManager::setNormalized(Parameter& p, float x)
{
    // A curve function rewrites x in place, as a block of one value. Without one the mapping is
    // linear: a range of 20 to 120 and an x of 0.25 give 45. x is expected between 0 and 1 and is
    // not clamped here.
    auto* f = dynamic_cast<FloatParameter*>(&p);
    if (f != nullptr && f->ratioToValueFunction)
        f->ratioToValueFunction(p.minValue, p.maxValue, &x, 1);
    else
        x = p.minValue + x * (p.maxValue - p.minValue);
    p.setValue(x);
}

bool VeltoRandomManager::customRandomize(Parameter* p)
{
    // The rules are keyed by index, so a parameter without one is reported as not handled.
    if (p == nullptr || !p->index.has_value()) return false;
    const unsigned long index = *p->index;

    // Every effect switch of the chain but the utility's, which is drawn like any other switch.
    if (isOneOf(index, {DustState, ShifterFrequencyState, PitchShifterState, RingModulatorState,
                        DistortionState, BitcrushState, FeedbackDelayState, HighPassState, LowPassState,
                        BandPassState, PeakFilterState, FeedbackGateState}))
    {
        p->setValue(1.0f);
        return true;
    }

    switch (index)
    {
    case InputHighPassFrequency:
        // Capped at 0.7 of the range to leave room above for the low-pass: a draw of 0.5 gives
        // position 0.35.
        setNormalized(*p, 0.7f * uniform());
        return true;
    case InputLowPassFrequency:
    {
        // Drawn after the high-pass, so this reads its new position.
        const float b = getParameterAt(InputHighPassFrequency)->getNormalizedRawValue() + 0.1f;
        // Spreads the draw over what is left above b. With the high-pass at 0.35, b is 0.45 and a
        // draw of 0.5 gives 0.725.
        setNormalized(*p, b + uniform() * (1.0f - b));
        return true;
    }
    case HighPassFrequency:
        setNormalized(*p, 0.5f * uniform());
        return true;
    case LowPassFrequency:
        // This pair splits the positions at the middle, high-pass below and low-pass above, so
        // neither has to read the other and their order does not matter.
        setNormalized(*p, 0.5f + 0.5f * uniform());
        return true;
    case InputHighPassResonance:
    case InputLowPassResonance:
    case HighPassResonance:
    case LowPassResonance:
    case PeakFilterGain:
        // From -6 to 6 in plain units: a draw of 0.75 gives 3.
        p->setValue(12.0f * uniform() - 6.0f);
        return true;
    case BandPassResonance:
        // A lower band than the other resonances, -12 to -6: a draw of 0.5 gives -9.
        p->setValue(6.0f * uniform() - 12.0f);
        return true;
    case FreeTime:
        p->setValue(999.0f * uniform() + 1.0f);
        return true;
    case Feedback:
        // From 0.05 to 0.8, which keeps some feedback but stays below 1.
        p->setValue(0.75f * uniform() + 0.05f);
        return true;
    case DryWet:
        p->setValue(0.4f * uniform() + 0.3f);
        return true;
    case FeedbackDelayFeedback:
        p->setValue(0.45f * uniform() + 0.05f);
        return true;
    default:
        return false;
    }
}

bool VeltoRandomManager::checkProbability(Parameter* p)
{
    float chance = 100.0f;
    if (dynamic_cast<DestinationParameter*>(p) != nullptr)
    {
        // The slot number ends the ID: slot 1 keeps a destination most often, slot 4 never.
        const char last = p->ID.empty() ? '4' : p->ID.back();
        const int slot = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 4;
        // Slot 1 gives 37.5, slot 2 gives 25, slot 3 gives 12.5 and slot 4 gives 0. An ID that is
        // empty or does not end in a digit counts as slot 4.
        chance = static_cast<float>(4 - slot) * 12.5f;
    }
    else if (p->index.has_value())
    {
        const unsigned long index = *p->index;
        if (isOneOf(index, {TimeOffset,
                            Macro1Curve1,
                            Macro1Curve2,
                            Macro1Curve3,
                            Macro1Curve4,
                            Macro2Curve1,
                            Macro2Curve2,
                            Macro2Curve3,
                            Macro2Curve4,
                            Lfo1Curve1,
                            Lfo1Curve2,
                            Lfo1Curve3,
                            Lfo1Curve4,
                            Lfo2Curve1,
                            Lfo2Curve2,
                            Lfo2Curve3,
                            Lfo2Curve4,
                            Lfo3Curve1,
                            Lfo3Curve2,
                            Lfo3Curve3,
                            Lfo3Curve4,
                            EnvelopeFollower1Curve1,
                            EnvelopeFollower1Curve2,
                            EnvelopeFollower1Curve3,
                            EnvelopeFollower1Curve4,
                            EnvelopeFollower2Curve1,
                            EnvelopeFollower2Curve2,
                            EnvelopeFollower2Curve3,
                            EnvelopeFollower2Curve4,
                            Lfo1Curve,
                            Lfo1Phase,
                            Lfo1TimeOffset,
                            Lfo1Smooth,
                            Lfo2Curve,
                            Lfo2Phase,
                            Lfo2TimeOffset,
                            Lfo2Smooth,
                            Lfo3Curve,
                            Lfo3Phase,
                            Lfo3TimeOffset,
                            Lfo3Smooth,
                            EnvelopeFollower1Curve,
                            EnvelopeFollower2Curve}))
            chance = 20.0f;
        else if (isOneOf(index, {BitcrushBitDepth, BitcrushDownsample}))
            chance = 50.0f;
    }
    // Always: no draw, so the rest of the sequence does not shift.
    if (chance >= 100.0f) return true;
    // The comparison is strict, so a chance of 0 fails even on a draw of 0. A chance of 20 passes
    // on a draw of 0.15 and fails on 0.3.
    return chance > 100.0f * uniform();
}
