#include "effect/engine/FilterBlock.h"

using namespace Korvel;
using namespace Korvel::DSP;

FilterBlock::FilterBlock(BiquadFilterType type, Nullable<unsigned long> frequencyId,
                         Nullable<unsigned long> resonanceId, Nullable<unsigned long> gainId)
    : filter(std::make_shared<BiquadFilter>(type, 1, 64)), frequency(frequencyId), resonance(resonanceId),
      gain(gainId)
{
    addProcessBlock(filter);
    keepOffsetToItself();
}

void FilterBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    BiquadFilterData data;
    data.bus = bus;
    data.frequency.value = 1000.0f;
    data.resonance.value = -3.0f;
    data.gain.value = 0.0f;
    data.frequency.isSet = data.resonance.isSet = data.gain.isSet = true;
    frequency.read(*this, data.frequency);
    resonance.read(*this, data.resonance);
    gain.read(*this, data.gain);
    // The filter follows buffers every update interval but takes one set per block when frequency or
    // resonance is constant: while any setting ramps, all of them come as buffers, as they always did.
    if (!data.frequency.isConstant() || !data.resonance.isConstant() || !data.gain.isConstant())
    {
        frequency.readAsBuffer(*this, data.frequency);
        resonance.readAsBuffer(*this, data.resonance);
        gain.readAsBuffer(*this, data.gain);
    }
    else if (filter->processSettled(data, n, channels, settled))
        return;
    filter->processBlock(data, n, channels);
}
