#include "effect/engine/GateBlock.h"

#include "dsp/framework/ParameterList.h"
#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;
using namespace Korvel::DSP;

GateBlock::GateBlock()
    : gate(std::make_shared<Gate>(false)), threshold(FeedbackGateThreshold), attack(FeedbackGateAttack),
      release(FeedbackGateRelease)
{
    takesBlockCalls();
    id = static_cast<unsigned long>(FeedbackGateVisualizer);
    value.setChannelCount(1);
    value.displayMin = 0.0f;
    value.displayMax = 1.0f;
    value.displayCentre = 0.0f;
    addProcessBlock(gate);
}

void GateBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    GateData data;
    data.input = bus;
    data.output = bus;
    threshold.read(*this, data.threshold);
    attack.read(*this, data.attack);
    release.read(*this, data.release);
    data.hysteresis.value = 0.0f;
    data.hysteresis.isSet = true;
    data.closedGain.value = -90.0f;
    data.closedGain.isSet = true;
    data.lookahead = 0;
    gate->processBlock(data, n, channels);
    // The chain runs the gate channel by channel, each with its own gain; channel 0's is the one shown.
    publish(gate->getGain(0));
}

void GateBlock::publish(float gain)
{
    if (gain == value.lastValues[0]) return;
    value.lastValues[0] = gain;
    value.values[0] = gain;
    value.changed.exchange(true);
}

void GateBlock::postProcess(unsigned long n)
{
    EffectBlock::postProcess(n);
    if (listener == nullptr && id.has_value())
        listener = parameterList.get();
    reportDisplayChanges();
}

void GateBlock::onUIAppeared()
{
    showDisplay();
}

void GateBlock::onUIDisappeared()
{
    endDisplay();
}
