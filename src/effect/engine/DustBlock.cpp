/*
 * Applies random impulses to the chain's bus in place while enabled, passing density and gain
 * along with it on each call.
 */
#include "effect/engine/DustBlock.h"

#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;
using namespace Korvel::DSP;

DustBlock::DustBlock() : dust(std::make_shared<Dust>()), density(DustDensity), gain(DustGain)
{
    // Set once here, since process fills in only the bus and the two parameters.
    dust->mode = Dust::kModulateInput;
    addProcessBlock(dust);
    keepOffsetToItself();
}

void DustBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    DustData data;
    data.bus = bus;
    density.read(*this, data.density);
    gain.read(*this, data.gain);
    dust->processBlock(data, n, channels);
}
