/*
 * Crushes the chain's bus in place while enabled, handing the wrapped block a fresh record of bus,
 * bit depth and downsample on each call.
 */
#include "effect/engine/BitcrushBlock.h"

#include "effect/engine/VeltoParamEnum.h"

using namespace Korvel;
using namespace Korvel::DSP;

BitcrushBlock::BitcrushBlock()
    : bitcrush(std::make_shared<Bitcrush>()), bitDepth(BitcrushBitDepth), downsample(BitcrushDownsample)
{
    addProcessBlock(bitcrush);
    // The chunk offset stays in this block, sparing a walk to the wrapped one.
    keepOffsetToItself();
}

void BitcrushBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled()) return;
    BitcrushData data;
    data.bus = bus;
    bitDepth.read(*this, data.bitDepth);
    downsample.read(*this, data.downsample);
    bitcrush->processBlock(data, n, channels);
}
