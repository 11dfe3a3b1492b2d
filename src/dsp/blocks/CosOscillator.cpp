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
    // Channels that got copies of the first one's phases get copies of its carrier.
    const bool shared = phasor->channelsWereShared();
    const float* firstCarrier = nullptr;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (shared && firstCarrier != nullptr)
        {
            Vec::copy(firstCarrier, x, n);
            continue;
        }
        Vec::scale(x, kTwoPi, x, n);
        Vec::cos(x, x, n);
        firstCarrier = x;
    }
}
} // namespace Korvel::DSP
