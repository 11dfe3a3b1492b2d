#include "dsp/blocks/CosOscillator.h"

#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
CosOscillator::CosOscillator() : phasor(std::make_shared<Phasor>())
{
    addProcessBlock(phasor);
}

void CosOscillator::processBlock(CosOscillatorData& data, unsigned long n, Range<unsigned long> channels)
{
    phasor->processBlock(data, n, channels);
    for (unsigned long c : channels)
    {
        if (float* x = data.bus.channelData(c))
        {
            Vec::scale(x, kTwoPi, x, n);
            Vec::cos(x, x, n);
        }
    }
}
} // namespace Korvel::DSP
