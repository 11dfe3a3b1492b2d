/*
 * Joins one modulator's signal to one destination parameter. init() resolves the amount and curve
 * parameters, setDestination() packs the target's range and conversion functions into a record for
 * the Modulation, and run() takes that record in the block. What the one-call route does not
 * accept goes through runGenerally(), which binds each input itself and then publishes on the
 * destination's value.
 */
#include "dsp/modulation/ModulationNode.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/modulation/ParameterBinding.h"

namespace Korvel::DSP
{
ModulationNode::ModulationNode(ModulationNodeParameters nodeParameters)
    : modulableParameters{nodeParameters.amount, nodeParameters.curve},
      modulation(std::make_shared<Modulation>()), parameters(nodeParameters)
{
    addProcessBlock(modulation);
    id = parameters.visualizer;
    value.displayMin = -1.0f;
    value.displayMax = 1.0f;
    value.displayCentre = 0.0f;
}

void ModulationNode::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    value.reserve(channels);
    value.setChannelCount(channels);
    // Resolving reads through the list pointer, so it waits until a list is there; until then
    // onePassValues stays false.
    if (parameterList) resolveParameters();
}

void ModulationNode::resolveParameters()
{
    amountParameter =
        parameters.amount ? ParameterBinding::resolve(*parameterList, parameters.amount) : nullptr;
    curveParameter = parameters.curve ? ParameterBinding::resolve(*parameterList, parameters.curve) : nullptr;
    // The cast gives null for a value of another kind, which bind() then reads through the general
    // getValue() call.
    amountValue = amountParameter != nullptr
                      ? dynamic_cast<ContinuousParameterValue*>(amountParameter->parameterValue.get())
                      : nullptr;
    curveValue = curveParameter != nullptr
                     ? dynamic_cast<ContinuousParameterValue*>(curveParameter->parameterValue.get())
                     : nullptr;
    // A node without a curve may still take the one-pass road, but one whose curve is set and not
    // continuous may not, because a null curveValue would there look like no curve at all.
    onePassValues = amountValue != nullptr && (curveParameter == nullptr || curveValue != nullptr);
}

bool ModulationNode::setDestination(Parameter* p)
{
    // Choosing the same target again reports no change, so the caller has nothing to re-sort.
    if (p == destinationParameter.load()) return false;
    destinationParameter.exchange(p);

    Modulation::DestinationData d;
    if (p == nullptr)
    {
        // Settings without a target stop the node at once, whatever the manager still lists.
        modulation->setDestination(std::move(d));
        endDisplay();
        return true;
    }

    d.minValue = p->minValue;
    d.maxValue = p->maxValue;
    // The ramp goes from seconds to milliseconds: 0.02 becomes 20.
    d.rampTimeMs = p->parameterValue->getRampDuration() * 1000.0f;
    d.parameter = p;
    // This stays null for a parameter whose value is not continuous, and run() then returns before
    // it touches a buffer.
    d.value = dynamic_cast<ContinuousParameterValue*>(p->parameterValue.get());
    if (auto* f = dynamic_cast<FloatParameter*>(p))
    {
        // Each function is copied only when the parameter has one; otherwise the record keeps what
        // it was constructed with.
        if (f->ratioToValueFunction) d.ratioToValueFunction = f->ratioToValueFunction;
        if (f->valueToRatioFunction) d.valueToRatioFunction = f->valueToRatioFunction;
        if (f->snapFunction) d.snapFunction = f->snapFunction;
    }
    else if (auto* i = dynamic_cast<IntParameter*>(p))
    {
        // Fractions and whole numbers are modulated over their index range.
        if (i->ratioToValueFunction) d.indexToValueFunction = i->ratioToValueFunction;
        if (i->valueToRatioFunction) d.valueToIndexFunction = i->valueToRatioFunction;
        if (i->snapFunction) d.snapFunction = i->snapFunction;
    }
    else if (auto* b = dynamic_cast<BoolParameter*>(p))
    {
        d.isBool = true;
        if (b->snapFunction) d.snapFunction = b->snapFunction;
    }
    // The record is handed over only when every field is filled, since the audio thread takes it
    // as a whole.
    modulation->setDestination(std::move(d));

    // Shown only to an editor: without one the route's depth is not worked out (the editor's opening
    // shows every node).
    if (id.has_value() && getHasUI()) showDisplay();
    return true;
}

namespace
{
// Replaces per-channel buffers by channel 0's buffer when the value reports its modulation alike
// on all channels. The offset is left as bound, so reading starts at the same sample.
void sharedWhenAlike(ValueContainer& input, const ContinuousParameterValue* value)
{
    if (input.channelBuffers == nullptr || value == nullptr || !value->modulationChannelsAlike()) return;
    input.buffer = input.channelBuffers[0];
    input.channelBuffers = nullptr;
}
} // namespace

void ModulationNode::processBlock(ModulationNodeData& data, unsigned long n, Range<unsigned long> channels)
{
    run(data.input, n, channels);
}

// Relies on run() having checked that d.value is set and its modulation active; the pointer is
// used here without another test.
void ModulationNode::runGenerally(const ValueContainer& signal, unsigned long n, const Modulation::DestinationData& d)
{
    ModulationData m;
    // Only the ValueContainer part is assigned, signal offset included; the output gets the
    // parameter offset separately below.
    static_cast<ValueContainer&>(m.input) = signal;
    static_cast<ValueContainer&>(m.output) = d.value->getValueToModulate(voiceIndex);
    m.output.offset = parameterBufferOffset;
    if (amountParameter != nullptr)
        ParameterBinding::bind(m.amount, {amountParameter, amountValue}, voiceIndex, parameterBufferOffset);
    if (curveParameter != nullptr)
        ParameterBinding::bind(m.curve, {curveParameter, curveValue}, voiceIndex, parameterBufferOffset);
    // An amount or curve modulated alike on every channel is one buffer, so the route can treat its
    // channels alike too.
    if (ContinuousParameterValue::settledValuesAreConstants)
    {
        sharedWhenAlike(m.amount, amountValue);
        sharedWhenAlike(m.curve, curveValue);
    }

    // Both ends of the range are included: two channels with their own buffers give 0 to 1, one
    // shared buffer gives 0 to 0. A shared buffer must be run once only, or the signal would be
    // added to it once per channel.
    const Range<unsigned long> run = m.output.channelBuffers != nullptr
                                         ? Range<unsigned long>{0, modulation->getNumChannels() - 1, false}
                                         : Range<unsigned long>{0, 0, false};
    modulation->processWithTakenDestination(m, n, run);
    // Published after the processing, once the block's modulation has been written.
    d.value->publishModulation();
}
} // namespace Korvel::DSP
