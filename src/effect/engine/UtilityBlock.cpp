/*
 * Applies pan and then gain to the bus in place, so the gain works on samples the pan has already
 * changed. Each stage has its parameter read just before it runs, and a disabled block skips both.
 */
#include "effect/engine/UtilityBlock.h"

#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;

UtilityBlock::UtilityBlock()
    : pan(std::make_shared<DSP::Pan>()), gain(std::make_shared<DSP::Gain>()), panPosition(FeedbackUtilityPan),
      level(FeedbackUtilityGain)
{
    addProcessBlock(pan);
    addProcessBlock(gain);
    keepOffsetToItself();
}

void UtilityBlock::process(DSP::BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    DSP::PanData balance;
    balance.bus = bus;
    panPosition.read(*this, balance.pan);
    pan->processBlock(balance, n, channels);

    DSP::GainData volume;
    volume.bus = bus;
    level.read(*this, volume.gain);
    gain->processBlock(volume, n, channels);
}
