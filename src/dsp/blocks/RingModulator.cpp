/*
 * Renders a cosine per channel with the child oscillator, then multiplies the bus by it in place.
 */
#include "dsp/blocks/RingModulator.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
RingModulator::RingModulator() : carrier(std::make_shared<CosOscillator>())
{
    addProcessBlock(carrier);
}

void RingModulator::processBlock(RingModulatorData& data, unsigned long n, Range<unsigned long> channels)
{
    WorkArrayBuf<float> wave(this);
    CosOscillatorData carrierData;
    // The carrier writes to the work array rather than the bus, so the input is still there for
    // the multiplication below.
    carrierData.bus.channelBuffers = wave.channels();
    static_cast<BlockParameterBase&>(carrierData.frequency) = data.frequency;
    carrier->processBlock(carrierData, n, channels);

    for (unsigned long c : channels)
        if (float* x = data.bus.channelData(c)) Vec::multiply(x, wave.channel(c), x, n);
}
} // namespace Korvel::DSP
