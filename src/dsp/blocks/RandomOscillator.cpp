#include "dsp/blocks/RandomOscillator.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
RandomOscillator::RandomOscillator()
    : noise(std::make_shared<WhiteNoise>()), sampleAndHold(std::make_shared<SampleAndHold>())
{
    addProcessBlock(noise);
    addProcessBlock(sampleAndHold);
}

void RandomOscillator::processBlock(RandomOscillatorData& data, unsigned long n,
                                    Range<unsigned long> channels)
{
    // One noise sequence for all channels, so channels in phase take the same levels.
    WorkBuf<float> levels(this);
    WhiteNoiseData noiseData;
    noiseData.output.buffer = levels.data();
    noise->processBlock(noiseData, n, {0, 0});

    // Half a cycle on, the wrap from 1 to 0 becomes an upward crossing of 0.5, which the
    // sample-and-hold's trigger finder looks for.
    for (unsigned long c : channels)
        if (float* x = data.bus.channelData(c))
        {
            Vec::offset(x, 0.5f, x, n);
            Vec::fractionalPart(x, x, n);
        }

    SampleAndHoldData held;
    held.input.buffer = levels.data();
    held.output = data.bus;
    static_cast<ValueContainer&>(held.trigger) = data.bus;
    held.trigger.isSet = true;
    sampleAndHold->processBlock(held, n, channels);
}
} // namespace Korvel::DSP
