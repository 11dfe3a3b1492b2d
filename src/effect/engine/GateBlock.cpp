/*
 * Gates a bus in place, channel by channel, and shows the gate's gain on a display. process reads
 * threshold, attack and release into a GateData built anew on each call, runs the gate and passes
 * channel 0's gain to publish. The constructor prepares the display value that publish writes, and
 * the two UI callbacks only switch that display on and off.
 */
#include "effect/engine/GateBlock.h"

#include "dsp/framework/ParameterList.h"
#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;
using namespace Korvel::DSP;

GateBlock::GateBlock()
    : gate(std::make_shared<Gate>(false)), threshold(FeedbackGateThreshold), attack(FeedbackGateAttack),
      release(FeedbackGateRelease)
{
    keepOffsetToItself();
    id = static_cast<unsigned long>(FeedbackGateVisualizer);
    // publish writes slot 0 alone, so one channel is enough.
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
    // No parameter drives the hysteresis or the closed gain: both are constants, marked as set by
    // hand.
    data.hysteresis.value = 0.0f;
    data.hysteresis.isSet = true;
    data.closedGain.value = -90.0f;
    data.closedGain.isSet = true;
    data.lookahead = 0;
    // Each channel gated on its own level with its own gain: a bus of one buffer per call (the gate
    // links the channels of a wider bus), or a stereo pair side by side. Channel 0's gain is the one shown.
    if (channels.size() == 2 && bus.channelData(channels.first) != nullptr &&
        bus.channelData(channels.last) != nullptr)
    {
        const unsigned long a = *channels.begin();
        // The pair keeps the range's direction: 0 to 1 reversed gives a = 1 and b = 0.
        const unsigned long b = channels.reversed ? channels.first : channels.last;
        gate->processPair(data, bus.channelData(a), a, bus.channelData(b), b, n);
        publish(gate->getGain(0));
        return;
    }
    for (unsigned long c : channels)
    {
        float* x = bus.channelData(c);
        if (x == nullptr) continue;
        // channelData has already applied the bus's offset, so the offset is cleared here or it
        // would count twice.
        data.input.buffer = data.output.buffer = x;
        data.input.channelBuffers = data.output.channelBuffers = nullptr;
        data.input.offset = data.output.offset = 0;
        gate->processBlock(data, n, {c, c, false});
    }
    publish(gate->getGain(0));
}

void GateBlock::publish(float gain)
{
    if (gain == value.lastValues[0]) return;
    value.lastValues[0] = gain;
    value.values[0] = gain;
    // Raised last, so that a reader seeing the flag finds the new gain in place.
    value.changed.exchange(true);
}

void GateBlock::onUIAppeared()
{
    showDisplay();
}

void GateBlock::onUIDisappeared()
{
    endDisplay();
}
