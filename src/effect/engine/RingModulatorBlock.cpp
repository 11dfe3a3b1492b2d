/*
 * Copies the bus into a dry and a wet work buffer, ring-modulates the wet one and mixes both back
 * into the bus by the amount parameter. The bus is written only by that last step, and a disabled
 * block leaves it as it was.
 */
#include "effect/engine/RingModulatorBlock.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;

RingModulatorBlock::RingModulatorBlock()
    : ringModulator(std::make_shared<DSP::RingModulator>()), dryWet(std::make_shared<DSP::DryWet>()),
      frequency(RingModulatorFrequency), amount(RingModulatorAmount)
{
    dryWet->fullLevelAtCentre = true;
    dryWet->applyExponent = true;
    dryWet->exponent = 1.5f;
    addProcessBlock(ringModulator);
    addProcessBlock(dryWet);
}

void RingModulatorBlock::process(DSP::BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    // Together these two take what requiredWorkBufCount asks for; a third would need a higher
    // count there.
    DSP::WorkArrayBuf<float> dry(this);
    DSP::WorkArrayBuf<float> wet(this);
    for (unsigned long c : channels)
    {
        const float* x = bus.channelData(c);
        if (x == nullptr) continue;
        DSP::Vec::copy(x, dry.channel(c), n);
        DSP::Vec::copy(x, wet.channel(c), n);
    }

    DSP::RingModulatorData ring;
    // The modulator works in place, so it gets the wet copy and the dry samples survive for the
    // mix.
    ring.bus.channelBuffers = wet.channels();
    // The carrier's phasor ramps by a constant frequency differently from a buffer of it.
    frequency.readAsBuffer(*this, ring.frequency);
    ringModulator->processBlock(ring, n, channels);

    DSP::DryWetData mix;
    mix.dry.channelBuffers = dry.channels();
    mix.wet.channelBuffers = wet.channels();
    mix.output = bus;
    amount.read(*this, mix.mix);
    dryWet->processBlock(mix, n, channels);
}
